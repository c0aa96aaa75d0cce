// The file-system operations of a child's actions, for tools/fileops.sh to count under strace:
// the program's start-up with a class of N players, choosing one, recording one result (through
// the local journal, which the count shows apart from the players' folder). Each
// action is preceded by a look-up of a name that does not exist ("/fractions-etape-NAME"),
// which the count uses as a mark between the actions.
//
//   fileops_probe N FOLDER    FOLDER is made and filled with N players
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/program.h"
#include "components/headless/headless_backend.h"
#include "players/class_folder.h"
#include "support/temp_dir.h"

namespace {

void mark(const char* step) {
  (void)::access((std::string("/fractions-etape-") + step).c_str(), F_OK);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fileops_probe N FOLDER\n");
    return 2;
  }
  const int n = std::atoi(argv[1]);
  std::string dossier = argv[2];
  if (dossier.back() != '/') dossier += '/';
  frac::makeDataDirectory(dossier);
  std::string file = "Ton niveau :\n3\nTes résultats :\n";
  for (int i = 0; i < 40; ++i) file += frac::resultLine({1 + i % 28, 3, 2026}, 3, 1, i % 30) + "\n";
  for (int i = 0; i < n; ++i)
    std::ofstream(dossier + "joueur" + std::to_string(i), std::ios::binary) << file;

  frac::HeadlessBackend backend;
  frac::VirtualClock clock;
  frac::testing::FixedDate today({14, 12, 2026});
  frac::Environment env{dossier, &today, "fractions", "fractions@localhost"};
  // The journal of results on this machine's disk, as the program keeps it, under a path that
  // does not contain the folder's (the count tells the folder's calls by their path).
  const std::string bare = dossier.substr(0, dossier.size() - 1);
  env.stateDir = bare.substr(0, bare.rfind('/') + 1) + "etat-" + bare.substr(bare.rfind('/') + 1);
  // A usual day: this machine has used the folder before (the marker is made at the first).
  frac::openClassFolder(dossier, env.stateDir);
  mark("demarrage");
  frac::Program program(backend, clock, env);
  program.start();
  frac::TForm1& f = *program.form1;
  mark("chargement");
  f.ComboBox1->userSetText("joueur" + std::to_string(n / 2));
  mark("enregistrement");
  f.st.points = 12;
  f.st.dejaEnregistre = 0;
  f.sauveResultat();
  mark("fin");
  const bool ok = backend.errors.empty() && f.st.joueur == "joueur" + std::to_string(n / 2);
  if (!ok) std::fprintf(stderr, "fileops_probe: the actions failed\n");
  return ok ? 0 : 1;
}
