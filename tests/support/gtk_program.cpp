/*
 * Runs the real program inside GTK for tests and drives it the way a user would. GtkProgram builds
 * the backend and the program, attaches a 10 ms dialog watcher, and waits until the main window is
 * mapped, focused and drawn. Tests then send X button events stamped with the server's time, key
 * events and menu walks. settle and waitFor pump the main loop between steps so that each effect
 * is visible before the next check. Snapshot holds a pixbuf read back from a window for pixel
 * checks and PNG files. Each message box is caught by watchDialogs, recorded in messages, and
 * passed to the onMessageBox handler; if the handler leaves it unanswered, it gets OK.
 */
#include "support/gtk_program.h"

#include <X11/Xlib.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <stdexcept>

namespace frac::testing {

int guiTestMain(int argc, char** argv) {
  // Without a display, no GTK test can run. 77 is the exit status that Automake-style harnesses
  // count as skipped, not failed.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: real-window tests skipped\n");
    return 77;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

Rgb rgbOf(TColor c) {
  return {redOf(c), greenOf(c), blueOf(c)};
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "R" << c.r << " G" << c.g << " B" << c.b;
}

// ---- Snapshot

Snapshot::~Snapshot() {
  // The snapshot owns one reference to its pixbuf and drops it here.
  if (pb_) g_object_unref(pb_);
}

int Snapshot::width() const {
  return pb_ ? gdk_pixbuf_get_width(pb_) : 0;
}
int Snapshot::height() const {
  return pb_ ? gdk_pixbuf_get_height(pb_) : 0;
}

Rgb Snapshot::at(int x, int y) const {
  // An empty snapshot or a point outside it gives a default Rgb rather than reading out of bounds.
  if (!pb_ || x < 0 || y < 0 || x >= width() || y >= height()) return {};
  // Rows may be padded, so the offset uses the rowstride. For example, with rowstride 300 and 3
  // channels, (2, 1) starts at byte 300 + 6 = 306. Only the first three channels are read, so any
  // alpha is ignored.
  const guchar* p = gdk_pixbuf_get_pixels(pb_) + y * gdk_pixbuf_get_rowstride(pb_) +
                    x * gdk_pixbuf_get_n_channels(pb_);
  return {p[0], p[1], p[2]};
}

std::string Snapshot::save(const std::string& name) const {
  if (!pb_) return {};
  const std::string dir = FRAC_TEST_OUTPUT;
  // The result of creating the directory is not checked; a failure shows up as the save failing
  // below.
  g_mkdir_with_parents(dir.c_str(), 0755);
  std::string path = dir + "/" + name;
  // ".png" is added unless the path already ends in it: "board" becomes ".../board.png", and
  // "x.png" stays as it is. The size check keeps compare from being given a start past the end of
  // the string.
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0) path += ".png";
  GError* err = nullptr;
  if (!gdk_pixbuf_save(pb_, path.c_str(), "png", &err, nullptr)) {
    // A save that fails records a non-fatal test failure and returns an empty path, so the test
    // goes on.
    ADD_FAILURE() << "cannot save " << path << ": " << (err ? err->message : "?");
    if (err) g_error_free(err);
    return {};
  }
  return path;
}

// ---- Presses through the X server

namespace {

// A button press or release sent to a window at its coordinates, the pointer moved there first,
// as gdk_test_simulate_button does, but stamped with the server's time: GTK's menus ignore a
// release that does not come well after the menu opened, which time 0 never does.
bool sendButton(GdkWindow* window, int x, int y, int button, bool press) {
  // A hidden or unmapped window gets no event, and the press reports false, which the callers'
  // EXPECTs turn into failures.
  if (!window || !gdk_window_is_viewable(window)) return false;
  Display* dpy = GDK_WINDOW_XDISPLAY(window);
  XButtonEvent xev{};
  xev.type = press ? ButtonPress : ButtonRelease;
  xev.display = dpy;
  xev.window = GDK_WINDOW_XID(window);
  xev.root = GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_drawable_get_screen(window)));
  xev.time = gdk_x11_get_server_time(window);
  xev.x = x;
  xev.y = y;
  // A press carries no button state. A release carries the mask of the button being let go: button
  // 3 gives Button1Mask << 2, which is Button3Mask.
  xev.state = press ? 0 : (Button1Mask << (button - 1));
  xev.button = static_cast<unsigned>(button);
  // X errors, such as a window that vanished, are trapped and counted instead of ending the
  // process. The XSync below makes them arrive before the trap is popped.
  gdk_error_trap_push();
  // This finds the root coordinates and the child window under the point. When there is no child,
  // the event names the window itself.
  xev.same_screen = XTranslateCoordinates(dpy, xev.window, xev.root, x, y, &xev.x_root, &xev.y_root,
                                          &xev.subwindow);
  if (!xev.subwindow) xev.subwindow = xev.window;
  bool ok = xev.same_screen;
  // The pointer is moved to the point the event claims, so widgets that check where the pointer is
  // agree with the event.
  ok &= XWarpPointer(dpy, None, xev.root, 0, 0, 0, 0, xev.x_root, xev.y_root) != 0;
  ok &= XSendEvent(dpy, xev.window, True, press ? ButtonPressMask : ButtonReleaseMask,
                   reinterpret_cast<XEvent*>(&xev)) != 0;
  XSync(dpy, False);
  ok &= gdk_error_trap_pop() == 0;
  return ok;
}

}  // namespace

