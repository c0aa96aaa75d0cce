// A whole level played by keys alone under the screen reader Orca, in the real window: "Jouer",
// "Commencer", each exercise answered with Alt+B, Tab to the board, Space, a cut and "Vérifier",
// the level clock run out, then "Continuer". The program runs in this process on a virtual
// clock; Orca runs beside it (tests/gui/orca_session.py, with its private speech server), and
// its debug log is checked step by step for what it said: the level, each instruction, each
// answer's box, the points, the time left, the verdict, the screen that follows. A level of the
// second activity is played the same way, its pieces selected and erased on the board by keys.
#include <fcntl.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "board/pieces.h"
#include "board/words.h"
#include "exercise/levels.h"
#include "support/gtk_program.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

using testing::GtkProgram;

// Orca and its speech server, started by the helper script; stopped when its input closes.
class ScreenReader {
 public:
  // keptAs: the name Orca's log is kept under in the test output, one per test.
  ScreenReader(GtkProgram& p, std::string keptAs) : p_(p), keptAs_(std::move(keptAs)) {
    const std::string script = std::string(FRAC_GUI_SOURCE_DIR) + "/orca_session.py";
    const std::string folder = dir_.path();
    const gchar* argv[] = {"/usr/bin/python3", script.c_str(), folder.c_str(), nullptr};
    gint in = -1, out = -1;
    GError* err = nullptr;
    started_ = g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                        G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, &in,
                                        &out, nullptr, &err);
    if (!started_) {
      ADD_FAILURE() << "the screen reader's helper did not start: " << (err ? err->message : "?");
      g_clear_error(&err);
      return;
    }
    in_ = in;
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    // Orca asks the window about itself as it starts: the loop keeps running meanwhile.
    std::string line;
    p_.waitFor(
        [&] {
          char buf[256];
          ssize_t n = 0;
          while ((n = read(out, buf, sizeof buf)) > 0) line.append(buf, static_cast<size_t>(n));
          return line.find('\n') != std::string::npos || n == 0;
        },
        std::chrono::seconds(250));
    close(out);
    if (line.find('\n') == std::string::npos) {
      ADD_FAILURE() << "Orca never spoke";
      return;
    }
    log_ = line.substr(0, line.find('\n'));
  }
  ~ScreenReader() {
    if (!started_) return;
    close(in_);
    int status = 0;
    // The helper stops Orca and the speech server, then ends.
    p_.waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(30));
    g_spawn_close_pid(pid_);
    if (!log_.empty()) {
      const std::string kept = std::string(FRAC_TEST_OUTPUT) + "/" + keptAs_;
      testing::writeBytes(kept, testing::readBytes(log_));
    }
  }
  bool ready() const { return !log_.empty(); }

  // Orca's debug log as it stands: the keys and the window's events as they reached it.
  std::string debugLog() const { return testing::readBytes(log_); }
  // Everything Orca said, one utterance a line.
  std::string said() const {
    std::string all, bytes = testing::readBytes(log_);
    const std::string mark = "SPEECH OUTPUT: ";
    for (std::size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at)) {
      at += mark.size();
      std::size_t end = bytes.find('\n', at);
      all += bytes.substr(at, end - at) + "\n";
    }
    return all;
  }
  // Waits (the loop running) until Orca has said words after what was heard so far; the next
  // wait starts after them, so a sequence of waits checks the order.
  ::testing::AssertionResult heard(const std::string& words) {
    std::size_t found = std::string::npos;
    p_.waitFor(
        [&] {
          found = said().find(words, from_);
          return found != std::string::npos;
        },
        // Orca reads every event in turn, each a few tenths of a second on a loaded machine:
        // it may be minutes behind the window.
        std::chrono::seconds(300));
    if (found == std::string::npos)
      return ::testing::AssertionFailure()
             << "Orca never said \"" << words << "\"; after what was heard before it said:\n"
             << said().substr(std::min(from_, said().size()));
    from_ = found + words.size();
    return ::testing::AssertionSuccess();
  }
  // Waits until Orca has said each of words after what was heard so far, in any order (a focus
  // move and a notification raised together reach Orca in either order); the next wait starts
  // after the last of them.
  ::testing::AssertionResult heardAll(std::initializer_list<std::string> words) {
    std::size_t end = from_;
    for (const std::string& w : words) {
      const std::size_t start = from_;
      ::testing::AssertionResult r = heard(w);
      if (!r) return r;
      end = std::max(end, from_);
      from_ = start;
    }
    from_ = end;
    return ::testing::AssertionSuccess();
  }

 private:
  GtkProgram& p_;
  std::string keptAs_;
  testing::TempDir dir_;
  GPid pid_ = 0;
  int in_ = -1;
  bool started_ = false;
  std::string log_;
  std::size_t from_ = 0;
};

// The key that presses a button with Alt: its Alt letter, unshifted (Alt+Shift is no mnemonic).
guint altKey(const Button& b) {
  return gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guint32>(b.mnemonic)));
}
// The key that cuts in k, with Alt: the Alt letter of its button ("Coupe en 11" answers to its 1).
guint cutKey(const TForm1& f, int k) {
  return altKey(*f.cutButton(k));
}

