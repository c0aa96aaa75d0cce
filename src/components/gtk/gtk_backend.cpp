#include "components/gtk/gtk_backend.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <memory>

#include "components/gtk/gtk_board_access.h"
#include "components/i18n.h"
#include "components/table.h"

namespace frac {

namespace {

GdkColor gdkColor(TColor c) {
  GdkColor g{};
  g.red = static_cast<guint16>(redOf(c) * 257);
  g.green = static_cast<guint16>(greenOf(c) * 257);
  g.blue = static_cast<guint16>(blueOf(c) * 257);
  return g;
}

TColor lighter(TColor c) {
  auto up = [](int v) { return std::min(255, v + (255 - v) / 3); };
  return rgb(up(redOf(c)), up(greenOf(c)), up(blueOf(c)));
}

void applyFont(GtkWidget* w, const Font& f) {
  PangoFontDescription* d = newFontDescription(f);
  gtk_widget_modify_font(w, d);
  pango_font_description_free(d);
}

void applyFg(GtkWidget* w, TColor c) {
  GdkColor g = gdkColor(c);
  for (GtkStateType s :
       {GTK_STATE_NORMAL, GTK_STATE_PRELIGHT, GTK_STATE_ACTIVE, GTK_STATE_SELECTED})
    gtk_widget_modify_fg(w, s, &g);
}

gint toInt(int v) {
  return static_cast<gint>(v);
}

// A visible coloured panel, which has a window of its own, covering the whole box.
bool coveredBy(const Control& panelCandidate, const Rect& box) {
  const auto* panel = dynamic_cast<const Panel*>(&panelCandidate);
  return panel && panel->Visible() && panel->Color() &&
         unite(panel->BoundsRect(), box) == panel->BoundsRect();
}

// GTK draws a button on its parent's window (its own window only takes input), like the drawn
// controls: a sibling with a window of its own lies above it whatever their order.
bool drawnOnParent(const Control& c) {
  return !c.windowed() || dynamic_cast<const Button*>(&c) != nullptr;
}

// Out of sight: a visible coloured panel above the control covers its whole box (the entry panel
// over the working area, the end panel over cut buttons).
bool beneathPanel(const Container& parent, const Control& c) {
  const std::vector<Control*>& cs = parent.Controls();
  const auto at = std::find(cs.begin(), cs.end(), &c);
  const bool onParent = drawnOnParent(c);
  for (auto it = cs.begin(); it != cs.end(); ++it)
    if (*it != &c && (onParent || it > at) && coveredBy(**it, c.BoundsRect())) return true;
  return false;
}

// Base of every peer: the control, its outer widget, and the widget that takes the
// control's size and place in the parent's fixed container.
class GtkPeer : public Peer {
 public:
  GtkPeer(GtkBackend& be, Control& c, GtkWidget* outer) : be_(be), c_(c), outer_(outer) {
    g_object_add_weak_pointer(G_OBJECT(outer_), reinterpret_cast<gpointer*>(&outer_));
    be_.registerWidget(c_, outer_);
  }
  ~GtkPeer() override {
    be_.forgetWidget(c_);
    if (outer_) {
      g_object_remove_weak_pointer(G_OBJECT(outer_), reinterpret_cast<gpointer*>(&outer_));
      gtk_widget_destroy(outer_);
    }
  }
  void changed(Change what) override {
    if (!outer_) return;
    ++pushing_;
    apply(what);
    --pushing_;
  }
  void pushAll() {
    for (Change c : {Change::Bounds, Change::Font, Change::Color, Change::Text, Change::Items,
                     Change::Hint, Change::Enabled, Change::Visible, Change::Accessible})
      changed(c);
  }
  void setFocus() override {
    if (outer_ && focusWidget()) gtk_widget_grab_focus(focusWidget());
  }
  GtkWidget* outer() const { return outer_; }
  bool pushing() const { return pushing_ > 0; }
  Control& control() const { return c_; }

