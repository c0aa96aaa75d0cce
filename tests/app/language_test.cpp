// The program's language. The French texts are the message ids, so in the C locale and in any
// French locale every text is the French of the code, even with catalogues of other languages
// at hand; under another language each text goes through its catalogue; and nothing a player's
// file or the class's CSV holds depends on the language or the locale's numbers.
// Run with LOCPATH naming the locales made by tests/support/make_locales.sh and
// FRACTIONS_LOCALEDIR the stand-in catalogues ("[de] " and the French text) made from the
// template by tests/support/pseudo_catalogue.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/layout.h"
#include "app/options.h"
#include "classroom/class_window.h"
#include "classroom/classroom.h"
#include "components/headless/headless_backend.h"
#include "components/i18n.h"
#include "exercise/spoken.h"
#include "game.h"
#include "players/extra_time.h"
#include "players/foldercheck.h"

namespace frac {
namespace {

using testing::Game;

// The language variables as a test sets them, and the C locale again afterwards.
class Language {
 public:
  // locale: LC_ALL's value (null: unset); language: LANGUAGE's (null: unset).
  Language(const char* locale, const char* language = nullptr,
           std::vector<std::pair<const char*, const char*>> more = {}) {
    for (const char* v : {"LC_ALL", "LANGUAGE", "LC_MESSAGES", "LANG"}) ::unsetenv(v);
    if (locale) ::setenv("LC_ALL", locale, 1);
    if (language) ::setenv("LANGUAGE", language, 1);
    for (auto [name, value] : more) ::setenv(name, value, 1);
    set_ = std::setlocale(LC_ALL, "") != nullptr;
    initTranslations();
  }
  ~Language() {
    for (const char* v : {"LC_ALL", "LANGUAGE", "LC_MESSAGES", "LANG"}) ::unsetenv(v);
    std::setlocale(LC_ALL, "C");
  }
  bool set() const { return set_; }

 private:
  bool set_ = false;
};

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("LOCPATH") || !std::getenv("FRACTIONS_LOCALEDIR"))
      GTEST_SKIP() << "run through ctest: LOCPATH and FRACTIONS_LOCALEDIR are not set";
  }
};

// What the child sees first and on the working screen, and what a few commands say.
struct Seen {
  std::map<std::string, std::string> captions;
  std::vector<std::string> menus;
  std::vector<std::string> messages;
  std::string title;
  std::vector<std::string> summary;
};

Seen childSees() {
  Game g;
  TForm1& f = g.f;
  Seen s;
  // Every label and button the layout gives words (not the bare figures of the fraction).
  std::vector<Control*> shown;
  for (const LayoutRow& row : mainLayout()) {
    const std::string_view text = row.text;
    const bool worded = std::any_of(text.begin(), text.end(), [](char c) {
      return std::isalpha(static_cast<unsigned char>(c));
    });
    if (worded && (row.kind == Kind::Label || row.kind == Kind::BitBtn || row.kind == Kind::Button))
      shown.push_back(f.find<Control>(row.name));
  }
  for (Control* c : shown) s.captions[c->Name()] = c->Caption();
  s.captions["ComboBox1"] = f.ComboBox1->Text();
  s.captions["Edit2"] = f.Edit2->Text();
  for (MenuItem* m : std::vector<MenuItem*>{f.MenuItem3, f.MenuItem5, f.MenuItem7, f.MenuItem6,
                                            f.MenuItem8, f.MenuItem9, f.MenuItem10, f.MenuVoix,
                                            f.MenuTableau, f.MenuItem4, f.MenuItem1, f.MenuItem2})
    s.menus.push_back(m->Caption());
  // Refusals of a registration, then a level: nothing done, then a right answer.
  g.registerPlayer("");
  g.registerPlayer("null");
  g.registerPlayer("Léa");
  g.registerPlayer("Léa");
  g.choose("Léa");
  g.play();
  s.title = f.Caption();
  g.begin();
  g.verify();
  g.answerCorrectly();
  s.messages = g.backend.messages;
  // The summary of learning mode for three strips, one cut in thirds.
  g.f.BitBtn3->click();
  g.f.BitBtn12->click();
  g.newBoard(3);
  g.select(1);
  g.cut(3);
  s.summary = f.LiBilan->Lines();
  return s;
}