TEST(LevelUnderOrca, PlayedByKeysAndHeardStepByStep) {
  GtkProgram p;
  TForm1& f = p.f;
  ScreenReader orca(p, "orca-level.log");
  ASSERT_TRUE(orca.ready());
  // Each box stays open until Orca has read it.
  p.onMessageBox([&](testing::MessageBox& box) {
    // No window manager here: the box is given the keyboard focus as one would give it, and
    // the screen reader reads a window once it is active.
    gdk_window_focus(gtk_widget_get_window(box.dialog), GDK_CURRENT_TIME);
    EXPECT_TRUE(orca.heard(box.text.substr(0, box.text.find('\r'))));
    p.pressOk(box);
  });

  // Orca takes the window's events only once it has made this window's program the active one,
  // which it does at the first key: a lone Shift does it without acting on the window, and Orca
  // then presents the window.
  p.key(GDK_KEY_Shift_L);
  ASSERT_TRUE(orca.heard("frame."));
  testing::writeBytes(p.dossier() + "Léa", "Ton niveau :\n1\nTes résultats :\n");
  f.ComboBox1->userSetText("Léa");
  p.key(GDK_KEY_j, GDK_MOD1_MASK);  // "Jouer"
  // The focus moves to "Commencer" and the level is told.
  EXPECT_TRUE(orca.heardAll({"Commencer", "tu joues au niveau 1"}));
  p.key(GDK_KEY_c, GDK_MOD1_MASK);  // "Commencer"
  for (int exercise = 1; exercise <= 2; ++exercise) {
    SCOPED_TRACE(exercise);
    const int n = f.st.ex.nbDemande;
    EXPECT_TRUE(
        orca.heard("Coupe une bande unité en " + std::to_string(n) + " morceaux identiques."));
    p.key(GDK_KEY_b, GDK_MOD1_MASK);  // "Bande unité": one strip
    p.settle();
    ASSERT_NE(f.Dpanel, nullptr);
    for (int i = 0; i < 20 && f.focused() != f.Dpanel; ++i) {
      p.key(GDK_KEY_Tab);
      p.settle();
    }
    ASSERT_EQ(f.focused(), f.Dpanel) << "Tab never reached the board";
    EXPECT_TRUE(orca.heard("bandes unité"));  // the board, by its name
    p.key(GDK_KEY_space);
    p.settle();
    for (const CutSize& c : kCutSizes) {
      if (n != c.k) continue;
      p.key(cutKey(f, c.k), GDK_MOD1_MASK);
    }
    p.settle();
    p.key(GDK_KEY_v, GDK_MOD1_MASK);  // "Vérifier": the box is read, then closed
    p.settle();
    EXPECT_EQ(f.st.points, exercise);
    EXPECT_TRUE(orca.heard(std::to_string(exercise) + (exercise > 1 ? " points." : " point.")));
    p.clock.advance(500);  // the pause before the next exercise
    p.settle();
  }
  // The clock runs on: the time left at its steps, then the verdict on the end panel.
  struct Step {
    int elapsed;
    const char* words;
  };
  for (Step step :
       {Step{50, "Il reste la moitié du temps."}, Step{75, "Il reste un quart du temps."},
        Step{90, "Il reste très peu de temps."}}) {
    while (f.st.tempsEcoule < step.elapsed) ASSERT_TRUE(p.clock.advanceToNext());
    EXPECT_TRUE(orca.heard(step.words));
  }
  // The last tick opens "C'est fini pour cette fois.", read before it is closed.
  while (f.Timer2->Enabled()) ASSERT_TRUE(p.clock.advanceToNext());
  EXPECT_TRUE(orca.heard("Pas assez de points. Tu restes au niveau 1."));
  // The focus is on "Continuer" (checked in focus_gui_test); Orca names the window first as the
  // box goes, and may or may not name the button after it.
  p.settle();
  p.key(GDK_KEY_n, GDK_MOD1_MASK);  // "Continuer": the level again
  EXPECT_TRUE(orca.heardAll({"Commencer", "tu joues au niveau 1"}));
}