 protected:
  virtual GtkWidget* focusWidget() const { return outer_; }
  virtual void apply(Change what) {
    switch (what) {
      case Change::Bounds: {
        gtk_widget_set_size_request(outer_, std::max(0, c_.Width()), std::max(0, c_.Height()));
        GtkWidget* parent = gtk_widget_get_parent(outer_);
        if (parent && GTK_IS_FIXED(parent))
          gtk_fixed_move(GTK_FIXED(parent), outer_, toInt(c_.Left()), toInt(c_.Top()));
        break;
      }
      case Change::Visible:
        // What this uncovers may be waiting for its widgets.
        be_.buildHidden();
        if (c_.Visible())
          gtk_widget_show(outer_);
        else
          gtk_widget_hide(outer_);
        coverChanged();
        break;
      case Change::Enabled:
        gtk_widget_set_sensitive(outer_, c_.Enabled());
        break;
      case Change::ZOrder:
        // Windowed widgets stack by their windows; one not realized yet is made on top anyway.
        if (gtk_widget_get_has_window(outer_) && outer_->window) gdk_window_raise(outer_->window);
        if (GtkWidget* parent = gtk_widget_get_parent(outer_)) gtk_widget_queue_draw(parent);
        coverChanged();
        break;
      case Change::Accessible: {
        // Only a control given words of its own gets them (its accessible object made now).
        if (c_.AccessibleName().empty() && c_.AccessibleDescription().empty()) break;
        AtkObject* a = gtk_widget_get_accessible(outer_);
        if (!c_.AccessibleName().empty())
          atk_object_set_name(a, displayText(c_.AccessibleName()).c_str());
        atk_object_set_description(a, displayText(c_.AccessibleDescription()).c_str());
        break;
      }
      case Change::Hint:
        if (c_.ShowHint() && !c_.Hint().empty())
          gtk_widget_set_tooltip_text(outer_, displayText(c_.Hint()).c_str());
        else
          gtk_widget_set_has_tooltip(outer_, FALSE);
        break;
      default:
        break;
    }
  }
  // A panel that shows, hides or comes to the front changes what its siblings' focus chain
  // passes by.
  void coverChanged() {
    if (dynamic_cast<Panel*>(&c_) && c_.Parent()) be_.updateFocusChain(*c_.Parent());
  }
  GtkBackend& be_;
  Control& c_;
  GtkWidget* outer_;
  int pushing_ = 0;
};

// ---- containers: a fixed container with its own window, painted by the component.

gboolean onContainerExpose(GtkWidget* w, GdkEventExpose* ev, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  if (ev->window != w->window) return FALSE;
  cairo_t* cr = gdk_cairo_create(w->window);
  gdk_cairo_region(cr, ev->region);
  cairo_clip(cr);
  cont->paint(cr, {ev->area.x, ev->area.y, ev->area.width, ev->area.height});
  cairo_destroy(cr);
  return FALSE;  // the children draw next, above
}

gboolean onContainerPress(GtkWidget* w, GdkEventButton* ev, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  if (ev->window != w->window || ev->type != GDK_BUTTON_PRESS) return FALSE;
  MouseButton b = ev->button == 3   ? MouseButton::Right
                  : ev->button == 2 ? MouseButton::Middle
                                    : MouseButton::Left;
  cont->mouseDown(b, static_cast<int>(ev->x), static_cast<int>(ev->y));
  return cont->OnMouseDown != nullptr;
}

gboolean onContainerTooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tip, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  if (!cont->OnTooltip) return FALSE;
  std::optional<std::string> text = cont->OnTooltip(x, y);
  if (!text) return FALSE;
  gtk_tooltip_set_text(tip, displayText(*text).c_str());
  return TRUE;
}

std::optional<Key> surfaceKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return Key::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return Key::Right;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return Key::Up;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return Key::Down;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return Key::Home;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return Key::End;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return Key::Space;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return Key::Return;
    default:
      return std::nullopt;
  }
}

