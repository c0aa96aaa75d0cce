#pragma once
// The main window: every component of the layout, the shared program state and every
// operation. The operations are defined beside it, one file per subsystem (form1_board.cpp
// defines decouperShapes, form1_players.cpp sauveResultat, ...), each calling that subsystem's
// core (board/, exercise/, players/), which knows nothing of this window.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cut_sizes.h"
#include "app/state.h"
#include "components/application.h"
#include "components/components.h"
#include "components/speech.h"
#include "players/dates.h"

namespace frac {

class TForm2;
class FolderService;
class PieceStore;
struct Summary;
struct DirectoryListing;

// Where the program keeps its data, and today's date: the program's own, or a test's.
struct Environment {
  std::string dossier = kDefaultDossier;
  const DateSource* today = nullptr;  // the system's local date when null
  std::string author = "";
  std::string contact = "";
  // Where read-aloud mode speaks (none: the mode does nothing), and whether it starts on.
  Speaker* speaker = nullptr;
  bool readAloud = false;
  // The user's state folder for the program: the journal of results not yet in the players'
  // folder, and the identities of the folders used. Empty: no journal (a result that cannot be
  // written at once is reported as failed).
  std::string stateDir = "";
  // How long a command waits for the players' folder before it goes on without it.
  int folderWaitMs = 3000;
  // How often results kept for later are tried again.
  int folderRetryMs = 3000;
  // This copy makes its presence known in the players' folder while a player is chosen, for the
  // teacher's view (players/presence.h). Off where a test compares the folder's files.
  bool presence = false;
};

class TForm1 : public Form {
 public:
  TForm1(Application& app, Environment env = {});
  ~TForm1() override;

  ProgramState st;

 private:
  // The board's pieces, owned here, declared before the reference that names them.
  std::unique_ptr<PieceStore> pieceStore_;

 public:
  PieceStore& pieces;
  TForm2* Form2 = nullptr;

  // ---- Components of the layout
  Shape* ShSelec2 = nullptr;
  Shape* ShSelec = nullptr;
  Label* Label1 = nullptr;
  Label* Ldivid = nullptr;
  Label* Lbarre = nullptr;
  Label* Ldiviz = nullptr;
  Label* Lunite = nullptr;
  Label* LSelec = nullptr;
  Shape* Shape1 = nullptr;
  Label* LBouts = nullptr;
  Edit* EdEfface1 = nullptr;
  Memo* LiBilan = nullptr;
  Edit* Eunite = nullptr;
  Button* BitEffacer = nullptr;
  Button* BitAucun = nullptr;
  Button* BitTout = nullptr;
  Panel* Panel2 = nullptr;
  Button* BitBtn5 = nullptr;
  Panel* Panel1 = nullptr;
  Label* gauge = nullptr;
  Panel* Fini = nullptr;
  Label* Label4 = nullptr;
  Button* BitBtn2 = nullptr;
  Button* BitBtn3 = nullptr;
  Button* BitBtn4 = nullptr;
  Panel* Entree = nullptr;
  Shape* Shape2 = nullptr;
  Image* Image2 = nullptr;
  Label* Label3 = nullptr;
  Label* Label2 = nullptr;
  ComboBox* ComboBox1 = nullptr;
  Button* BitBtn1 = nullptr;
  Edit* Edit2 = nullptr;
  Button* Button5 = nullptr;
  ListBox* ListBox1 = nullptr;
  ListBox* ListBox2 = nullptr;
  Button* BitBtn12 = nullptr;
  Button* commence = nullptr;
  Button* BitBtn6 = nullptr;
  Button* BitEffacer2 = nullptr;
  Timer* Timer1 = nullptr;
  Timer* Timer2 = nullptr;
  Timer* Timer3 = nullptr;
  MenuItem* MenuItem3 = nullptr;
  MenuItem* MenuItem5 = nullptr;
  MenuItem* MenuItem7 = nullptr;
  MenuItem* MenuItem6 = nullptr;
  MenuItem* MenuItem8 = nullptr;
  MenuItem* MenuItem9 = nullptr;
  MenuItem* MenuItem10 = nullptr;
  MenuItem* MenuItem4 = nullptr;
  MenuItem* MenuItem1 = nullptr;
  MenuItem* MenuItem2 = nullptr;
  MenuItem* MenuVoix = nullptr;     // "Lecture à voix haute"
  MenuItem* MenuTableau = nullptr;  // "Dire ce qu'il y a sur le tableau"

