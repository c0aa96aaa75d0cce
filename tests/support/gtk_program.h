#pragma once
// The program in a real GTK+ 2 window, in this process, for tests that drive it with real input
// events and read its pixels back. Time is a virtual clock that the test advances (GLib still
// delivers the window system's events); the data directory is a fresh temporary one and today's
// date is fixed. Coordinates are the main window's own (its top-left corner is 0, 0; the client
// area starts below the menu bar).
//
// Presses go through the X server (sent to the toplevel at window coordinates, the pointer moved
// there first, as gdk_test_simulate_button does), so GDK finds the widget under the point as it
// does for a user. They carry the server's time: two presses in quick succession make GTK report
// a double click as well, as for a quick user.
//
// A modal message box runs a nested loop inside the handler that opened it; a watcher running
// in that loop hands each box, once it is on screen, to the handler set with onMessageBox (by
// default: recorded and answered with a real press on OK).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/program.h"
#include "components/gtk/gtk_backend.h"
#include "support/headless_program.h"

namespace frac::testing {

// The main of a real-window test program: skips (exit 77) without a display, else runs the
// GoogleTest cases.
int guiTestMain(int argc, char** argv);

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
Rgb rgbOf(TColor c);
std::ostream& operator<<(std::ostream& os, const Rgb& c);

struct Point {
  int x = 0, y = 0;
};

// The pixels of a window at one moment.
class Snapshot {
 public:
  explicit Snapshot(GdkPixbuf* adopted) : pb_(adopted) {}
  Snapshot(const Snapshot& o)
      : pb_(o.pb_ ? static_cast<GdkPixbuf*>(g_object_ref(o.pb_)) : nullptr) {}
  Snapshot& operator=(Snapshot o) {
    std::swap(pb_, o.pb_);
    return *this;
  }
  ~Snapshot();
  bool valid() const { return pb_ != nullptr; }
  int width() const;
  int height() const;
  // The colour at (x, y); black outside the picture (a failed check, never a crash).
  Rgb at(int x, int y) const;
  // Saves as PNG into the test output directory; returns the path written (empty on failure).
  std::string save(const std::string& name) const;

 private:
  GdkPixbuf* pb_;
};

// A message box while it is open.
struct MessageBox {
  GtkWidget* dialog = nullptr;
  std::string text;       // the message
  std::string secondary;  // the error box's second line of text, if any
  bool error = false;     // the error box (OK carries on, Annuler ends the program)
  bool answered = false;
};

class GtkProgram {
 public:
  // gtk_init must have succeeded. Starts the program and waits for its first drawn frame.
  // dossier: the players' folder; empty for a folder of the program's own.
  // stateDir: the program's state folder (its journal of results, the folders it knows); empty
  // for none. With one, results kept for later are tried again every 50 ms.
  // presence: the copy makes its presence known in the players' folder, as the installed
  // program does (off by default: most tests compare the folder's files).
  explicit GtkProgram(std::uint64_t seed = 1, Date date = {5, 3, 2011}, std::string dossier = {},
                      std::string stateDir = {}, bool presence = false);
  ~GtkProgram();
  GtkProgram(const GtkProgram&) = delete;
  GtkProgram& operator=(const GtkProgram&) = delete;

  TempDir dir;
  VirtualClock clock;
  FixedDate today;

 private:
  // Held so that the destructor can end the program and close its windows while the clock
  // and the data directory still exist.
  std::optional<GtkBackend> backendStore_;
  std::optional<Program> programStore_;

 public:
  GtkBackend& backend;
  Program& program;
  TForm1& f;
  std::string dossier() const { return f.environment().dossier; }

  // The main window's toplevel widget.
  GtkWidget* window() const;
  // Where the client area (the form's own surface) starts in the window.
  Point clientOrigin() const;
  // A point given in a control's coordinates, in window coordinates, from the component tree.
  Point toWindow(const Control& c, int x = 0, int y = 0) const;
  // The real widget of a windowed control: its place in the window and its size, from GTK.
  Rect widgetRect(const Control& c) const;
  // The widget is realised, mapped and drawn on screen (itself and its parents).
  bool widgetShowing(const Control& c) const;

  // Lets the window catch up: pending updates drawn, the X server synced, events handled.
  void settle(int rounds = 3);
  // Pumps the loop until done() or the deadline; returns done().
  bool waitFor(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(5));

  // A press and release of a mouse button at window coordinates, then settle().
  void press(int x, int y, int button = 1);
  void press(Point p, int button = 1) { press(p.x, p.y, button); }
  // A press at a point of a control (its own coordinates), or at its centre.
  void pressOn(const Control& c, int x, int y, int button = 1);
  void click(const Control& c, int button = 1);
  // A press and release at the centre of any widget on screen, sent to its own toplevel (a
  // popup such as a combo box's drop-down list), then settle().
  void pressWidget(GtkWidget* w, int button = 1);
  // The X server's clock (milliseconds), which stamps the presses.
  std::uint32_t serverTime() const;
  // Real presses along the menu: the bar's entry, then each submenu's entry, by caption
  // ({"Information", "A propos ..."}). False when an entry is missing or a submenu never opens
  // (its entry greyed); the menu is then closed.
  bool chooseMenu(const std::vector<std::string>& path);
  // The menu entry the backend built at that path of captions, found without opening a menu
  // (null when an entry is missing): for a command that must run at a chosen instant in two
  // windows at once, which one pointer cannot press.
  GtkWidget* menuItem(const std::vector<std::string>& path) const;
  // Keys to the window's focused widget: a key by its keysym, or text typed character by
  // character (characters the keymap lacks are put as key events with their unicode keysym).
  void key(guint keyval, GdkModifierType mods = static_cast<GdkModifierType>(0));
  void typeText(std::string_view utf8);

  // Pixels of the main window (after settle()).
  Snapshot snapshot();
  // Pixels of any toplevel, e.g. an open message box.
  Snapshot snapshot(GtkWidget* toplevel);
  Rgb pixel(int x, int y);
  std::string savePng(const std::string& name);

  // What to do with each message box once it is on screen (null: the default, OK). The handler
  // runs inside the box's nested loop: it may read the box, advance the clock (timers tick as in
  // the real loop), take a snapshot, then answer. A box left unanswered is closed with OK.
  void onMessageBox(std::function<void(MessageBox&)> handler);
  // A real press on the box's button of that response (GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL
  // for the error box's "Annuler"); pressOk for OK. The box's loop handles the press once the
  // handler has returned.
  void pressButton(MessageBox& box, int response);
  void pressOk(MessageBox& box) { pressButton(box, GTK_RESPONSE_OK); }
  // Closes the box with a response, as its buttons do (GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL).
  void respond(MessageBox& box, int response);
  // Every message box seen, in order.
  std::vector<MessageBox> messages;

 private:
  static gboolean watchDialogs(gpointer self);
  void pressButtonOf(GtkWidget* toplevel, GtkWidget* widget, int button);
  bool firstFrame_ = false;
  GSource* watcher_ = nullptr;
  std::function<void(MessageBox&)> onBox_;
};

}  // namespace frac::testing