gboolean onSurfaceKey(GtkWidget*, GdkEventKey* ev, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  if (ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  std::optional<Key> k = surfaceKey(ev->keyval);
  return k && cont->keyDown(*k);
}

gboolean onSurfaceFocus(GtkWidget*, GdkEventFocus* ev, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  if (!cont->Focusable()) return FALSE;
  if (ev->in)
    cont->Owner()->setFocused(cont);
  else if (cont->Owner()->focused() == cont)
    cont->Owner()->setFocused(nullptr);
  return FALSE;
}

class ContainerPeer : public GtkPeer {
 public:
  ContainerPeer(GtkBackend& be, Container& c, GtkWidget* fixed) : GtkPeer(be, c, fixed) {
    gtk_fixed_set_has_window(GTK_FIXED(fixed), TRUE);
    gtk_widget_add_events(fixed, GDK_BUTTON_PRESS_MASK | GDK_EXPOSURE_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(fixed, "key-press-event", G_CALLBACK(onSurfaceKey), &c);
    g_signal_connect(fixed, "focus-in-event", G_CALLBACK(onSurfaceFocus), &c);
    g_signal_connect(fixed, "focus-out-event", G_CALLBACK(onSurfaceFocus), &c);
    g_signal_connect(fixed, "expose-event", G_CALLBACK(onContainerExpose), &c);
    g_signal_connect(fixed, "button-press-event", G_CALLBACK(onContainerPress), &c);
    // Asked at every hover: the tooltip handler may be set after the widget exists (the board
    // panel gets it once made), and a surface without one simply shows none.
    gtk_widget_set_has_tooltip(fixed, TRUE);
    g_signal_connect(fixed, "query-tooltip", G_CALLBACK(onContainerTooltip), &c);
  }
  ~ContainerPeer() override {
    // The container is already gone when its widget is destroyed: a focus-out sent then (the
    // board destroyed while it has the focus), or a reader asking the board's accessible
    // object, must not reach it.
    if (outer_) surfaceGone(outer_);
    if (outer_)
      g_signal_handlers_disconnect_matched(outer_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                           &control());
  }
  void invalidate(const Rect& r) override {
    if (outer_ && outer_->window && !r.empty()) {
      GdkRectangle g{r.left, r.top, r.width, r.height};
      gdk_window_invalidate_rect(outer_->window, &g, FALSE);
    }
  }

 protected:
  void apply(Change what) override {
    if (what == Change::Color) {
      auto color = control().Color();
      if (color) {
        GdkColor g = gdkColor(*color);
        gtk_widget_modify_bg(outer_, GTK_STATE_NORMAL, &g);
      }
      invalidate({0, 0, control().Width(), control().Height()});
      return;
    }
    if (what == Change::Hint) return;
    if (what == Change::Focusable) {
      auto& cont = static_cast<Container&>(control());
      gtk_widget_set_can_focus(outer_, cont.Focusable());
      if (cont.Parent()) be_.updateFocusChain(*cont.Parent());
      return;
    }
    if (what == Change::SurfaceItems) {
      surfaceItemsChanged(outer_);
      return;
    }
    GtkPeer::apply(what);
  }
};

// The form's client area: the fixed inside the window, below the menu bar.
class FormPeer : public ContainerPeer {
 public:
  FormPeer(GtkBackend& be, Form& f, GtkWidget* fixed, GtkWidget* window)
      : ContainerPeer(be, f, fixed), window_(window) {}
  // Its controls waiting for widgets go with it.
  ~FormPeer() override { be_.formGone(static_cast<Form&>(control())); }

 protected:
  void apply(Change what) override {
    Form& f = static_cast<Form&>(control());
    switch (what) {
      case Change::Text:
        gtk_window_set_title(GTK_WINDOW(window_), displayText(f.Caption()).c_str());
        break;
      case Change::Bounds:
        be_.formChanged(f);
        break;
      case Change::Visible:
      case Change::Hint:
        break;
      case Change::Enabled:
        gtk_widget_set_sensitive(window_, f.Enabled());
        break;
      default:
        ContainerPeer::apply(what);
    }
  }
  GtkWidget* window_;
};

// ---- labels: a real label over the painted background.

class LabelPeer : public GtkPeer {
 public:
  LabelPeer(GtkBackend& be, Label& l, GtkWidget* w) : GtkPeer(be, l, w) {}

 protected:
  void apply(Change what) override {
    auto& l = static_cast<Label&>(control());
    switch (what) {
      case Change::Text:
        gtk_label_set_text(GTK_LABEL(outer_), displayText(l.Caption()).c_str());
        if (fontWaiting_ && !l.Caption().empty()) {
          applyFont(outer_, l.Font());
          fontWaiting_ = false;
        }
        break;
      case Change::Font:
        // A label without text shows nothing of its font (the gauge): it gets the font with its
        // first text, and no face is looked up that nothing draws.
        fontWaiting_ = l.Caption().empty();
        if (!fontWaiting_) applyFont(outer_, l.Font());
        applyFg(outer_, l.Font().color);
        gtk_label_set_justify(GTK_LABEL(outer_), l.centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
        gtk_misc_set_alignment(GTK_MISC(outer_), l.centred ? 0.5f : 0.0f, 0.0f);
        break;
      case Change::Visible:
      case Change::Bounds:
        GtkPeer::apply(what);
        if (l.Parent()) l.Parent()->invalidate(l.BoundsRect());
        break;
      case Change::Color:
        if (l.Parent()) l.Parent()->invalidate(l.BoundsRect());
        break;
      default:
        GtkPeer::apply(what);
    }
  }
  bool fontWaiting_ = false;
};

// ---- buttons

void onButtonClicked(GtkButton*, gpointer data) {
  static_cast<Button*>(data)->click();
}

// Alt and its letter do nothing to a button a panel covers: it is out of sight.
gboolean onButtonMnemonic(GtkWidget*, gboolean, gpointer data) {
  const auto* b = static_cast<Button*>(data);
  return b->Parent() && beneathPanel(*b->Parent(), *b);
}

// A button paints on its parent's window, beneath every sibling with a window of its own
// (panels, fields, lists). Its input window must lie beneath them too: GTK raises it above its
// siblings each time the button is mapped, and a press on a panel would then reach a button that
// the panel hides (the buttons of the working area under the entry panel).
void onButtonMap(GtkWidget* w, gpointer) {
  GdkWindow* input = gtk_button_get_event_window(GTK_BUTTON(w));
  if (!input) return;
  GdkWindow* lowest = nullptr;
  // Siblings from the top of the stack down: the last painted one is the lowest.
  for (GList* l = gdk_window_peek_children(gdk_window_get_parent(input)); l; l = l->next) {
    auto* sibling = static_cast<GdkWindow*>(l->data);
    if (sibling != input && !gdk_window_is_input_only(sibling)) lowest = sibling;
  }
  if (lowest) gdk_window_restack(input, lowest, FALSE);
}

class ButtonPeer : public GtkPeer {
 public:
  ButtonPeer(GtkBackend& be, Button& b, GtkWidget* w, GtkWidget* label)
      : GtkPeer(be, b, w), label_(label) {
    g_signal_connect(w, "clicked", G_CALLBACK(onButtonClicked), &b);
    g_signal_connect(w, "mnemonic-activate", G_CALLBACK(onButtonMnemonic), &b);
    g_signal_connect_after(w, "map", G_CALLBACK(onButtonMap), nullptr);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), w);
  }

 protected:
  void apply(Change what) override {
    switch (what) {
      case Change::Text: {
        const char m = static_cast<Button&>(control()).mnemonic;
        std::string text = displayText(control().Caption());
        if (m == 0 || text.find(m) == std::string::npos) {
          gtk_label_set_text(GTK_LABEL(label_), text.c_str());
          break;
        }
        // Underscores of the caption doubled, then one before the mnemonic's first place.
        std::string marked;
        bool placed = false;
        for (char ch : text) {
          if (ch == '_') marked += '_';
          if (ch == m && !placed) {
            marked += '_';
            placed = true;
          }
          marked += ch;
        }
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label_), marked.c_str());
        break;
      }
      case Change::Font:
        applyFont(label_, control().Font());
        applyFg(label_, control().Font().color);
        break;
      case Change::Color:
        if (auto c = control().Color()) {
          GdkColor n = gdkColor(*c), p = gdkColor(lighter(*c));
          gtk_widget_modify_bg(outer_, GTK_STATE_NORMAL, &n);
          gtk_widget_modify_bg(outer_, GTK_STATE_ACTIVE, &n);
          gtk_widget_modify_bg(outer_, GTK_STATE_PRELIGHT, &p);
        }
        break;
      default:
        GtkPeer::apply(what);
    }
  }
  GtkWidget* label_;
};

