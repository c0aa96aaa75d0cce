// The form's toplevel window: its menu bar, its keys, showing it, and the controls that wait
// for their widgets until the first frame is drawn.
#include <gdk/gdkkeysyms.h>

#include "components/gtk/gtk_peer.h"
#include "components/text.h"

namespace frac {

namespace {

// ---- menu

void showChecked(GtkWidget* w, const MenuItem& m);

void onMenuActivate(GtkMenuItem* item, gpointer data) {
  auto* m = static_cast<MenuItem*>(data);
  m->click();
  showChecked(GTK_WIDGET(item), *m);
}

// The entry's state follows the component: GTK's own toggle on a press is put back to it (the
// handler decides), without the change being taken for a press.
void showChecked(GtkWidget* w, const MenuItem& m) {
  if (!GTK_IS_CHECK_MENU_ITEM(w)) return;
  g_signal_handlers_block_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                  const_cast<MenuItem*>(&m));
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), m.Checked());
  g_signal_handlers_unblock_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                    const_cast<MenuItem*>(&m));
}

GtkWidget* buildMenuItem(MenuItem& m, GtkAccelGroup* keys) {
  GtkWidget* w = m.Checkable() ? gtk_check_menu_item_new_with_label(m.Caption().c_str())
                               : gtk_menu_item_new_with_label(m.Caption().c_str());
  gtk_widget_set_sensitive(w, m.Enabled());
  m.peerChanged = [w, &m] {
    gtk_widget_set_sensitive(w, m.Enabled());
    showChecked(w, m);
  };
  // The key is shown beside the caption; the window's own key handler acts on it first.
  if (const guint key = m.Shortcut().empty() ? 0 : gdk_keyval_from_name(m.Shortcut().c_str());
      key != 0 && key != GDK_KEY_VoidSymbol)
    gtk_widget_add_accelerator(w, "activate", keys, key, static_cast<GdkModifierType>(0),
                               GTK_ACCEL_VISIBLE);
  if (!m.Items().empty()) {
    GtkWidget* sub = gtk_menu_new();
    for (MenuItem* child : m.Items())
      gtk_menu_shell_append(GTK_MENU_SHELL(sub), buildMenuItem(*child, keys));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), sub);
  }
  g_signal_connect(w, "activate", G_CALLBACK(onMenuActivate), &m);
  showChecked(w, m);
  return w;
}

gboolean onWindowDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Form*>(data)->close();
  return TRUE;  // the program ends through Terminate, not by destroying the window here
}

gboolean onWindowKey(GtkWidget* w, GdkEventKey* ev, gpointer data) {
  if (const gchar* name = gdk_keyval_name(ev->keyval);
      name && !(ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) &&
      static_cast<Form*>(data)->keyDown(name))
    return TRUE;
  if (ev->keyval != GDK_KEY_Return && ev->keyval != GDK_KEY_KP_Enter) return FALSE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(w));
  // A button and a drawn surface with the focus use Return themselves.
  if (focus && (GTK_IS_BUTTON(focus) || GTK_IS_FIXED(focus))) return FALSE;
  static_cast<Form*>(data)->pressReturn();
  return TRUE;
}

gboolean onFirstExpose(GtkWidget*, GdkEventExpose*, gpointer data) {
  // Reported once the loop is idle again, after this frame has been drawn.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer d) -> gboolean {
        static_cast<GtkBackend*>(d)->firstFrameDrawn();
        return FALSE;
      },
      data, nullptr);
  return FALSE;
}

void onClientAllocate(GtkWidget*, GtkAllocation* a, gpointer data) {
  static_cast<Form*>(data)->userResized(a->width, a->height);
}

