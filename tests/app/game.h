#pragma once
// A program on the display-less backend driven as a child drives it: typing a name and
// pressing "Inscrire", choosing in the roster, "Jouer", "Commencer", making strips, selecting
// pieces with the mouse, cutting, erasing and pressing "Vérifier"; time passes only when the
// test moves the virtual clock.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/cut_buttons.h"
#include "support/headless_program.h"

namespace frac::testing {

namespace fs = std::filesystem;

// Every entry under dir, by relative path: a file's bytes, "<dir>" for a directory, the
// target of a symbolic link, "<special>" for anything else (a pipe is never read).
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_symlink())
      entries[rel] = "<link to " + fs::read_symlink(e.path()).string() + ">";
    else if (e.is_directory())
      entries[rel] = "<dir>";
    else if (e.is_regular_file())
      entries[rel] = readBytes(e.path().string());
    else
      entries[rel] = "<special>";
  }
  return entries;
}

// The bytes of a player file at level `niveau` with these results lines.
inline std::string playerFile(std::string_view niveau,
                              std::initializer_list<std::string_view> results = {}) {
  std::string s = "Ton niveau :\n" + std::string(niveau) + "\nTes résultats :\n";
  for (std::string_view r : results) s += std::string(r) + "\n";
  return s;
}

// The lines of LF-ended text.
inline std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', start)) {
    lines.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  return lines;
}

// The colour of a pixel of a label's drawing as 0xRRGGBB.
inline std::uint32_t pixelAt(Label& label, int x, int y) {
  cairo_surface_t* s = label.picture();
  if (s == nullptr) return 0xFFFFFFFFu;
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) +
                             static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
  std::uint32_t px;
  std::memcpy(&px, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof px);
  return px & 0xFFFFFFu;
}

struct Game : HeadlessProgram {
  using HeadlessProgram::HeadlessProgram;

  std::string path(const std::string& name) const { return dossier() + name; }
  std::string fileOf(const std::string& name) const { return readBytes(path(name)); }

  // A player file put in the data directory by hand (an older program, an edited file).
  void addPlayerFile(const std::string& name, std::string_view bytes) {
    writeBytes(path(name), bytes);
  }

  void registerPlayer(const std::string& name) {
    f.Edit2->setText(name);
    f.Button5->click();
  }
  void choose(const std::string& name) { f.ComboBox1->userSetText(name); }
  // A player at a level, chosen in the roster.
  void loadAt(const std::string& name, int niveau) {
    addPlayerFile(name, playerFile(std::to_string(niveau)));
    choose(name);
  }
  void play() { f.BitBtn1->click(); }
  void begin() { f.commence->click(); }
  // Loaded, "Jouer", "Commencer": a run in progress at that level.
  void startRun(const std::string& name, int niveau) {
    loadAt(name, niveau);
    play();
    begin();
  }

  // ---- The board
  void newBoard(int strips = 1) {
    f.Eunite->setText(std::to_string(strips));
    f.BitBtn6->click();
  }
  // A press of the mouse in the middle of piece i.
  void select(std::uint32_t i) {
    const Rect r = f.pieces[i].rect();
    ASSERT_NE(f.Dpanel, nullptr);
    f.Dpanel->mouseDown(MouseButton::Left, r.left + r.width / 2, r.top + r.height / 2);
  }
  void selectAll() { f.BitTout->click(); }
  void cut(int k) {
    Button* b = cutButton(f, k);
    ASSERT_TRUE(b) << "no button cuts in " << k;
    b->click();
  }
  // Every visible piece cut in stages until each is 1/n of a strip.
  void cutInto(int n) {
    // 0 (no exercise asked for) would be cut in 2 for ever.
    ASSERT_GT(n, 0) << "no exercise asks for pieces: is a run going on?";
    for (const CutSize& c : kCutSizes) {
      while (n % c.k == 0) {
        selectAll();
        cut(c.k);
        n /= c.k;
      }
    }
    ASSERT_EQ(n, 1) << "not a product of the cuts on offer";
  }
  void eraseSelection() { f.BitEffacer->click(); }
  void eraseCount(int n) {
    f.EdEfface1->setText(std::to_string(n));
    f.BitEffacer2->click();
  }
  void verify() { f.BitBtn5->click(); }

  // The current exercise answered on a new board, then "Vérifier".
  void answerCorrectly() {
    newBoard(1);
    if (f.st.activite == 1) {
      cutInto(f.st.ex.nbDemande);
    } else {
      cutInto(f.st.ex.denDemande);
      eraseCount(f.st.ex.denDemande - f.st.ex.numDemande);
    }
    verify();
  }
  // n correct answers, each followed by the pause that brings the next exercise.
  void scorePoints(int n) {
    for (int i = 0; i < n; ++i) {
      const std::size_t before = backend.messages.size();
      answerCorrectly();
      ASSERT_EQ(backend.messages.size(), before + 1);
      ASSERT_EQ(backend.messages.back(), "C'est bien !");
      clock.advance(500);
    }
  }
  // The level clock runs until it stops (its 100th tick ends the level).
  void runOut() {
    while (f.Timer2->Enabled()) ASSERT_TRUE(clock.advanceToNext());
  }
  // A run at that level with that many points, ended by the clock.
  void endRun(const std::string& name, int niveau, int points) {
    startRun(name, niveau);
    scorePoints(points);
    runOut();
  }
  // A handler as the event loop runs it: an error goes to the error box.
  void dispatch(const std::function<void()>& handler) { program.app.dispatch(handler); }

  bool eraseToolsShown() const {
    return f.BitEffacer->Visible() && f.ShSelec2->Visible() && f.BitEffacer2->Visible() &&
           f.EdEfface1->Visible() && f.Ldivid->Visible() && f.Ldiviz->Visible();
  }
  bool eraseToolsHidden() const {
    return !f.BitEffacer->Visible() && !f.ShSelec2->Visible() && !f.BitEffacer2->Visible() &&
           !f.EdEfface1->Visible() && !f.Ldivid->Visible() && !f.Ldiviz->Visible();
  }
};

inline constexpr TColor kGreen = 0xB2F8C5;  // Label1 with a new exercise
inline constexpr TColor kPink = 0xFFAEF9;   // Label1 while judging and after a wrong answer

}  // namespace frac::testing