// A level of the second activity played by keys alone, the board keeping the focus from the
// first cut to "Vérifier": each instruction heard with its fraction in words (never "1/3"), the
// points heard although the board has the focus, and a time step that comes between the keys of
// a busy hand heard whole once they rest.
TEST(LevelUnderOrca, FractionsHeardInWordsWhileTheBoardKeepsTheFocus) {
  GtkProgram p;
  TForm1& f = p.f;
  ScreenReader orca(p, "orca-level6.log");
  ASSERT_TRUE(orca.ready());
  p.onMessageBox([&](testing::MessageBox& box) {
    gdk_window_focus(gtk_widget_get_window(box.dialog), GDK_CURRENT_TIME);
    EXPECT_TRUE(orca.heard(box.text.substr(0, box.text.find('\r'))));
    p.pressOk(box);
  });
  // What the instruction says when heard, and its fraction as the label shows it.
  auto instructionWords = [&] {
    return "Représente " + fractionWords(f.st.ex.numDemande, f.st.ex.denDemande, "fr") +
           " de la bande unité.";
  };
  std::vector<std::string> shownFractions;
  auto shown = [&] {
    const std::string a = std::to_string(f.st.ex.numDemande);
    const std::string b = std::to_string(f.st.ex.denDemande);
    shownFractions.push_back(a + "/" + b);
    shownFractions.push_back(a + " / " + b);
  };

  p.key(GDK_KEY_Shift_L);
  ASSERT_TRUE(orca.heard("frame."));
  testing::writeBytes(p.dossier() + "Léa", "Ton niveau :\n6\nTes résultats :\n");
  f.ComboBox1->userSetText("Léa");
  p.key(GDK_KEY_j, GDK_MOD1_MASK);  // "Jouer"
  EXPECT_TRUE(orca.heardAll({"Commencer", "tu joues au niveau 6"}));
  p.key(GDK_KEY_c, GDK_MOD1_MASK);  // "Commencer"
  p.settle();
  ASSERT_EQ(f.st.activite, 2);
  const int num = f.st.ex.numDemande, den = f.st.ex.denDemande;
  shown();
  EXPECT_TRUE(orca.heard(instructionWords()));

  p.key(GDK_KEY_b, GDK_MOD1_MASK);  // "Bande unité": one strip
  p.settle();
  ASSERT_NE(f.Dpanel, nullptr);
  for (int i = 0; i < 20 && f.focused() != f.Dpanel; ++i) {
    p.key(GDK_KEY_Tab);
    p.settle();
  }
  ASSERT_EQ(f.focused(), f.Dpanel) << "Tab never reached the board";
  p.key(GDK_KEY_space);
  p.settle();
  // The level's denominators are the cuts on offer: one cut makes the pieces.
  ASSERT_NE(f.cutButton(den), nullptr) << den;
  p.key(cutKey(f, den), GDK_MOD1_MASK);
  p.settle();
  ASSERT_EQ(f.st.nbMorceaux, den);
  // The first den - num pieces selected, one by one from the first, then erased.
  p.key(GDK_KEY_Home);
  for (int i = 0; i < den - num; ++i) {
    if (i > 0) p.key(GDK_KEY_Right);
    p.key(GDK_KEY_space);
    p.settle();
    ASSERT_TRUE(f.markedPiece());
    EXPECT_TRUE(f.pieces[*f.markedPiece()].selected) << i;
  }
  int selected = 0;
  for (std::uint32_t i = 1; i <= f.pieces.count(); ++i)
    selected += f.pieces[i].visible && f.pieces[i].selected;
  ASSERT_EQ(selected, den - num);
  ASSERT_EQ(f.focused(), f.Dpanel);
  p.key(altKey(*f.BitEffacer), GDK_MOD1_MASK);  // "Effacer la sélection"
  p.settle();
  EXPECT_EQ(f.Ldivid->Caption(), std::to_string(num));
  EXPECT_TRUE(orca.heard("Il reste " + fractionWords(num, den, "fr") + "."));
  ASSERT_EQ(f.focused(), f.Dpanel);
  p.key(GDK_KEY_v, GDK_MOD1_MASK);  // "Vérifier": the box is read, then closed
  p.settle();
  EXPECT_EQ(f.st.points, 1);
  EXPECT_TRUE(orca.heard("1 point."));
  p.clock.advance(500);  // the pause before the next exercise
  p.settle();
  shown();
  EXPECT_TRUE(orca.heard(instructionWords()));

  // Keys on the board just before and just after the clock reaches half time: the news waits
  // for them to rest, then is told whole. Orca logs each key and each event as it comes: the
  // news must come after the last key (End is pressed nowhere else).
  ASSERT_EQ(f.focused(), f.Dpanel);
  while (f.st.tempsEcoule < 49) ASSERT_TRUE(p.clock.advanceToNext());
  for (guint k : {GDK_KEY_Home, GDK_KEY_Right, GDK_KEY_Left}) p.key(k);
  while (f.st.tempsEcoule < 50) ASSERT_TRUE(p.clock.advanceToNext());
  for (guint k : {GDK_KEY_End, GDK_KEY_Left, GDK_KEY_End}) p.key(k);
  EXPECT_TRUE(orca.heard("Il reste la moitié du temps."));
  const std::string events = orca.debugLog();
  const std::size_t lastKey = events.rfind("keyval_name=(End)");
  const std::size_t news = events.find("[notification | Il reste la moitié du temps.]");
  ASSERT_NE(lastKey, std::string::npos);
  ASSERT_NE(news, std::string::npos);
  EXPECT_GT(news, lastKey) << "the time left came among the keys";

  const std::string all = orca.said();
  for (const std::string& slash : shownFractions)
    EXPECT_EQ(all.find(slash), std::string::npos) << "Orca said \"" << slash << "\":\n" << all;
}

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  if (!g_find_program_in_path("orca")) {
    std::fprintf(stderr, "no orca: skipped\n");
    return 77;
  }
  // The toolkit's accessibility module and its bridge to the accessibility bus, for Orca.
  g_setenv("GTK_MODULES", "gail:atk-bridge", TRUE);
  return frac::testing::guiTestMain(argc, argv);
}
