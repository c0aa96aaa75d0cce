// Entry point: the program on GTK+ 2. Options are read before the display is opened, so that
// --help answers without one.
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/logo.h"
#include "app/options.h"
#include "app/program.h"
#include "classroom/class_window.h"
#include "classroom/export.h"
#include "components/gtk/gtk_backend.h"
#include "components/i18n.h"
#include "components/speech.h"
#include "players/foldercheck.h"

int main(int argc, char** argv) {
  // The user's locale before anything else: the roster's order (collation) and the messages
  // are the same with or without a display.
  std::setlocale(LC_ALL, "");
  frac::initTranslations();
  // Before the toolkit reads its own catalogues, and before any thread.
  frac::settleToolkitLanguage();
  std::vector<std::string> args(argv, argv + argc);
  frac::OptionsResult parsed = frac::parseOptions(args, std::getenv("FRACTIONS_DOSSIER"));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, _("fractions : %s\nEssaie « fractions --help ».\n"), parsed.error.c_str());
    return 2;
  }
  const frac::Options& options = parsed.options;
  if (options.help) {
    std::fputs(frac::optionsHelp().c_str(), stdout);
    return 0;
  }
  if (options.verifierDossier) {
    const frac::FolderCheckReport report =
        frac::checkFolder(options.dossier, std::string(g_get_user_state_dir()) + "/fractions");
    std::fputs(frac::formatFolderReport(report).c_str(), stdout);
    return report.usable ? 0 : 1;
  }
  if (options.classe && options.csv)
    return frac::exportClass(
        options.dossier,
        {*options.csv, options.tableur ? frac::kCsvTableur : frac::kCsvStandard, options.parJoueur},
        stdout, stderr);
  if (!gtk_init_check(&argc, &argv)) {
    std::fputs(_("fractions : impossible d'ouvrir l'écran (variable DISPLAY) ; lance le programme "
                 "depuis une session graphique.\n"),
               stderr);

    return 1;
  }
  frac::GtkBackend backend;
  frac::GlibClock clock;
  backend.setIcon(frac::logoPng());
  if (options.classe) {
    frac::Application app(backend, clock);
    frac::TClasse classe(app, options.dossier);
    app.Run(classe);
    return 0;
  }
  frac::Environment env;
  env.dossier = options.dossier;
  env.author = FRAC_AUTHOR;
  env.contact = FRAC_CONTACT;
  // A server named by SPEECHD_ADDRESS is someone else's to start.
  frac::SpeechDispatcher speaker("", std::getenv("SPEECHD_ADDRESS") == nullptr);
  env.speaker = &speaker;
  env.readAloud = options.voixHaute;
  env.presence = true;
  // Results wait here, on this machine, for a players' folder that does not answer.
  env.stateDir = std::string(g_get_user_state_dir()) + "/fractions";
  frac::Program program(backend, clock, env);
  program.run();
  return 0;
}