// ---- GtkProgram

namespace {

Environment environmentOf(std::string dossier, const DateSource* today, std::string stateDir,
                          bool presence) {
  Environment e{std::move(dossier), today, "the Fractions project", "fractions@localhost"};
  e.presence = presence;
  // With no state directory, the Environment keeps its own stateDir and retry delay.
  if (!stateDir.empty()) {
    e.stateDir = std::move(stateDir);
    // Results kept for later are tried again at once: tests wait for them in real time.
    e.folderRetryMs = 50;
  }
  return e;
}

}  // namespace

// The backend and the program are built in their stores, so the references to them stay valid
// until the destructor resets the stores. With no dossier given, the program uses Eleves/KOBA1
// under the test's own directory.
GtkProgram::GtkProgram(std::uint64_t seed, Date date, std::string dossier, std::string stateDir,
                       bool presence)
    : today(date),
      backend(backendStore_.emplace()),
      program(programStore_.emplace(
          backend, clock,
          environmentOf(dossier.empty() ? dir.path() + "/Eleves/KOBA1/" : std::move(dossier),
                        &today, std::move(stateDir), presence))),
      f(*program.form1) {
  // The watcher is in place before anything can open a box.
  watcher_ = g_timeout_source_new(10);
  // A box opened from inside a box's handler (a timer ticking while it is open) runs its own
  // nested loop, in which the watcher must run again.
  g_source_set_can_recurse(watcher_, TRUE);
  g_source_set_callback(watcher_, &GtkProgram::watchDialogs, this, nullptr);
  g_source_attach(watcher_, nullptr);

  // This is set before start so that the first frame cannot be drawn before anyone listens for it.
  backend.onFirstFrame = [this] { firstFrame_ = true; };
  program.start();
  // The seed is applied after start.
  program.app.seed(seed);
  GtkWidget* w = window();
  if (!w) throw std::runtime_error("the main window was not shown");
  // No window manager gives the focus: take it, so that fields get focus-in and focus-out.
  if (!waitFor([&] { return gtk_widget_get_mapped(w) != 0; }))
    throw std::runtime_error("the main window was never mapped");
  gdk_window_focus(w->window, GDK_CURRENT_TIME);
  if (!waitFor([this] { return firstFrame_; }))
    throw std::runtime_error("the main window was never drawn");
  // Events queued by the first draw and the focus change are handled before the test begins.
  settle();
}

GtkProgram::~GtkProgram() {
  // The watcher goes first, so it never runs against a program that is being torn down. The
  // program is then destroyed before the backend it was built on.
  if (watcher_) {
    g_source_destroy(watcher_);
    g_source_unref(watcher_);
  }
  programStore_.reset();
  backendStore_.reset();
  // Let the server unmap the windows before the next test maps its own.
  settle(1);
}

GtkWidget* GtkProgram::window() const {
  return backend.windowOf(f);
}

// Gives the offset of the form's client widget inside the toplevel window, or (0, 0) when either
// widget is missing.
Point GtkProgram::clientOrigin() const {
  GtkWidget* client = backend.widgetOf(f);
  gint x = 0, y = 0;
  if (client && window()) gtk_widget_translate_coordinates(client, window(), 0, 0, &x, &y);
  return {x, y};
}

// Adds the Left and Top of the control and of each parent up to, but not including, the form. For
// example, a button at (10, 20) in a panel at (100, 50), with client origin (0, 25), maps (5, 5)
// to (115, 100).
Point GtkProgram::toWindow(const Control& c, int x, int y) const {
  Point p = clientOrigin();
  p.x += x;
  p.y += y;
  for (const Control* k = &c; k && k != &f; k = k->Parent()) {
    p.x += k->Left();
    p.y += k->Top();
  }
  return p;
}