TEST_F(LanguageTest, FrenchTextsUnchangedInTheCAndFrenchLocales) {
  for (const char* locale : {"C", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(locale);
    Language lang(locale);
    ASSERT_TRUE(lang.set());
    EXPECT_EQ(uiLanguage(), "fr");
    const Seen s = childSees();
    const std::map<std::string, std::string> captions{
        {"Label1", "Travail sur le fractionnement. La consigne : ..."},
        {"Lunite", "unité"},
        {"LSelec", "Sélectionner :"},
        {"LBouts", "Nombre de morceaux"},
        {"BitEffacer", "Effacer la sélection"},
        {"BitAucun", "Aucun"},
        {"BitTout", "Tout"},
        {"commence", "Commencer"},
        {"BitBtn6", "Bande unité"},
        {"BitBtn7", "Coupe en 2"},
        {"BitBtn8", "Coupe en 3"},
        {"BitBtn9", "Coupe en 5"},
        {"BitBtn10", "Coupe en 7"},
        {"BitBtn11", "Coupe en 11"},
        {"BitEffacer2", "Effacer : "},
        {"BitBtn5", "Vérifier"},
        {"Label4", "Tu passes"},
        {"BitBtn2", "Continuer"},
        {"BitBtn3", "Autre joueur"},
        {"BitBtn4", "Quitter"},
        {"Label3",
         "Nombre de niveaux disponibles : 8 \rPassage au niveau suivant : 10 points minimum."},
        {"Label2", "Mode jeu autonome"},
        {"BitBtn1", "Jouer"},
        {"Edit2", "Inscrire nouveau joueur ici."},
        {"Button5", "Inscrire"},
        {"BitBtn12", "Mode apprentissage"},
        {"ComboBox1", "Qui joue ?"},
    };
    for (const auto& [name, text] : captions) EXPECT_EQ(s.captions.at(name), text) << name;
    EXPECT_EQ(s.menus,
              (std::vector<std::string>{
                  "Fichier", "Niveau précédent", "Niveau suivant", "Changer de joueur", "Affichage",
                  "Fond plein écran", "Déplaçable", "Lecture à voix haute",
                  "Dire ce qu'il y a sur le tableau", "Quitter", "Information", "A propos ..."}));
    EXPECT_EQ(s.title, " Activités sur les fractions. Tu es Léa et tu joues au niveau 1.");
    EXPECT_EQ(s.messages,
              (std::vector<std::string>{
                  "Écris d'abord ton nom dans la case, puis clique sur « Inscrire ».",
                  "« null » ne peut pas être un nom de joueur : choisis-en un autre.",
                  "« Léa » est déjà inscrit : choisis ce nom dans la liste des joueurs.",
                  "Tu n'as rien fait !", "C'est bien !"}));
    EXPECT_EQ(s.summary, (std::vector<std::string>{
                             "LiBilan", "Nombre de morceaux :5", "Pas tous identiques !",
                             "Total :2.99999", "sommeDividents : 9", "ppcm : 3",
                             "Fraction : 9 sur 3", "pgcd : 3", "Fraction réduite : 3 sur 1"}));
    // French counts 0 and 1 in the singular, which gettext's own fallback does not.
    EXPECT_EQ(pointsWords(0), "0 point");
    EXPECT_EQ(pointsWords(1), "1 point");
    EXPECT_EQ(pointsWords(2), "2 points");
    EXPECT_EQ(optionsHelp().rfind("Utilisation : fractions [OPTION…]\n", 0), 0u);
    EXPECT_EQ(parseOptions({"fractions", "--csv=x"}, nullptr).error,
              "--csv ne s'emploie qu'avec --classe");
  }
}

// The same commands under each other language: every text is its catalogue's, none is left as
// the French of the code; counts take the catalogue's plural forms.
TEST_F(LanguageTest, EveryTextGoesThroughTheCatalogueOfTheLanguage) {
  for (const char* code : {"en", "es", "de", "it", "pt", "pt_BR"}) {
    SCOPED_TRACE(code);
    const std::map<std::string, const char*> locales{
        {"en", "en_GB.UTF-8"}, {"es", "es_ES.UTF-8"}, {"de", "de_DE.UTF-8"},
        {"it", "it_IT.UTF-8"}, {"pt", "pt_PT.UTF-8"}, {"pt_BR", "pt_BR.UTF-8"}};
    Language lang(locales.at(code));
    ASSERT_TRUE(lang.set());
    EXPECT_EQ(uiLanguage(), code);
    const std::string mark = "[" + std::string(code) + "] ";
    const Seen s = childSees();
    for (const auto& [name, text] : s.captions)
      EXPECT_EQ(text.rfind(mark, 0), 0u) << name << ": " << text;
    for (const std::string& m : s.menus) EXPECT_EQ(m.rfind(mark, 0), 0u) << m;
    EXPECT_EQ(s.title, mark + " Activités sur les fractions. Tu es Léa et tu joues au niveau 1.");
    ASSERT_EQ(s.messages.size(), 5u);
    for (const std::string& m : s.messages) EXPECT_EQ(m.rfind(mark, 0), 0u) << m;
    for (std::size_t i = 1; i < s.summary.size(); ++i)
      EXPECT_EQ(s.summary[i].rfind(mark, 0), 0u) << s.summary[i];
    EXPECT_EQ(pointsWords(0), mark + "0 points");
    EXPECT_EQ(pointsWords(1), mark + "1 point");
    EXPECT_EQ(optionsHelp().rfind(mark + "Utilisation", 0), 0u);
  }
}

// The teacher's view under another language: its title, buttons, columns, state line, the
// chosen child's history and the activities read from the file, each its catalogue's; the
// history's cells keep the file's figures.
TEST_F(LanguageTest, TheTeachersViewGoesThroughTheCatalogueToo) {
  Language lang("it_IT.UTF-8");
  ASSERT_TRUE(lang.set());
  const std::string mark = "[it] ";
  testing::TempDir dir;
  const std::string dossier = dir.path() + "/";
  testing::writeBytes(dossier + "Léa",
                      "Ton niveau :\n2\nTes résultats :\n"
                      "5-3-11 -> Niveau 1 - Fractionner une unité : 12 point(s).\n"
                      "une ligne abîmée\n");
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  TClasse w(app, dossier);
  w.Show();
  w.Joueurs->selectFromUser(0);
  for (Control* c :
       std::vector<Control*>{w.Titre, w.Etat, w.Detail, w.Rafraichir, w.Exporter, w.Imprimer, w.Pdf,
                             w.Annee, w.Temps, w.Renommer, w.Retirer, w.Niveau})
    EXPECT_EQ(c->Caption().rfind(mark, 0), 0u) << c->Name() << ": " << c->Caption();
  for (const Table* t : {w.Joueurs, w.Historique})
    for (const TableColumn& col : t->Columns())
      EXPECT_EQ(col.title.rfind(mark, 0), 0u) << col.title;
  EXPECT_EQ(w.Caption(), mark + "Fractions : tableau de la classe");
  const std::vector<TableRow>& history = w.Historique->Rows();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0][1].text, "1");
  EXPECT_EQ(history[0][2].text, "12");
  EXPECT_EQ(history[0][3].text, mark + "passe");
  EXPECT_EQ(history[0][4].text, mark + "Fractionner une unité");
  EXPECT_EQ(history[1][4].text, mark + "Ligne abîmée : une ligne abîmée");
  EXPECT_EQ(w.Joueurs->Rows()[0][TClasse::ColRemarque].text, mark + "1 ligne abîmée");
}