// Nothing of the control shows when the form first appears: it is hidden, or a visible panel
// covers its whole box and stays above it once it is built after the first frame (built then,
// its windows go beneath every sibling built now, and it is drawn after them).
// - Any other control needs the panel later in the form's order (so above it), and no sibling
//   before it that is built now and has a window overlapping it.
// - A button lies beneath a covering panel whatever their order; no sibling after it that is
//   drawn on the parent too (which it would then be drawn over) may overlap it.
bool unseenAtStart(const Form& f, std::size_t index, const std::vector<bool>& later) {
  const std::vector<Control*>& cs = f.Controls();
  const Control& c = *cs[index];
  // A label is not measured for this: its box as laid out stands for it.
  const Rect box = c.boundsAsSet();
  const bool button = dynamic_cast<const Button*>(&c) != nullptr;
  for (std::size_t j = 0; j < cs.size(); ++j) {
    if (j == index || intersect(cs[j]->boundsAsSet(), box).empty()) continue;
    if (button ? j > index && drawnOnParent(*cs[j]) : j < index && !later[j] && cs[j]->windowed())
      return false;
  }
  if (!c.Visible()) return true;
  for (std::size_t j = button ? 0 : index + 1; j < cs.size(); ++j)
    if (j != index && coveredBy(*cs[j], box)) return true;
  return false;
}

// The windows a widget made directly on its parent's window: its own, or those of its
// descendants when it has none.
void siblingWindows(GtkWidget* w, GdkWindow* parent, std::vector<GdkWindow*>& out) {
  for (GList* l = gdk_window_peek_children(parent); l; l = l->next) {
    auto* win = static_cast<GdkWindow*>(l->data);
    gpointer owner = nullptr;
    gdk_window_get_user_data(win, &owner);
    for (auto* o = static_cast<GtkWidget*>(owner); o; o = gtk_widget_get_parent(o))
      if (o == w) {
        out.push_back(win);
        break;
      }
  }
}

// A widget tells assistive technology of its changes (a label's new text) only once its
// accessible object exists; those made at start-up have theirs from the reader's first look at
// the window. Widgets built later make theirs at once, so that their first change is heard.
void makeAccessibles(GtkWidget* w) {
  gtk_widget_get_accessible(w);
  if (GTK_IS_CONTAINER(w))
    gtk_container_forall(
        GTK_CONTAINER(w), [](GtkWidget* child, gpointer) { makeAccessibles(child); }, nullptr);
}

}  // namespace

void GtkBackend::showForm(Form& f) {
  if (GtkWidget* existing = windowOf(f)) {
    gtk_window_present(GTK_WINDOW(existing));
    return;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  windows_[&f] = window;
  gtk_window_set_decorated(GTK_WINDOW(window), !f.borderless);
  gtk_window_set_resizable(GTK_WINDOW(window), f.resizable);
  if (f.centred) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "delete-event", G_CALLBACK(onWindowDelete), &f);
  g_signal_connect(window, "key-press-event", G_CALLBACK(onWindowKey), &f);

  GtkWidget* vbox = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), vbox);
  int menuHeight = 0;
  if (!f.menu.empty()) {
    GtkWidget* bar = gtk_menu_bar_new();
    GtkAccelGroup* keys = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), keys);
    g_object_unref(keys);  // the window holds it
    for (MenuItem* m : f.menu) gtk_menu_shell_append(GTK_MENU_SHELL(bar), buildMenuItem(*m, keys));
    menuHeight = 25;
    gtk_widget_set_size_request(bar, -1, menuHeight);
    gtk_box_pack_start(GTK_BOX(vbox), bar, FALSE, FALSE, 0);
  }
  GtkWidget* client = gtk_fixed_new();
  auto peer = makeFormPeer(*this, f, client, window);
  gtk_box_pack_start(GTK_BOX(vbox), client, TRUE, TRUE, 0);
  if (f.resizable) {
    // The client area's request is the smallest size (a fixed container would otherwise ask
    // for the extent of its children, and the window could grow but never shrink again).
    gtk_widget_set_size_request(client, f.minimumSize.width, f.minimumSize.height);
    gtk_window_set_default_size(GTK_WINDOW(window), f.Width(), f.Height());
    g_signal_connect(client, "size-allocate", G_CALLBACK(onClientAllocate), &f);
  } else {
    gtk_widget_set_size_request(client, f.Width(), f.Height() - menuHeight);
  }
  GtkPeer* raw = peer.get();
  f.attachPeer(std::move(peer));
  raw->changed(Change::Color);
  raw->changed(Change::Text);
  raw->changed(Change::Accessible);
  gtk_widget_set_sensitive(window, !f.disabledWindow);
  showingForm_ = true;
  // The first form's controls that nothing shows yet wait: see buildHidden.
  const bool first = hiddenForm_ == nullptr;
  std::vector<bool> later(f.Controls().size(), false);
  for (std::size_t i = 0; i < f.Controls().size(); ++i) {
    Control* child = f.Controls()[i];
    if (first && unseenAtStart(f, i, later)) {
      later[i] = true;
      hidden_.push_back(child);
    } else {
      buildTree(*child, client);
    }
  }
  if (first) hiddenForm_ = &f;
  finishForm(f);
  if (!f.centred) gtk_window_move(GTK_WINDOW(window), f.Left(), f.Top());
  g_signal_connect(client, "expose-event", G_CALLBACK(onFirstExpose), this);
  // Show the tree, then hide what is hidden (show_all would show it all).
  gtk_widget_show(vbox);
  gtk_widget_show_all(vbox);
  for (Component* comp : f.components())
    if (auto* ctl = dynamic_cast<Control*>(comp); ctl && ctl->peer())
      ctl->peer()->changed(Change::Visible);
  showingForm_ = false;
  gtk_widget_show(window);
}