Rect GtkProgram::widgetRect(const Control& c) const {
  GtkWidget* w = backend.widgetOf(c);
  if (!w || !window()) return {};
  gint x = 0, y = 0;
  // An unrealized widget cannot be translated and gives an empty Rect.
  if (!gtk_widget_translate_coordinates(w, window(), 0, 0, &x, &y)) return {};
  return {x, y, w->allocation.width, w->allocation.height};
}

bool GtkProgram::widgetShowing(const Control& c) const {
  GtkWidget* w = backend.widgetOf(c);
  if (!w || !gtk_widget_is_drawable(w)) return false;
  return w->window && gdk_window_is_viewable(w->window);
}

// Each round flushes pending redraws, syncs with the server so that its replies and events are
// queued, then handles every pending event without blocking. Later rounds catch events raised
// while handling earlier ones.
void GtkProgram::settle(int rounds) {
  GdkDisplay* display = gdk_display_get_default();
  for (int i = 0; i < rounds; ++i) {
    gdk_window_process_all_updates();
    gdk_display_sync(display);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }
}

bool GtkProgram::waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  // The deadline is in microseconds: milliseconds × 1000.
  const gint64 end = g_get_monotonic_time() + deadline.count() * 1000;
  // A short timeout wakes the blocking iteration when nothing else happens.
  guint tick = g_timeout_add(
      5, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  // A condition that already holds returns true without running the loop.
  bool ok = done();
  while (!ok && g_get_monotonic_time() < end) {
    gdk_window_process_all_updates();
    gdk_flush();
    // This iteration blocks until some source fires; the 5 ms tick bounds the wait, so the
    // deadline is checked at least that often.
    g_main_context_iteration(nullptr, TRUE);
    ok = done();
  }
  g_source_remove(tick);
  return ok;
}

void GtkProgram::press(int x, int y, int button) {
  GtkWidget* w = window();
  // ASSERT_TRUE returns from this function on failure, so no event is sent.
  ASSERT_TRUE(w && w->window);
  settle(1);
  EXPECT_TRUE(sendButton(w->window, x, y, button, true)) << "press at " << x << ", " << y;
  EXPECT_TRUE(sendButton(w->window, x, y, button, false));
  settle();
}

void GtkProgram::pressOn(const Control& c, int x, int y, int button) {
  press(toWindow(c, x, y), button);
}

void GtkProgram::click(const Control& c, int button) {
  // Presses the centre of the control: for a width of 75 and a height of 25, that is (37, 12).
  pressOn(c, c.Width() / 2, c.Height() / 2, button);
}

void GtkProgram::pressWidget(GtkWidget* w, int button) {
  ASSERT_TRUE(w && gtk_widget_get_mapped(w));
  GtkWidget* top = gtk_widget_get_toplevel(w);
  ASSERT_TRUE(top && top->window);
  settle(1);
  pressButtonOf(top, w, button);
  settle();
}

std::uint32_t GtkProgram::serverTime() const {
  GtkWidget* w = window();
  // Without a realized main window, this gives 0.
  return w && w->window ? gdk_x11_get_server_time(w->window) : 0;
}