bool within(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

// The buttons the window shows together at this moment, taken from its layout: visible and
// enabled on a shown panel, and not wholly beneath the entry or the end panel while that shows.
std::vector<Button*> buttonsShown(const TForm1& f) {
  const auto layout = mainLayout();
  auto boxOf = [&](std::string_view name) {
    for (const LayoutRow& row : layout)
      if (name == row.name) return row.box;
    return Rect{};
  };
  std::vector<Button*> shown;
  for (const LayoutRow& row : layout) {
    if (row.kind != Kind::BitBtn && row.kind != Kind::Button) continue;
    auto* b = f.find<Button>(row.name);
    if (!b || !b->Visible() || !b->Enabled()) continue;
    bool showing = true;
    if (row.parent)
      showing = f.find<Control>(row.parent)->Visible();
    else
      for (const char* cover : {"Entree", "Fini"})
        if (f.find<Control>(cover)->Visible() && within(row.box, boxOf(cover))) showing = false;
    if (showing) shown.push_back(b);
  }
  return shown;
}

// The Alt letters of the shipped catalogues (and of the French): each button has one, found in
// its caption, and no two buttons shown together share one (Alt takes either case). The buttons
// of each screen come from the layout, so that a new button is checked as soon as it is laid out.
TEST_F(LanguageTest, EachLanguageGivesEveryButtonAnAltLetterOfItsCaption) {
  const std::string stand_in = std::getenv("FRACTIONS_LOCALEDIR");
  std::vector<std::string> codes{"fr"};
  for (std::string_view rest = FRAC_LINGUAS; !rest.empty();) {
    const auto end = std::min(rest.find(' '), rest.size());
    if (end > 0) codes.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  // The real catalogues, as the build makes them.
  ::setenv("FRACTIONS_LOCALEDIR", FRAC_BUILD_LOCALEDIR, 1);
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    Language lang("fr_FR.UTF-8", code.c_str());
    ASSERT_TRUE(lang.set());
    EXPECT_EQ(uiLanguage(), code);
    // Each screen reached as a child reaches it: entry, learning, a level's run, its end.
    auto check = [](const std::vector<Button*>& together) {
      std::map<char, std::string> taken;
      for (Button* b : together) {
        const char m = b->mnemonic;
        EXPECT_NE(m, 0) << b->Name() << " has no Alt letter";
        EXPECT_NE(b->Caption().find(m), std::string::npos)
            << b->Name() << ": '" << m << "' is not in " << b->Caption();
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(m)));
        EXPECT_TRUE(taken.emplace(key, b->Caption()).second)
            << b->Caption() << " and " << taken[key] << " share '" << m << "'";
      }
    };
    {
      Game g;
      check(buttonsShown(g.f));
      g.f.BitBtn12->click();
      check(buttonsShown(g.f));
    }
    Game g;
    g.startRun("Léa", 1);
    check(buttonsShown(g.f));
    g.runOut();
    check(buttonsShown(g.f));
  }
  ::setenv("FRACTIONS_LOCALEDIR", stand_in.c_str(), 1);
}

