/*
 * Builds the main window from its layout, binds each named component to a field, and wires the
 * timers, the menu, the keys and the application's hooks to the form's handlers. The constructor
 * builds the layout before bindLayout so that each find sees its components, and sets mnemonics
 * after binding. The message and ending hooks it installs on the application are removed by the
 * destructor, which also stops whichever of the speech check, roster poll and presence beat are
 * still scheduled. FormCreate later resets the player, and FormClose saves the result and ends
 * presence.
 */
#include "app/form1.h"

#include "app/form2.h"
#include "app/layout.h"
#include "app/logo.h"
#include "board/pieces.h"
#include "components/i18n.h"
#include "players/folder_service.h"

namespace frac {

TForm1::TForm1(Application& app, Environment env)
    : Form(app, "Form1"),
      pieceStore_(std::make_unique<PieceStore>()),
      pieces(*pieceStore_),
      env_(std::move(env)) {
  // Copied before the menu is built, because MenuVoix's check mark below is set from it.
  readAloud_ = env_.readAloud;
  setBounds({0, 0, 1167, 688});
  setCaption(_("Titre"));
  // What a screen reader says first of the window: the program, not the caption's placeholder.
  setAccessibleName(_("Fractions en bandes"));
  setColor(0xFFAEF9);
  borderless = true;
  centred = true;
  buildFromLayout(*this, mainLayout());
  bindLayout();
  setMnemonics();

  Image2->png = std::string(logoPng());
  Image2->setHint("https://example.org/fractions");
  Image2->setShowHint(true);

  Timer1 = make<Timer>("Timer1");
  Timer1->setInterval(456);
  Timer1->OnTimer = [this](Component* s) { Timer1Timer(s); };
  Timer2 = make<Timer>("Timer2");
  Timer2->setEnabled(false);
  Timer2->setInterval(1000);
  Timer2->OnTimer = [this](Component* s) { Timer2Timer(s); };
  Timer3 = make<Timer>("Timer3");
  Timer3->setEnabled(false);
  Timer3->setInterval(250);
  Timer3->OnTimer = [this](Component* s) { Timer3Timer(s); };

  // Top-level items, those with a null parent, are also pushed onto menu. A null handler leaves
  // OnClick unset, as for the "Fichier" and "Affichage" headers.
  auto item = [this](const char* name, const char* caption, MenuItem* parent,
                     void (TForm1::*handler)(Component*)) {
    auto* m = make<MenuItem>(name, caption, parent);
    if (handler) m->OnClick = [this, handler](Component* s) { (this->*handler)(s); };
    if (!parent) menu.push_back(m);
    return m;
  };
  MenuItem3 = item("MenuItem3", _("Fichier"), nullptr, nullptr);
  MenuItem5 = item("MenuItem5", _("Niveau précédent"), MenuItem3, &TForm1::MenuItem5Click);
  MenuItem7 = item("MenuItem7", _("Niveau suivant"), MenuItem3, &TForm1::MenuItem7Click);
  MenuItem6 = item("MenuItem6", _("Changer de joueur"), MenuItem3, &TForm1::MenuItem6Click);
  MenuItem8 = item("MenuItem8", _("Affichage"), MenuItem3, nullptr);
  MenuItem8->setEnabled(false);
  MenuItem9 = item("MenuItem9", _("Fond plein écran"), MenuItem8, &TForm1::MenuItem9Click);
  MenuItem10 = item("MenuItem10", _("Déplaçable"), MenuItem8, &TForm1::MenuItem10Click);
  MenuVoix = item("MenuVoix", _("Lecture à voix haute"), MenuItem3, &TForm1::MenuVoixClick);
  MenuVoix->setCheckable(true);
  MenuVoix->setChecked(readAloud_);
  MenuVoix->setShortcut(kReadAloudKey);
  MenuTableau = item("MenuTableau", _("Dire ce qu'il y a sur le tableau"), MenuItem3,
                     &TForm1::MenuTableauClick);
  MenuTableau->setShortcut(kBoardWordsKey);
  MenuItem4 = item("MenuItem4", _("Quitter"), MenuItem3, &TForm1::MenuItem4Click);
  MenuItem1 = item("MenuItem1", _("Information"), nullptr, &TForm1::MenuItem1Click);
  MenuItem2 = item("MenuItem2", _("A propos ..."), MenuItem1, &TForm1::MenuItem2Click);

  // F8 turns read-aloud mode on and off, as its menu entry does; F9 says what the board holds.
  OnKeyDown = [this](Component*, const std::string& key, bool& handled) {
    // Any other key returns before handled is set, so the event goes on to other handlers.
    if (key == kReadAloudKey)
      setReadAloud(!readAloud_);
    else if (key == kBoardWordsKey)
      tellBoard();
    else
      return;
    handled = true;
  };
  // A message box is read aloud as it opens, with its reason.
  app.OnMessage = [this](const std::string& text) { speak(text); };
  OnCreate = [this](Component* s) { FormCreate(s); };
  OnClose = [this](Component* s, CloseAction& a) { FormClose(s, a); };
  // Ending from the error box records the level in progress as closing the window does.
  app.OnEnding = [this] {
    // FormClose ignores its sender and action, so the Free value here only satisfies the
    // signature.
    CloseAction a = CloseAction::Free;
    FormClose(this, a);
  };
}

TForm1::~TForm1() {
  // The hooks capture this, so they are cleared before the form goes. A clock id of 0 means no
  // task of that kind was started, and nothing is stopped.
  app().OnEnding = nullptr;
  app().OnMessage = nullptr;
  if (speechCheck_ != 0) app().clock().stop(speechCheck_);
  if (rosterPoll_ != 0) app().clock().stop(rosterPoll_);
  if (presenceBeat_ != 0) app().clock().stop(presenceBeat_);
  // The board panel is a run-time component; drop the pieces with it.
  pieces.clear();
}

void TForm1::bindLayout() {
  std::vector<std::string> bound;
  std::vector<std::string> missing;
  auto get = [&]<class T>(T*& field, const char* name) {
    bound.emplace_back(name);
    field = find<T>(name);
    if (field) return;
    missing.emplace_back(name);
    // A stand-in out of sight: a handler reaching for the field finds a control, not null.
    field = make<T>(std::string(name) + "?", static_cast<Container*>(this));
    field->setVisible(false);
  };
  get(ShSelec2, "ShSelec2");
  get(ShSelec, "ShSelec");
  get(Label1, "Label1");
  get(Ldivid, "Ldivid");
  get(Lbarre, "Lbarre");
  get(Ldiviz, "Ldiviz");
  get(Lunite, "Lunite");
  get(LSelec, "LSelec");
  get(Shape1, "Shape1");
  get(LBouts, "LBouts");
  get(EdEfface1, "EdEfface1");
  get(LiBilan, "LiBilan");
  get(Eunite, "Eunite");
  get(BitEffacer, "BitEffacer");
  get(BitAucun, "BitAucun");
  get(BitTout, "BitTout");
  get(Panel2, "Panel2");
  get(BitBtn5, "BitBtn5");
  get(Panel1, "Panel1");
  get(gauge, "gauge");
  get(Fini, "Fini");
  get(Label4, "Label4");
  get(BitBtn2, "BitBtn2");
  get(BitBtn3, "BitBtn3");
  get(BitBtn4, "BitBtn4");
  get(Entree, "Entree");
  get(Shape2, "Shape2");
  get(Image2, "Image2");
  get(Label3, "Label3");
  get(Label2, "Label2");
  get(ComboBox1, "ComboBox1");
  get(BitBtn1, "BitBtn1");
  get(Edit2, "Edit2");
  get(Button5, "Button5");
  get(ListBox1, "ListBox1");
  get(ListBox2, "ListBox2");
  get(BitBtn12, "BitBtn12");
  get(commence, "commence");
  get(BitBtn6, "BitBtn6");
  // Bound by the table's names, so cutButtons[i] always belongs to kCutSizes[i].
  for (std::size_t i = 0; i < kCutCount; ++i) get(cutButtons[i], kCutSizes[i].name);
  get(BitEffacer2, "BitEffacer2");
  // The fault list compares the layout's rows with the names asked for and the ones not found. It
  // is kept even in a release build, where nothing warns of it.
  layoutFaults_ = bindingFaults(mainLayout(), bound, missing);
#ifndef NDEBUG
  for (const std::string& fault : layoutFaults_) g_warning("%s", fault.c_str());
#endif
}

// A linear search over the table's rows. For example, k = 7 matches the fourth row and returns
// cutButtons[3], while k = 4 matches no row and returns null.
Button* TForm1::cutButton(int k) const {
  for (std::size_t i = 0; i < kCutCount; ++i)
    if (kCutSizes[i].k == k) return cutButtons[i];
  return nullptr;
}

Date TForm1::today() const {
  if (env_.today) return env_.today->today();
  return SystemDate().today();
}

void TForm1::FormCreate(Component*) {
  Toutdebut();
  app().Randomize();
  st.joueur.reset();
  // The two sentences are joined by " \r" into a single caption.
  Label3->setCaption(std::string(_("Nombre de niveaux disponibles : 8")) + " \r" +
                     _("Passage au niveau suivant : 10 points minimum."));
}

void TForm1::FormClose(Component*, CloseAction&) {
  sauveResultat();
  endPresence();
}

void TForm1::MenuItem9Click(Component*) {
  // Does nothing while no backdrop form is attached.
  if (Form2) Form2->Show();
}

void TForm1::MenuItem10Click(Component*) {
  // Form2 is hidden both as a component and through the backend. keptOnTop is cleared even when
  // there is no Form2.
  if (Form2) {
    Form2->setVisible(false);
    app().backend().hideForm(*Form2);
  }
  keptOnTop = false;
}

}  // namespace frac