// ---- edit fields

gboolean onEditKey(GtkWidget* w, GdkEventKey* ev, gpointer data) {
  auto* e = static_cast<Edit*>(data);
  if (ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  char32_t key = 0;
  if (ev->keyval == GDK_KEY_BackSpace)
    key = 8;
  else
    key = gdk_keyval_to_unicode(ev->keyval);
  if (key == 0 || ev->keyval == GDK_KEY_Return || ev->keyval == GDK_KEY_KP_Enter) return FALSE;
  if (!e->OnKeyPress) return FALSE;
  const char32_t original = key;
  e->Owner()->app().dispatch([&] { e->OnKeyPress(e, key); });
  if (key == 0) return TRUE;
  if (key == original) return FALSE;
  // The handler changed the key: insert the new one instead.
  char buf[8] = {};
  int n = g_unichar_to_utf8(static_cast<gunichar>(key), buf);
  gint pos = gtk_editable_get_position(GTK_EDITABLE(w));
  gtk_editable_insert_text(GTK_EDITABLE(w), buf, n, &pos);
  gtk_editable_set_position(GTK_EDITABLE(w), pos);
  return TRUE;
}

gboolean onEditPress(GtkWidget*, GdkEventButton* ev, gpointer data) {
  if (ev->type == GDK_2BUTTON_PRESS) static_cast<Edit*>(data)->doubleClick();
  return FALSE;
}

gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* c = static_cast<Control*>(data);
  c->Owner()->setFocused(c);
  return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* c = static_cast<Control*>(data);
  if (c->Owner()->focused() == c) c->Owner()->setFocused(nullptr);
  return FALSE;
}

class EditPeer : public GtkPeer {
 public:
  EditPeer(GtkBackend& be, Edit& e, GtkWidget* entry) : GtkPeer(be, e, entry) {
    g_signal_connect(entry, "key-press-event", G_CALLBACK(onEditKey), &e);
    g_signal_connect(entry, "button-press-event", G_CALLBACK(onEditPress), &e);
    g_signal_connect(entry, "focus-in-event", G_CALLBACK(onFocusIn), &e);
    g_signal_connect(entry, "focus-out-event", G_CALLBACK(onFocusOut), &e);
    g_signal_connect(entry, "changed", G_CALLBACK(onChanged), this);
  }