// The technician's check of a folder speaks the language too: every line of its report but the
// blank ones starts with a translated text, or carries one after its arrow.
TEST_F(LanguageTest, TheFolderCheckReportsInTheLanguage) {
  Language lang("pt_PT.UTF-8");
  ASSERT_TRUE(lang.set());
  testing::TempDir dir;
  const FolderCheckReport r = checkFolder(dir.path());
  ASSERT_TRUE(r.usable);
  const std::string text = formatFolderReport(r);
  std::size_t lines = 0;
  for (const std::string& line : testing::linesOf(text)) {
    if (line.empty()) continue;
    ++lines;
    EXPECT_NE(line.find("[pt] "), std::string::npos) << line;
  }
  EXPECT_GT(lines, 2 * r.items.size());
}

// The language follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG as gettext reads them.
TEST_F(LanguageTest, TheLanguageFollowsTheUsualVariables) {
  struct Case {
    const char* lcAll;
    const char* language;
    std::vector<std::pair<const char*, const char*>> more;
    const char* expected;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", nullptr, {}, "de"},
      {"de_DE.UTF-8", "it", {}, "it"},
      {"pt_PT.UTF-8", "xx:es:de", {}, "es"},  // the first language with a catalogue
      {"fr_FR.UTF-8", "de", {}, "de"},
      {"de_DE.UTF-8", "fr", {}, "fr"},  // French: no catalogue, the code's texts
      {"C", "de", {}, "fr"},            // gettext heeds LANGUAGE only outside the C locale
      {nullptr, nullptr, {{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "it_IT.UTF-8"}}, "it"},
      {nullptr, nullptr, {{"LANG", "en_GB.UTF-8"}}, "en"},
      // Brazil's catalogue for Brazil; any other Portuguese takes Portugal's.
      {"pt_BR.UTF-8", nullptr, {}, "pt_BR"},
      {"pt_PT.UTF-8", nullptr, {}, "pt"},
      {"pt_BR.UTF-8", "pt_PT", {}, "pt"},
      {"de_DE.UTF-8", "pt_BR", {}, "pt_BR"},
      {nullptr, nullptr, {}, "fr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " / " + (c.language ? c.language : "-"));
    Language lang(c.lcAll, c.language, c.more);
    ASSERT_TRUE(lang.set());
    EXPECT_EQ(uiLanguage(), c.expected);
  }
}

// Everything the program keeps in the players' folder, made the same way under each locale
// (registration, a level passed and its line, a level failed, the extra time set by the
// teacher, the class's CSV), is byte for byte what the C locale makes.
TEST_F(LanguageTest, PlayerFilesAndExportsAreTheSameBytesUnderEveryLocale) {
  auto make = [] {
    Game g;
    g.registerPlayer("Léa");
    g.registerPlayer("Zoé");
    for (auto [name, points] : {std::pair{"Léa", 11}, std::pair{"Zoé", 3}}) {
      g.choose(name);
      g.play();
      g.begin();
      for (int i = 0; i < points; ++i) {
        g.answerCorrectly();
        g.clock.advance(500);
      }
      while (g.f.Timer2->Enabled()) g.clock.advanceToNext();
      g.f.BitBtn3->click();  // "Autre joueur"
    }
    setExtraTime(g.dossier(), "Zoé", 1.33);
    std::map<std::string, std::string> out = testing::snapshot(g.dossier());
    // Each folder has an identity of its own, drawn at random: only its presence compares.
    if (out.erase(".fractions-dossier/identite") == 1) out[".fractions-dossier/identite"] = "?";
    const ClassRecord c = loadClass(g.dossier());
    out["<csv>"] =
        classCsv(c) + playersCsv(c) + classCsv(c, kCsvTableur) + playersCsv(c, kCsvTableur);
    return out;
  };
  std::map<std::string, std::string> french;
  {
    Language lang("C");
    french = make();
  }
  ASSERT_EQ(french.count("Léa"), 1u);
  EXPECT_NE(french.at("Léa").find("Niveau 1 - Fractionner une unité : 11 point(s)."),
            std::string::npos)
      << french.at("Léa");
  EXPECT_EQ(french.at("Léa").rfind("Ton niveau :\n2\nTes résultats :\n", 0), 0u);
  for (const char* locale : {"fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8",
                             "pt_PT.UTF-8", "pt_BR.UTF-8", "en_GB.UTF-8"}) {
    SCOPED_TRACE(locale);
    Language lang(locale);
    ASSERT_TRUE(lang.set());
    // The locale's numbers are in force (a decimal comma in Germany), and its texts.
    ASSERT_STREQ(std::localeconv()->decimal_point,
                 std::string(locale).starts_with("en") ? "." : ",");
    EXPECT_EQ(make(), french);
  }
}

}  // namespace
}  // namespace frac