namespace {

// Searches depth first and returns the first menu bar found.
GtkWidget* findMenuBar(GtkWidget* w) {
  if (GTK_IS_MENU_BAR(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* found = nullptr;
  for (GList* l = children; l && !found; l = l->next)
    found = findMenuBar(static_cast<GtkWidget*>(l->data));
  g_list_free(children);
  return found;
}

// Only items whose child is a label with exactly this text match, and the first match wins. Items
// without a child, such as separators, are passed over.
GtkWidget* menuEntry(GtkWidget* shell, const std::string& caption) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  GtkWidget* found = nullptr;
  for (GList* l = children; l && !found; l = l->next) {
    auto* item = static_cast<GtkWidget*>(l->data);
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (label && GTK_IS_LABEL(label) && caption == gtk_label_get_text(GTK_LABEL(label)))
      found = item;
  }
  g_list_free(children);
  return found;
}

}  // namespace

bool GtkProgram::chooseMenu(const std::vector<std::string>& path) {
  GtkWidget* shell = window() ? findMenuBar(window()) : nullptr;
  for (std::size_t i = 0; shell && i < path.size(); ++i) {
    GtkWidget* item = menuEntry(shell, path[i]);
    if (!item || !gtk_widget_get_mapped(item)) break;
    GtkWidget* top = gtk_widget_get_toplevel(item);
    // Entries of an open submenu are pressed inside the popup window that holds that submenu.
    if (GTK_IS_MENU(shell)) top = gtk_widget_get_toplevel(shell);
    pressButtonOf(top, item, 1);
    settle();
    // Pressing the last entry counts as success whether or not it did anything.
    if (i + 1 == path.size()) return true;
    GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
    // A greyed entry is pressed like any other; its submenu never opens.
    if (!sub ||
        !waitFor([sub] { return gtk_widget_get_mapped(sub) != 0; }, std::chrono::seconds(1)))
      break;
    shell = sub;
  }
  // Close whatever opened on the way.
  if (GtkWidget* bar = window() ? findMenuBar(window()) : nullptr)
    gtk_menu_shell_cancel(GTK_MENU_SHELL(bar));
  settle();
  return false;
}

// Walks the same path without pressing anything. It gives null if a caption is missing or an entry
// before the last has no submenu.
GtkWidget* GtkProgram::menuItem(const std::vector<std::string>& path) const {
  GtkWidget* shell = window() ? findMenuBar(window()) : nullptr;
  GtkWidget* item = nullptr;
  for (const std::string& caption : path) {
    if (!shell || !(item = menuEntry(shell, caption))) return nullptr;
    shell = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
  }
  return item;
}

void GtkProgram::key(guint keyval, GdkModifierType mods) {
  GtkWidget* w = window();
  ASSERT_TRUE(w && w->window);
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  bool onKeymap = gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n);
  int level = -1;
  // Only group 0 is used, at level 0 (plain) or level 1 (shifted), and the lowest level is
  // preferred. For example, "A" is found at level 1, so Shift is added. A key reachable only at a
  // higher level takes the synthetic path below.
  for (gint i = 0; onKeymap && i < n; ++i)
    if (keys[i].group == 0 && keys[i].level <= 1 && (level < 0 || keys[i].level < level))
      level = keys[i].level;
  g_free(keys);
  if (level >= 0) {
    // A key the keyboard has: through the X server. gdk_test_simulate_key takes the first
    // keycode; the shift level is ours to add.
    if (level == 1) mods = static_cast<GdkModifierType>(mods | GDK_SHIFT_MASK);
    EXPECT_TRUE(gdk_test_simulate_key(w->window, -1, -1, keyval, mods, GDK_KEY_PRESS));
    EXPECT_TRUE(gdk_test_simulate_key(w->window, -1, -1, keyval, mods, GDK_KEY_RELEASE));
  } else {
    // A key the keymap lacks ("é" on a US keyboard): a key event with its keysym, put on the
    // window's queue as the input method would deliver it.
    gunichar ch = gdk_keyval_to_unicode(keyval);
    // g_unichar_to_utf8 writes at most 6 bytes, and the zeroed array keeps the result terminated.
    // A keyval with no character gives an empty string of length 0.
    char utf8[8] = {};
    if (ch) g_unichar_to_utf8(ch, utf8);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
      GdkEvent* ev = gdk_event_new(type);
      // The event takes its own reference on the window, which gdk_event_free releases.
      // gdk_event_put queues a copy, so freeing the original here is fine.
      ev->key.window = static_cast<GdkWindow*>(g_object_ref(w->window));
      ev->key.send_event = TRUE;
      ev->key.time = GDK_CURRENT_TIME;
      ev->key.state = mods;
      ev->key.keyval = keyval;
      ev->key.string = g_strdup(utf8);
      ev->key.length = static_cast<gint>(std::char_traits<char>::length(utf8));
      ev->key.hardware_keycode = 0;
      gdk_event_put(ev);
      gdk_event_free(ev);
    }
  }
  settle();
}

void GtkProgram::typeText(std::string_view utf8) {
  std::string s(utf8);
  // Invalid UTF-8 ends the test before any key is sent.
  ASSERT_TRUE(g_utf8_validate(s.c_str(), static_cast<gssize>(s.size()), nullptr));
  for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p)) {
    gunichar ch = g_utf8_get_char(p);
    // Each character is one key() call with its own settle, and "\n" becomes Return.
    guint keyval = ch == '\n' ? GDK_KEY_Return : gdk_unicode_to_keyval(ch);
    key(keyval);
  }
}

