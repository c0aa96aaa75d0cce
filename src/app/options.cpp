#include "app/options.h"

#include <glib.h>

#include <memory>

#include "components/i18n.h"

namespace frac {
namespace {

std::string folderWithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

OptionsResult parseOptions(const std::vector<std::string>& args, const char* envDossier) {
  OptionsResult r;
  if (envDossier && *envDossier) r.options.dossier = folderWithSlash(envDossier);
  // Set but empty is a mistake of the set-up, not a wish for the default folder.
  if (envDossier && !*envDossier) r.error = _("la variable FRACTIONS_DOSSIER est vide");

  gchar* dossier = nullptr;
  gchar* csv = nullptr;
  gboolean help = FALSE;
  gboolean classe = FALSE;
  gboolean tableur = FALSE;
  gboolean parJoueur = FALSE;
  gboolean verifier = FALSE;
  gboolean voixHaute = FALSE;
  GOptionEntry entries[] = {
      {"dossier", 'd', 0, G_OPTION_ARG_FILENAME, &dossier, nullptr, nullptr},
      {"classe", 'c', 0, G_OPTION_ARG_NONE, &classe, nullptr, nullptr},
      {"csv", 0, 0, G_OPTION_ARG_FILENAME, &csv, nullptr, nullptr},
      {"tableur", 0, 0, G_OPTION_ARG_NONE, &tableur, nullptr, nullptr},
      {"par-joueur", 0, 0, G_OPTION_ARG_NONE, &parJoueur, nullptr, nullptr},
      {"verifier-dossier", 0, 0, G_OPTION_ARG_NONE, &verifier, nullptr, nullptr},
      {"voix-haute", 'v', 0, G_OPTION_ARG_NONE, &voixHaute, nullptr, nullptr},
      {"help", 'h', 0, G_OPTION_ARG_NONE, &help, nullptr, nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  std::unique_ptr<GOptionContext, decltype(&g_option_context_free)> ctx(
      g_option_context_new(nullptr), g_option_context_free);
  // --help is ours, so that it prints in the program's language (GLib's would follow its own).
  g_option_context_set_help_enabled(ctx.get(), FALSE);
  g_option_context_set_ignore_unknown_options(ctx.get(), FALSE);
  g_option_context_add_main_entries(ctx.get(), entries, nullptr);

  // GOption rearranges and shrinks argv; it works on a copy of the pointers.
  std::vector<gchar*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
  argv.push_back(nullptr);
  gint argc = static_cast<gint>(args.size());
  gchar** argvp = argv.data();
  GError* err = nullptr;
  if (!g_option_context_parse(ctx.get(), &argc, &argvp, &err)) {
    r.error = std::string(_("option non valable : ")) + (err ? err->message : "");
    g_clear_error(&err);
  } else if (verifier && argc == 2 && !dossier) {
    // --verifier-dossier DIR: the folder to check may follow it.
    if (*argvp[1])
      r.options.dossier = folderWithSlash(argvp[1]);
    else
      r.error = _("le dossier donné à --verifier-dossier est vide");
  } else if (argc > 1) {
    r.error = std::string(_("argument inattendu : ")) + argvp[1];
  }

  if (dossier) {
    if (*dossier)
      r.options.dossier = folderWithSlash(dossier);
    else if (r.error.empty())
      r.error = _("le dossier donné à --dossier est vide");
  }
  if (csv) r.options.csv = std::string(csv);
  r.options.classe = classe;
  r.options.voixHaute = voixHaute;
  r.options.help = help;
  r.options.tableur = tableur;
  r.options.parJoueur = parJoueur;
  r.options.verifierDossier = verifier;
  if (r.error.empty() && verifier && classe)
    r.error = _("--verifier-dossier ne s'emploie pas avec --classe");
  if (r.error.empty() && r.options.csv && !r.options.classe)
    r.error = _("--csv ne s'emploie qu'avec --classe");
  if (r.error.empty() && (tableur || parJoueur) && !r.options.csv)
    r.error =
        formatText(_("%s ne s'emploie qu'avec --csv"), tableur ? "--tableur" : "--par-joueur");
  g_free(dossier);
  g_free(csv);
  return r;
}

std::string optionsHelp() {
  // One text per option, so that a translator keeps the options' names and the columns; the
  // options themselves are never translated.
  std::string help =
      _("Utilisation : fractions [OPTION…]\n"
        "Activités sur les fractions avec des bandes unités.\n"
        "\n"
        "Options :\n");
  // TRANSLATORS: %s is the default players' folder, which stays as it is.
  help +=
      formatText(_("  -d, --dossier=DOSSIER  dossier des fichiers des joueurs (par défaut %s) ;\n"
                   "                         la variable FRACTIONS_DOSSIER le donne aussi\n"),
                 kDefaultDossier);
  help += _("  -c, --classe           ouvre le tableau de la classe pour l'enseignant\n");
  help +=
      _("      --csv=FICHIER      avec --classe : exporte les résultats de la classe en CSV\n"
        "                         dans FICHIER (- pour la sortie standard), sans fenêtre\n");
  help +=
      _("      --tableur          avec --csv : pour un tableur en français (séparateur « ; »,\n"
        "                         UTF-8 avec BOM), qui s'ouvre d'un double clic\n");
  help +=
      _("      --par-joueur       avec --csv : une ligne par joueur (niveau, résultats,\n"
        "                         moyenne, à aider) au lieu d'une ligne par niveau joué\n");
  help +=
      _("      --verifier-dossier [DOSSIER]\n"
        "                         essaie dans le dossier des joueurs tout ce dont le programme\n"
        "                         a besoin et dit ce qui marche, pour un dossier partagé\n");
  help +=
      _("  -v, --voix-haute       lit à voix haute la consigne et les résultats (F8 l'active\n"
        "                         ou l'arrête)\n");
  help += _("  -h, --help             affiche cette aide\n");
  help +=
      _("\n"
        "Le tableau de la classe (--classe) montre les résultats de chaque joueur et qui joue en\n"
        "ce moment, et sur quel ordinateur ; l'enseignant y change le niveau, le nom et le temps\n"
        "supplémentaire d'un joueur, le retire ou le rétablit, et commence une nouvelle année.\n"
        "Dans le dossier des joueurs :\n"
        "  Archives/              les joueurs retirés (Archives/Retirés/) et les années passées,\n"
        "                         rien n'est effacé\n"
        "  Reglages/temps.ini     le temps supplémentaire, une ligne Nom=facteur par enfant\n");
  return help;
}

}  // namespace frac