 protected:
  static void onChanged(GtkEditable* ed, gpointer data) {
    auto* self = static_cast<EditPeer*>(data);
    if (self->pushing()) return;
    static_cast<Edit&>(self->control()).textFromUser(gtk_entry_get_text(GTK_ENTRY(ed)));
  }
  void apply(Change what) override {
    auto& e = static_cast<Edit&>(control());
    switch (what) {
      case Change::Text:
        if (e.Text() != gtk_entry_get_text(GTK_ENTRY(outer_)))
          gtk_entry_set_text(GTK_ENTRY(outer_), displayText(e.Text()).c_str());
        break;
      case Change::Font: {
        applyFont(outer_, e.Font());
        GdkColor g = gdkColor(e.Font().color);
        gtk_widget_modify_text(outer_, GTK_STATE_NORMAL, &g);
        gtk_entry_set_max_length(GTK_ENTRY(outer_), e.MaxLength);
        gtk_entry_set_alignment(GTK_ENTRY(outer_), e.centred ? 0.5f : 0.0f);
        break;
      }
      case Change::Color:
        if (auto c = e.Color()) {
          GdkColor g = gdkColor(*c);
          gtk_widget_modify_base(outer_, GTK_STATE_NORMAL, &g);
        }
        break;
      default:
        GtkPeer::apply(what);
    }
  }
};

// ---- lists

// Mirrors the items in a one-column store. Items grow one at a time as a file is listed: the
// rows already there are kept and the new ones appended, so listing n lines costs n rows, not
// n squared. Any other change (cleared, sorted) rebuilds the store.
void mirrorItems(GtkListStore* store, const std::vector<std::string>& items) {
  const auto shown =
      static_cast<std::size_t>(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr));
  std::size_t from = shown;
  if (shown >= items.size()) {
    gtk_list_store_clear(store);
    from = 0;
  }
  for (std::size_t i = from; i < items.size(); ++i) {
    GtkTreeIter it;
    gtk_list_store_append(store, &it);
    gtk_list_store_set(store, &it, 0, displayText(items[i]).c_str(), -1);
  }
}

// ---- combo box with its entry

class ComboPeer : public GtkPeer {
 public:
  ComboPeer(GtkBackend& be, ComboBox& c, GtkWidget* combo) : GtkPeer(be, c, combo) {
    entry_ = gtk_bin_get_child(GTK_BIN(combo));
    g_signal_connect(entry_, "changed", G_CALLBACK(onChanged), this);
    g_signal_connect(combo, "changed", G_CALLBACK(onItemChosen), this);
    g_signal_connect(entry_, "focus-in-event", G_CALLBACK(onFocusIn), &c);
    g_signal_connect(entry_, "focus-out-event", G_CALLBACK(onFocusOut), &c);
  }

 protected:
  GtkWidget* focusWidget() const override { return entry_; }
  // Typing. The combo box copies a chosen item into the entry while that item is active:
  // the choice is handled once, by onItemChosen.
  static void onChanged(GtkEditable* ed, gpointer data) {
    auto* self = static_cast<ComboPeer*>(data);
    if (self->pushing() || gtk_combo_box_get_active(GTK_COMBO_BOX(self->outer())) >= 0) return;
    static_cast<ComboBox&>(self->control()).userSetText(gtk_entry_get_text(GTK_ENTRY(ed)));
  }
  // An item picked in the list. No item stays active afterwards, so that picking the same
  // item again is a change too.
  static void onItemChosen(GtkComboBox* combo, gpointer data) {
    auto* self = static_cast<ComboPeer*>(data);
    gint i = gtk_combo_box_get_active(combo);
    if (self->pushing() || i < 0) return;
    auto& c = static_cast<ComboBox&>(self->control());
    ++self->pushing_;
    gtk_combo_box_set_active(combo, -1);
    --self->pushing_;
    if (static_cast<std::size_t>(i) < c.Items().size()) c.choose(static_cast<std::size_t>(i));
  }
  void apply(Change what) override {
    auto& c = static_cast<ComboBox&>(control());
    switch (what) {
      case Change::Text:
        if (c.Text() != gtk_entry_get_text(GTK_ENTRY(entry_)))
          gtk_entry_set_text(GTK_ENTRY(entry_), displayText(c.Text()).c_str());
        break;
      case Change::Items: {
        mirrorItems(GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(outer_))), c.Items());
        break;
      }
      case Change::Font: {
        applyFont(entry_, c.Font());
        GdkColor g = gdkColor(c.Font().color);
        gtk_widget_modify_text(entry_, GTK_STATE_NORMAL, &g);
        break;
      }
      default:
        GtkPeer::apply(what);
    }
  }
  GtkWidget* entry_;
};

// ---- list box: a one-column tree view in a scrolled window

class ListPeer : public GtkPeer {
 public:
  ListPeer(GtkBackend& be, ListBox& l, GtkWidget* scrolled, GtkWidget* view)
      : GtkPeer(be, l, scrolled), view_(view) {}

 protected:
  GtkWidget* focusWidget() const override { return view_; }
  void apply(Change what) override {
    auto& l = static_cast<ListBox&>(control());
    switch (what) {
      case Change::Items: {
        mirrorItems(GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view_))), l.Items());
        break;
      }
      case Change::Font:
        applyFont(view_, l.Font());
        break;
      case Change::Color:
        if (auto c = l.Color()) {
          GdkColor g = gdkColor(*c);
          gtk_widget_modify_base(view_, GTK_STATE_NORMAL, &g);
        }
        break;
      default:
        GtkPeer::apply(what);
    }
  }
  GtkWidget* view_;
};