Snapshot GtkProgram::snapshot() {
  return snapshot(window());
}

Snapshot GtkProgram::snapshot(GtkWidget* toplevel) {
  settle();
  // An empty Snapshot has width 0, and any pixel read from it is the default Rgb.
  if (!toplevel || !toplevel->window) return Snapshot(nullptr);
  gint w = 0, h = 0;
  gdk_drawable_get_size(toplevel->window, &w, &h);
  return Snapshot(
      gdk_pixbuf_get_from_drawable(nullptr, toplevel->window, nullptr, 0, 0, 0, 0, w, h));
}

Rgb GtkProgram::pixel(int x, int y) {
  settle();
  GtkWidget* w = window();
  if (!w || !w->window) return {};
  // Only one pixel is read back from the server, at window coordinates.
  return Snapshot(gdk_pixbuf_get_from_drawable(nullptr, w->window, nullptr, x, y, 0, 0, 1, 1))
      .at(0, 0);
}

std::string GtkProgram::savePng(const std::string& name) {
  return snapshot().save(name);
}

// ---- Message boxes

void GtkProgram::onMessageBox(std::function<void(MessageBox&)> handler) {
  onBox_ = std::move(handler);
}

void GtkProgram::pressButtonOf(GtkWidget* toplevel, GtkWidget* widget, int button) {
  gint x = 0, y = 0;
  // The press lands on the centre of the widget, in the toplevel's coordinates.
  gtk_widget_translate_coordinates(widget, toplevel, widget->allocation.width / 2,
                                   widget->allocation.height / 2, &x, &y);
  EXPECT_TRUE(sendButton(toplevel->window, x, y, button, true));
  EXPECT_TRUE(sendButton(toplevel->window, x, y, button, false));
}

void GtkProgram::pressButton(MessageBox& box, int response) {
  GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(box.dialog), response);
  // A box without that button still gets the response, so it closes and the test does not wait on
  // it forever.
  if (!b) {
    ADD_FAILURE() << "the box \"" << box.text << "\" has no button for response " << response;
    respond(box, response);
    return;
  }
  pressButtonOf(box.dialog, b, 1);
  box.answered = true;
}

void GtkProgram::respond(MessageBox& box, int response) {
  gtk_dialog_response(GTK_DIALOG(box.dialog), response);
  box.answered = true;
}

gboolean GtkProgram::watchDialogs(gpointer data) {
  auto* self = static_cast<GtkProgram*>(data);
  // The backend may already be gone while the GtkProgram is being destroyed. Returning TRUE keeps
  // the source alive on every path.
  if (!self->backendStore_) return TRUE;
  const auto& open = self->backend.openDialogs();
  if (open.empty()) return TRUE;
  // Each tick handles only the most recently opened box.
  GtkWidget* d = open.back();
  if (g_object_get_data(G_OBJECT(d), "frac-test-seen")) return TRUE;
  // Wait until the box and its buttons are on screen, where a press can reach them.
  GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  if (!gtk_widget_get_mapped(d) || !d->window || !gdk_window_is_viewable(d->window) ||
      (ok && !gtk_widget_get_mapped(ok)))
    return TRUE;
  // The box is marked before its handler runs, so ticks in a nested loop inside the handler skip
  // it.
  g_object_set_data(G_OBJECT(d), "frac-test-seen", GINT_TO_POINTER(1));
  gdk_display_sync(gdk_display_get_default());

  MessageBox box;
  box.dialog = d;
  gchar* text = nullptr;
  gchar* secondary = nullptr;
  GtkMessageType type = GTK_MESSAGE_INFO;
  g_object_get(d, "text", &text, "secondary-text", &secondary, "message-type", &type, nullptr);
  box.text = text ? text : "";
  box.secondary = secondary ? secondary : "";
  box.error = type == GTK_MESSAGE_ERROR;
  g_free(text);
  g_free(secondary);

  // Recorded before the handler runs, so that boxes opened from inside it come after it.
  const std::size_t index = self->messages.size();
  self->messages.push_back(box);
  if (self->onBox_) self->onBox_(box);
  // A box the handler left unanswered is answered with OK, so no box stays open.
  if (!box.answered) self->pressOk(box);
  // The index is used rather than a reference, because boxes recorded from nested loops may grow
  // the vector and move its elements. The dialog pointer is cleared because the widget may be gone
  // once answered.
  self->messages[index].answered = true;
  self->messages[index].dialog = nullptr;  // gone once answered
  return TRUE;
}

}  // namespace frac::testing
