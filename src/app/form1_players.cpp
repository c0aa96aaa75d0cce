// The main window's players: the roster, registration, loading the chosen player, the time
// gauge with the points over it, and judging a level (verdict and results line). What happens
// on disk is players/roster.h's.
#include "app/form1.h"
#include "components/i18n.h"
#include "exercise/levels.h"
#include "players/names.h"
#include "players/roster.h"

namespace frac {

namespace {

// Shows a loaded player: its lines, level, "Jouer" and the title.
void showPlayer(TForm1& f, const PlayerView& v) {
  f.st.niveau = v.niveau;
  f.st.niveauLu = v.niveau;
  f.ListBox1->ItemsClear();
  for (const std::string& line : v.shown) f.ListBox1->ItemsAdd(line);
  f.BitBtn1->setEnabled(true);
  f.setCaption(levelTitle(f.st.joueur.value_or(""), f.st.niveau));
}

}  // namespace

void TForm1::Toutdebut() {
  DirectoryListing listing = prepareRoster(env_.dossier);
  ComboBox1->ItemsClear();
  ComboBox1->setText(_("Qui joue ?"));
  for (const std::string& d : listing.directories) ListBox2->ItemsAdd(d);
  for (const std::string& p : listing.players) ComboBox1->ItemsAdd(p);
  ComboBox1->sortItems(sortRoster);
}

void TForm1::Button5Click(Component*) {
  const std::string typed = Edit2->Text();
  // Said to the child; the name stays typed in the box to be mended.
  if (std::string why = newNameRefusal(env_.dossier, typed, ComboBox1->Items()); !why.empty()) {
    app().ShowMessage(why);
    return;
  }
  // Registered in the composed form, the one names are compared in.
  inscrit(nameKey(typed), "1", env_.dossier);
  Toutdebut();
  registrationTold(nameKey(typed));
}

void TForm1::inscrit(const std::string& nom, const std::string& niv, const std::string& dir) {
  registerPlayer(dir, nom, niv);
}

// A file that cannot be loaded leaves no player chosen, so that no run can write another
// player's level into it.
void TForm1::chargeinfos() {
  const std::string nom = ComboBox1->Text();
  ListBox1->ItemsClear();
  st.joueur = nom;
  try {
    if (auto bytes = readPlayer(env_.dossier, nom)) showPlayer(*this, playerView(*bytes));
  } catch (...) {
    st.joueur.reset();
    BitBtn1->setEnabled(false);
    throw;
  }
}

void TForm1::enregistrer(const std::optional<std::string>& nom, const std::string& ligne) {
  if (st.points != 0 && nom && st.dejaEnregistre != 1) {
    const std::string written =
        recordResult(env_.dossier, *nom, st.niveauLu, st.niveau, st.points > 9, ligne);
    // Show what was just written (the roster's text may have moved on since).
    ListBox1->ItemsClear();
    st.joueur = nom;
    showPlayer(*this, playerView(written));
  }
  st.dejaEnregistre = 1;
}

void TForm1::gaugeProgress(std::int32_t v) {
  Canvas c = gauge->canvas();
  const int w = gauge->Width(), h = gauge->Height();
  c.brush = {st.couleurGauge, BrushStyle::Solid};
  c.pen = {0x008000, 3};
  c.Rectangle(0, 0, w, h);
  // At the smallest values the bar's top would lie below its bottom: no bar is drawn then.
  c.brush.color = clLime;
  c.pen = {clRed, 1};
  c.Rectangle(2, h + 2 - (h * v) / 100, w - 2, h - 2);
}

void TForm1::lescore(std::int32_t n) {
  Canvas c = gauge->canvas();
  c.font.size = 48;
  c.font.name = "Arial";
  c.font.style = FontStyle::Bold;
  const std::string text = std::to_string(n);
  const int tw = c.TextWidth(text), th = c.TextHeight(text);
  gaugeProgress(st.tempsEcoule);
  c.brush.style = BrushStyle::Clear;
  c.font.color = clBlack;
  c.TextOut((gauge->Width() - tw) / 2, (gauge->Height() - th) / 2, text);
  gaugeWords();
}

void TForm1::sauveResultat() {
  if (st.points == 0) {
    // Nothing is recorded; the end panel must not tell a child who scored nothing "Tu passes".
    Label4->setCaption(std::string(_("Pas assez de points.")) + "\r" +
                       formatText(_("Tu restes au niveau %d."), st.niveau));
    Label4->setLeft((Fini->Width() - Label4->Width()) / 2);
    return;
  }
  // A result that cannot be written is reported here, and the command that judged the level
  // (time out, menu, closing) still goes on once the box is closed: the run stays unjudged,
  // so a later judgement of the same run (closing the window) tries again, silently unless
  // it fails otherwise.
  const std::int32_t played = st.niveau;
  if (st.points > 9) st.niveau = st.niveau + 1;
  try {
    enregistrer(st.joueur, resultLine(today(), played, st.activite, st.points));
  } catch (const std::exception& e) {
    // Not recorded: the level stays as it was so that a later judgement does not raise it
    // twice.
    st.niveau = played;
    if (st.echecSignale != e.what()) {
      st.echecSignale = e.what();
      app().ReportError(st.echecSignale);
    }
    return;
  }
  if (st.points > 9) {
    Label4->setCaption(std::string(_("Bravo !")) + "\r" +
                       formatText(_("Tu passes au niveau %d."), st.niveau));
  } else {
    Label4->setCaption(std::string(_("Pas assez de points.")) + "\r" +
                       formatText(_("Tu restes au niveau %d."), st.niveau));
  }
  Label4->setLeft((Fini->Width() - Label4->Width()) / 2);
  st.points = 0;
}

}  // namespace frac