// ---- memo: a text view

class MemoPeer : public GtkPeer {
 public:
  MemoPeer(GtkBackend& be, Memo& m, GtkWidget* view) : GtkPeer(be, m, view) {}

 protected:
  void apply(Change what) override {
    auto& m = static_cast<Memo&>(control());
    switch (what) {
      case Change::Items: {
        std::string all;
        for (std::size_t i = 0; i < m.Lines().size(); ++i) {
          if (i) all += '\n';
          all += displayText(m.Lines()[i]);
        }
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(outer_));
        gtk_text_buffer_set_text(buffer, all.c_str(), static_cast<gint>(all.size()));
        // The cursor at the start, where reading the text down begins (setting the text leaves
        // it at the end).
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(buffer, &start);
        gtk_text_buffer_place_cursor(buffer, &start);
        break;
      }
      case Change::Font:
        applyFont(outer_, m.Font());
        break;
      default:
        GtkPeer::apply(what);
    }
  }
};

class ImagePeer : public GtkPeer {
 public:
  ImagePeer(GtkBackend& be, Image& i, GtkWidget* w) : GtkPeer(be, i, w) {}
};

GdkPixbuf* pixbufFromPng(std::string_view png) {
  if (png.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pb) g_object_ref(pb);
  g_object_unref(loader);
  return pb;
}

// ---- menu

void onMenuActivate(GtkMenuItem*, gpointer data) {
  static_cast<MenuItem*>(data)->click();
}

GtkWidget* buildMenuItem(MenuItem& m) {
  GtkWidget* w = gtk_menu_item_new_with_label(m.Caption().c_str());
  gtk_widget_set_sensitive(w, m.Enabled());
  m.peerChanged = [w, &m] { gtk_widget_set_sensitive(w, m.Enabled()); };
  if (!m.Items().empty()) {
    GtkWidget* sub = gtk_menu_new();
    for (MenuItem* child : m.Items())
      gtk_menu_shell_append(GTK_MENU_SHELL(sub), buildMenuItem(*child));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), sub);
  }
  g_signal_connect(w, "activate", G_CALLBACK(onMenuActivate), &m);
  return w;
}

// ---- the window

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

}  // namespace

// ---- GlibClock

namespace {
struct TickData {
  std::function<void()> tick;
};
}  // namespace

GlibClock::~GlibClock() {
  for (auto& [id, src] : sources_) g_source_remove(src);
}

std::uint64_t GlibClock::start(int intervalMs, std::function<void()> tick) {
  auto* data = new TickData{std::move(tick)};
  guint src = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max(1, intervalMs)),
      [](gpointer d) -> gboolean {
        // Copy: the tick may stop (and so free) its own timer.
        std::function<void()> t = static_cast<TickData*>(d)->tick;
        t();
        return TRUE;
      },
      data, [](gpointer d) { delete static_cast<TickData*>(d); });
  std::uint64_t id = next_++;
  sources_[id] = src;
  return id;
}

void GlibClock::stop(std::uint64_t handle) {
  auto it = sources_.find(handle);
  if (it == sources_.end()) return;
  g_source_remove(it->second);
  sources_.erase(it);
}

std::int64_t GlibClock::now() const {
  return g_get_monotonic_time() / 1000;
}

// ---- GtkBackend

GtkBackend::GtkBackend() {
  GtkSettings* settings = gtk_settings_get_default();
  // Mnemonic underlines appear while Alt is held, not on every caption.
  g_object_set(settings, "gtk-auto-mnemonics", TRUE, nullptr);
  // The toolkit's own font (menus, boxes) named by the face its default family resolves to, as
  // the controls' fonts are: the same face, looked up once rather than under both names.
  gchar* name = nullptr;
  g_object_get(settings, "gtk-font-name", &name, nullptr);
  if (name) {
    PangoFontDescription* d = pango_font_description_from_string(name);
    const char* family = pango_font_description_get_family(d);
    if (family && g_ascii_strcasecmp(family, kDefaultFamily) == 0) {
      pango_font_description_set_family(d, defaultFamilyFace().c_str());
      gchar* resolved = pango_font_description_to_string(d);
      g_object_set(settings, "gtk-font-name", resolved, nullptr);
      g_free(resolved);
    }
    pango_font_description_free(d);
    g_free(name);
  }
}

GtkBackend::~GtkBackend() {
  // The toplevels are the backend's own; their handlers point at forms that are gone by now.
  for (auto& [form, window] : windows_) gtk_widget_destroy(window);
  if (textContext_) g_object_unref(textContext_);
  if (hiddenIdle_) g_source_remove(hiddenIdle_);
  if (icon_) g_object_unref(icon_);
}