  // Made at run time: the board panel "FPanel1" while a board exists.
  Panel* Dpanel = nullptr;

  // ---- Start-up, close, backdrop commands
  void FormCreate(Component* sender);
  void FormClose(Component* sender, CloseAction& action);
  void MenuItem9Click(Component* sender);
  void MenuItem10Click(Component* sender);

  // ---- Level table and screen reset
  void leniveau();
  void reinitialiser();
  void jouer();

  // ---- Game flow and navigation
  void BitBtn1Click(Component* sender);
  void BitBtn12Click(Component* sender);
  void ComboBox1Change(Component* sender);
  void Edit2DblClick(Component* sender);
  void commenceClick(Component* sender);
  void BitBtn2Click(Component* sender);
  void BitBtn3Click(Component* sender);
  void BitBtn4Click(Component* sender);
  void MenuItem5Click(Component* sender);
  void MenuItem7Click(Component* sender);
  void MenuItem6Click(Component* sender);
  void MenuItem4Click(Component* sender);
  void MenuItem1Click(Component* sender);
  void MenuItem2Click(Component* sender);

  // ---- Strip board
  void LeNouveau(std::int32_t n);
  void detruireTout();
  void creerPanel();
  void creerShapes(std::int32_t n);
  void BitBtn6Click(Component* sender);
  void EuniteExit(Component* sender);
  void EuniteKeyPress(Component* sender, char32_t& key);

  // ---- Cutting
  // The "Coupe en k" buttons, one per cut size, in the order of kCutSizes.
  std::array<Button*, kCutCount> cutButtons{};
  // The button that cuts in k; null when no button does.
  Button* cutButton(int k) const;
  // Every cut button's handler: its tag is its number of pieces.
  void cutClick(Component* sender);
  void decouperShapes(int k);
  void fractionnerShape(std::uint32_t piece, int k);
  // Most pieces a board may hold: a cut that would pass it is refused.
  static constexpr std::uint32_t kMaxPieces = 1'000'000;

  // ---- Selecting and erasing
  void FShapeMouseDown(std::uint32_t piece, MouseButton button, int x, int y);
  void BitToutClick(Component* sender);
  void BitAucunClick(Component* sender);
  void BitEffacerClick(Component* sender);
  void BitEffacer2Click(Component* sender);
  void effaceQte(std::int32_t n);
  void EdEfface1KeyPress(Component* sender, char32_t& key);
  void EdEfface1Exit(Component* sender);
  void effacerSelec();
  void afficherSelec();

  // ---- Board summary
  void Bilan();
  void affichageFractionnaire(const std::string& numerateur, const std::string& denominateur);

  // ---- Exercises
  void proposer();
  void proposerAc1();
  void proposerAc2();
  void Timer1Timer(Component* sender);
  void Timer3Timer(Component* sender);

  // ---- Answer check and level clock
  void BitBtn5Click(Component* sender);
  void verifier();
  bool BilanAc1();
  bool BilanAc2();
  void Timer2Timer(Component* sender);

  // ---- Players and results
  void Toutdebut();
  void Button5Click(Component* sender);
  void inscrit(const std::string& nom, const std::string& niv, const std::string& dir);
  void chargeinfos();
  void enregistrer(const std::optional<std::string>& nom, const std::string& ligne);
  void gaugeProgress(std::int32_t v);
  void lescore(std::int32_t n);
  void sauveResultat();
  // This copy's presence in the players' folder: written (on the folder's worker) for the chosen
  // player and again at each beat; ended when the copy quits.
  void beatPresence();
  void endPresence();