void GtkBackend::hideForm(Form& f) {
  if (GtkWidget* w = windowOf(f)) gtk_widget_hide(w);
}

void GtkBackend::formChanged(Form& f) {
  GtkWidget* w = windowOf(f);
  if (!w) return;
  gtk_window_move(GTK_WINDOW(w), f.Left(), f.Top());
}

void GtkBackend::firstFrameDrawn() {
  if (firstFrame_) return;
  firstFrame_ = true;
  if (onFirstFrame) onFirstFrame();
  if (!hidden_.empty() && !hiddenIdle_)
    hiddenIdle_ = g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer d) -> gboolean {
          auto* self = static_cast<GtkBackend*>(d);
          self->hiddenIdle_ = 0;
          self->buildHidden();
          return FALSE;
        },
        this, nullptr);
}

void GtkBackend::formGone(const Form& f) {
  if (&f != hiddenForm_) return;
  hidden_.clear();
  hiddenForm_ = nullptr;
  if (hiddenIdle_) g_source_remove(hiddenIdle_);
  hiddenIdle_ = 0;
}

void GtkBackend::buildHidden() {
  if (hidden_.empty() || showingForm_) return;
  std::vector<Control*> controls;
  controls.swap(hidden_);
  Form& f = *hiddenForm_;
  GtkWidget* client = widgetOf(f);
  for (Control* c : controls) {
    buildTree(*c, client);
    GtkWidget* w = widgetOf(*c);
    if (!w) continue;
    gtk_widget_show_all(w);
    makeAccessibles(w);
    for (Component* comp : f.components())
      if (auto* ctl = dynamic_cast<Control*>(comp); ctl && ctl->peer())
        for (Control* p = ctl; p; p = p->Parent())
          if (p == c) {
            ctl->peer()->changed(Change::Visible);
            break;
          }
  }
  // Beneath every sibling built before them, in the form's order among themselves.
  if (client->window)
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
      if (GtkWidget* w = widgetOf(**it)) {
        std::vector<GdkWindow*> windows;
        siblingWindows(w, client->window, windows);
        for (auto win = windows.rbegin(); win != windows.rend(); ++win) gdk_window_lower(*win);
      }
  finishForm(f);
  // Labels made after the window was shown do not follow its mnemonic underlines until the
  // window next sets them: set them again, both ways, so that the new labels take them.
  if (GtkWidget* window = windowOf(f)) {
    gboolean shown = FALSE;
    g_object_get(window, "mnemonics-visible", &shown, nullptr);
    g_object_set(window, "mnemonics-visible", !shown, nullptr);
    g_object_set(window, "mnemonics-visible", shown, nullptr);
  }
}

void GtkBackend::finishForm(Form& f) {
  updateFocusChain(f);
  GtkWidget* window = windowOf(f);
  for (Component* comp : f.components())
    if (auto* b = dynamic_cast<Button*>(comp); b && b->isDefault) {
      auto it = widgets_.find(b);
      if (it != widgets_.end()) {
        gtk_widget_set_can_default(it->second, TRUE);
        gtk_window_set_default(GTK_WINDOW(window), it->second);
      }
    }
}

}  // namespace frac