PangoContext* GtkBackend::textContext() {
  // The screen's resolution, font options and the widgets' language: a label measured here
  // finds in the font map the fonts that its widget then draws with, instead of resolving
  // each of them again for a context of its own.
  if (!textContext_) {
    // The toolkit's settings give the screen its resolution and font options when first asked
    // for; before that a context would get neither, and fonts be resolved for it apart.
    GdkScreen* screen = gdk_screen_get_default();
    gtk_settings_get_for_screen(screen);
    textContext_ = gdk_pango_context_get_for_screen(screen);
    pango_cairo_context_set_resolution(textContext_, gdk_screen_get_resolution(screen));
    // The font map looks each font up again at its own resolution (96 unless told): told the
    // screen's, the two look-ups are one.
    if (gdk_screen_get_resolution(screen) > 0)
      pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(pango_cairo_font_map_get_default()),
                                          gdk_screen_get_resolution(screen));
    pango_context_set_language(textContext_, gtk_get_default_language());
  }
  return textContext_;
}

GtkWidget* GtkBackend::widgetOf(const Control& c) const {
  auto it = widgets_.find(&c);
  if (it != widgets_.end()) return it->second;
  if (hidden_.empty()) return nullptr;
  const_cast<GtkBackend*>(this)->buildHidden();
  it = widgets_.find(&c);
  return it == widgets_.end() ? nullptr : it->second;
}

GtkWidget* GtkBackend::windowOf(const Form& f) const {
  auto it = windows_.find(&f);
  return it == windows_.end() ? nullptr : it->second;
}

void GtkBackend::setIcon(std::string_view png) {
  if (GdkPixbuf* pb = pixbufFromPng(png)) {
    gtk_window_set_default_icon(pb);
    if (icon_) g_object_unref(icon_);
    icon_ = pb;
    iconPng_ = png;
  }
}

GdkPixbuf* GtkBackend::pixbufOf(std::string_view png) {
  // The logo is both the icon and a picture: decoded once.
  if (icon_ && png == iconPng_) return GDK_PIXBUF(g_object_ref(icon_));
  return pixbufFromPng(png);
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

namespace {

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

}  // namespace

namespace {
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

void GtkBackend::buildTree(Control& c, GtkWidget* parentFixed) {
  std::unique_ptr<GtkPeer> peer;
  if (auto* cont = dynamic_cast<Container*>(&c)) {
    GtkWidget* fixed = newSurfaceWidget(*cont);
    peer = std::make_unique<ContainerPeer>(*this, *cont, fixed);
  } else if (auto* l = dynamic_cast<Label*>(&c)) {
    peer = std::make_unique<LabelPeer>(*this, *l, gtk_label_new(""));
  } else if (auto* b = dynamic_cast<Button*>(&c)) {
    GtkWidget* w = gtk_button_new();
    GtkWidget* label = gtk_label_new("");
    gtk_container_add(GTK_CONTAINER(w), label);
    peer = std::make_unique<ButtonPeer>(*this, *b, w, label);
  } else if (auto* e = dynamic_cast<Edit*>(&c)) {
    peer = std::make_unique<EditPeer>(*this, *e, gtk_entry_new());
  } else if (auto* cb = dynamic_cast<ComboBox*>(&c)) {
    peer = std::make_unique<ComboPeer>(*this, *cb, gtk_combo_box_text_new_with_entry());
  } else if (auto* lb = dynamic_cast<ListBox*>(&c)) {
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                gtk_tree_view_column_new_with_attributes(
                                    "", gtk_cell_renderer_text_new(), "text", 0, nullptr));
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    gtk_widget_show(view);
    peer = std::make_unique<ListPeer>(*this, *lb, scrolled, view);
  } else if (auto* m = dynamic_cast<Memo*>(&c)) {
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    // Tab moves on to the next control rather than writing a tab: no keyboard trap.
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(view), FALSE);
    peer = std::make_unique<MemoPeer>(*this, *m, view);
  } else if (auto* im = dynamic_cast<Image*>(&c)) {
    GtkWidget* w = gtk_image_new();
    if (GdkPixbuf* pb = pixbufOf(im->png)) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(w), pb);
      g_object_unref(pb);
    }
    peer = std::make_unique<ImagePeer>(*this, *im, w);
  } else if (auto* t = dynamic_cast<Table*>(&c)) {
    buildTable(*t, parentFixed);
    return;
  } else {
    return;  // shapes: painted by the parent
  }
  GtkWidget* w = peer->outer();
  gtk_fixed_put(GTK_FIXED(parentFixed), w, c.Left(), c.Top());
  GtkPeer* raw = peer.get();
  c.attachPeer(std::move(peer));
  raw->pushAll();
  if (auto* cont = dynamic_cast<Container*>(&c)) {
    for (Control* child : cont->Controls()) buildTree(*child, w);
    updateFocusChain(*cont);
  }
}