  // ---- The board by keyboard and for screen readers
  void bindBoardKeys();
  bool boardKeyDown(Key k);
  // The piece under the keyboard focus mark, if the board shows any.
  std::optional<std::uint32_t> markedPiece() const;
  void moveMark(std::uint32_t to);
  void paintMark(cairo_t* cr, const Rect& area) const;

  // ---- For a child who does not see the screen or reads with difficulty: where the focus goes
  // after each command and what is said (form1_voice.cpp)
  enum class Screen : std::uint8_t { Entry, Level, Run, Learning, End };
  // The focus on the screen's first control, and the screen told.
  void arriveOn(Screen s);
  // Told to screen readers; also spoken in read-aloud mode when aloud.
  void announce(std::string_view text, bool aloud = false);
  // The screen reader's answer to the key just pressed (the piece under the cursor): told at
  // once, where news waits for the keys to rest.
  void answer(std::string_view text);
  bool readAloud() const { return readAloud_; }
  void setReadAloud(bool on);
  void MenuVoixClick(Component* sender);
  void MenuTableauClick(Component* sender);
  // The keys of read-aloud mode and of the board's words (GDK key names).
  static constexpr const char* kReadAloudKey = "F8";
  static constexpr const char* kBoardWordsKey = "F9";
  // In read-aloud mode, says a text as it is meant for the ear (see forTheEar).
  void speak(std::string_view text);
  // A shown text for the ear: on one line, its fractions in words ("1/3" is "un tiers").
  static std::string forTheEar(std::string_view shown);
  // Says what the board holds: the strips, the pieces left and what they make together.
  void tellBoard();
  // The board's words for tellBoard, and the same from a summary already made.
  std::string boardWords();
  std::string boardWordsOf(const Summary& s) const;
  // After an erasure: what is left, as the stacked fraction shows it.
  void leftTold();
  // The gauge's words for screen readers: the points and the time left.
  void gaugeWords();
  // The time left told at the steps a child cares about, as the level clock moves on.
  void timeStep();
  // A registration told (a refused one is told by its message box).
  void registrationTold(const std::string& nom);

  const Environment& environment() const { return env_; }
  // The players' folder's worker and journal.
  FolderService& folder();
  Date today() const;
  // What binding the layout to the fields above found wrong (a row no field takes, a name bound
  // twice, a field the layout lacks); empty when they agree. A debug build also warns of each
  // at start-up.
  const std::vector<std::string>& layoutFaults() const { return layoutFaults_; }

 private:
  void buildLayout();
  void bindLayout();
  void setMnemonics();
  // The board area of changed pieces is gathered, then repainted once per operation.
  void invalidatePiece(std::uint32_t i);
  void flushBoardDamage();
  void invalidateBoard();
  void invalidateArea(const Rect& r) { boardDamage_ = unite(boardDamage_, r); }
  Rect boardDamage_;
  Environment env_;
  std::vector<std::string> layoutFaults_;
  std::unique_ptr<FolderService> folder_;
  bool folderOpened_ = false;
  // The player's file as this copy last read or wrote it (or expects it once its pending
  // results are in): what a result kept for later is shown on.
  std::optional<std::string> lastContent_;
  // The child was told that results wait for the folder; told once.
  bool pendingTold_ = false;
  std::uint64_t rosterPoll_ = 0;
  std::string presenceFile_;    // this copy's presence file, once a player was chosen
  std::string presencePlayer_;  // the player it names, and since when (this machine's clock)
  std::int64_t presenceSince_ = 0;
  std::uint64_t presenceBeat_ = 0;
  void fillRoster(const DirectoryListing& listing);
  std::uint32_t mark_ = 0;  // the piece last marked by the keyboard
  bool readAloud_ = false;
  // Gives words to the speech service, whatever the mode.
  void voice(const std::string& words);
  // Read-aloud's service is looked at once after a text was given to it; a failure is told once.
  static constexpr int kSpeechCheckMs = 1500;
  std::uint64_t speechCheck_ = 0;
  bool speechProblemTold_ = false;
  std::unique_ptr<SurfaceItems> boardItems_;
};

}  // namespace frac
