// Loading the chosen player's file, and rewriting it with a new results line.
#include <cerrno>
#include <system_error>

#include "app/form1.h"
#include "exercise/levels.h"

namespace frac {

namespace {
// Loads the player named nom: its lines into ListBox1, its level, "Jouer" and the title.
void loadPlayer(TForm1& f, const std::string& nom) {
  f.ListBox1->ItemsClear();
  f.st.joueur = nom;
  if (!playerFileExists(f.st.dossier, nom)) return;
  std::vector<std::string> lines = splitLines(readFile(f.st.dossier + nom));
  f.st.niveau = parseLevel(lines.size() > 1 ? lines[1] : std::string());
  for (const std::string& line : lines) f.ListBox1->ItemsAdd(line);
  f.BitBtn1->setEnabled(true);
  f.setCaption(levelTitle(f.st.joueur, f.st.niveau));
}
}  // namespace

void TForm1::chargeinfos() {
  loadPlayer(*this, ComboBox1->Text());
}

void TForm1::enregistrer(const std::string& nom, const std::string& ligne) {
  if (st.points != 0 && st.joueur != "null" && st.dejaEnregistre != 1) {
    // Only registration makes a player. A run can start for a name without a file ("Jouer"
    // leaves "Commencer" up when the file has gone, and Return presses it): its result must
    // not make a player file that registration would refuse, with another player's level.
    if (!playerFileExists(st.dossier, nom))
      throw IoError("Cannot write \"" + st.dossier + nom +
                    "\": " + std::generic_category().message(ENOENT));
    writeFileAtomically(st.dossier + nom, rewrittenContent(st.niveau, ListBox1->Items(), ligne));
    // Reload the player just written (the roster's text may have moved on since).
    loadPlayer(*this, nom);
  }
  st.dejaEnregistre = 1;
}

}  // namespace frac