void GtkBackend::updateFocusChain(Container& cont) {
  GtkWidget* w = widgetOf(cont);
  if (!w || !GTK_IS_CONTAINER(w)) return;
  // Keyboard focus follows the tab order of the windowed children; equal orders keep the
  // order of creation.
  // What a panel hides is passed by, as it is out of the pointer's reach.
  std::vector<Control*> tabbed;
  bool any = false;
  for (Control* child : cont.Controls())
    if (child->windowed() && child->TabOrder() >= 0 && widgetOf(*child)) {
      any = true;
      if (!beneathPanel(cont, *child)) tabbed.push_back(child);
    }
  if (!any) return;
  std::stable_sort(tabbed.begin(), tabbed.end(),
                   [](Control* a, Control* b) { return a->TabOrder() < b->TabOrder(); });
  GList* chain = nullptr;
  for (Control* t : tabbed) chain = g_list_append(chain, widgetOf(*t));
  gtk_container_set_focus_chain(GTK_CONTAINER(w), chain);
  g_list_free(chain);
}

namespace {
void onClientAllocate(GtkWidget*, GtkAllocation* a, gpointer data) {
  static_cast<Form*>(data)->userResized(a->width, a->height);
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
    for (MenuItem* m : f.menu) gtk_menu_shell_append(GTK_MENU_SHELL(bar), buildMenuItem(*m));
    menuHeight = 25;
    gtk_widget_set_size_request(bar, -1, menuHeight);
    gtk_box_pack_start(GTK_BOX(vbox), bar, FALSE, FALSE, 0);
  }
  GtkWidget* client = gtk_fixed_new();
  auto peer = std::make_unique<FormPeer>(*this, f, client, window);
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
  FormPeer* raw = peer.get();
  f.attachPeer(std::move(peer));
  raw->changed(Change::Color);
  raw->changed(Change::Text);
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

void GtkBackend::controlAdded(Control& c) {
  Container* parent = c.Parent();
  if (!parent) return;
  GtkWidget* parentWidget = widgetOf(*parent);
  if (!parentWidget || !GTK_IS_FIXED(parentWidget)) return;
  buildTree(c, parentWidget);
  if (GtkWidget* w = widgetOf(c)) {
    gtk_widget_show_all(w);
    for (Component* comp : c.Owner()->components())
      if (auto* ctl = dynamic_cast<Control*>(comp); ctl && ctl->peer()) {
        for (Control* p = ctl; p; p = p->Parent())
          if (p == &c) {
            ctl->peer()->changed(Change::Visible);
            break;
          }
      }
  }
}

void GtkBackend::formChanged(Form& f) {
  GtkWidget* w = windowOf(f);
  if (!w) return;
  gtk_window_move(GTK_WINDOW(w), f.Left(), f.Top());
}

void GtkBackend::showMessage(const std::string& text) {
  GtkWidget* parent = nullptr;
  for (auto& [form, window] : windows_)
    if (gtk_widget_get_visible(window)) parent = window;
  GtkWidget* d =
      gtk_message_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL,
                             GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", displayText(text).c_str());
  gtk_window_set_title(GTK_WINDOW(d), _("Message"));
  gtk_window_set_position(GTK_WINDOW(d), GTK_WIN_POS_CENTER_ON_PARENT);
  dialogs_.push_back(d);
  if (!quitting_) gtk_dialog_run(GTK_DIALOG(d));
  std::erase(dialogs_, d);
  gtk_widget_destroy(d);
}

bool GtkBackend::showError(const std::string& text) {
  GtkWidget* parent = nullptr;
  for (auto& [form, window] : windows_)
    if (gtk_widget_get_visible(window)) parent = window;
  GtkWidget* d =
      gtk_message_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL,
                             GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", displayText(text).c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d),
                                           _("OK : continuer.\nAnnuler : quitter le programme."));
  gtk_dialog_add_button(GTK_DIALOG(d), _("Annuler"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), _("OK"), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(d), _("Erreur"));
  dialogs_.push_back(d);
  gint r = quitting_ ? GTK_RESPONSE_CANCEL : gtk_dialog_run(GTK_DIALOG(d));
  std::erase(dialogs_, d);
  gtk_widget_destroy(d);
  // Escape and the window's close button answer as OK: only _("Annuler") ends the program.
  return r != GTK_RESPONSE_CANCEL;
}

void GtkBackend::run() {
  if (quitting_) return;
  inMain_ = true;
  gtk_main();
  inMain_ = false;
}

void GtkBackend::quit() {
  quitting_ = true;
  // Close the open boxes so that their nested loops unwind, then leave the main loop.
  for (GtkWidget* d : dialogs_) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  if (inMain_) gtk_main_quit();
}

Size GtkBackend::screenSize() const {
  GdkScreen* s = gdk_screen_get_default();
  return {gdk_screen_get_width(s), gdk_screen_get_height(s)};
}

}  // namespace frac
