// Fields the child types into: an entry, and the roster's combo box with its entry.
#include <gdk/gdkkeysyms.h>

#include "components/gtk/gtk_peer.h"
#include "components/text.h"

namespace frac {

namespace {

// Ctrl and Alt combinations go straight to GTK. Backspace reaches the handler as code 8 and other
// keys as their Unicode value. A key with no character (0), Return and keypad Enter are left to
// the entry without calling the handler. After the handler runs, key 0 means it swallowed the key,
// the same key means the entry inserts it as usual, and any other value is inserted in its place.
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
  // key is captured by reference, so a value the handler writes into it is what the next lines
  // read.
  e->Owner()->app().dispatch([&] { e->OnKeyPress(e, key); });
  // TRUE stops the entry from inserting the swallowed key.
  if (key == 0) return TRUE;
  if (key == original) return FALSE;
  // The handler changed the key: insert the new one instead.
  char buf[8] = {};
  // buf has room for the longest UTF-8 sequence g_unichar_to_utf8 writes. n is the byte count, for
  // example 2 for 'é'.
  int n = g_unichar_to_utf8(static_cast<gunichar>(key), buf);
  gint pos = gtk_editable_get_position(GTK_EDITABLE(w));
  // The insertion moves pos past the new text, and the cursor is set there. Returning TRUE keeps
  // the original key from being inserted as well.
  gtk_editable_insert_text(GTK_EDITABLE(w), buf, n, &pos);
  gtk_editable_set_position(GTK_EDITABLE(w), pos);
  return TRUE;
}

// Only a double press calls doubleClick. FALSE still lets the entry handle the press itself.
gboolean onEditPress(GtkWidget*, GdkEventButton* ev, gpointer data) {
  if (ev->type == GDK_2BUTTON_PRESS) static_cast<Edit*>(data)->doubleClick();
  return FALSE;
}

gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* c = static_cast<Control*>(data);
  c->Owner()->setFocused(c);
  return FALSE;
}

// The focused control is cleared only if it is still this one, so a focus-in already recorded for
// another control is not undone.
gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* c = static_cast<Control*>(data);
  if (c->Owner()->focused() == c) c->Owner()->setFocused(nullptr);
  return FALSE;
}

class EditPeer : public GtkPeer {
 public:
  // The key, press and focus handlers get the Edit as their data. "changed" gets the peer, because
  // it must check pushing().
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
    // While the peer writes into the entry (pushing_ raised in changed()), the change came from
    // the program and is not reported back as a user edit.
    if (self->pushing()) return;
    static_cast<Edit&>(self->control()).textFromUser(gtk_entry_get_text(GTK_ENTRY(ed)));
  }
  void apply(Change what) override {
    auto& e = static_cast<Edit&>(control());
    switch (what) {
      case Change::Text:
        // Equal text is not written again. A write happens under pushing_, so the "changed" signal
        // it emits is ignored by onChanged.
        if (e.Text() != gtk_entry_get_text(GTK_ENTRY(outer_)))
          gtk_entry_set_text(GTK_ENTRY(outer_), displayText(e.Text()).c_str());
        break;
      case Change::Font: {
        applyFont(outer_, e.Font());
        GdkColor g = gdkColor(e.Font().color);
        gtk_widget_modify_text(outer_, GTK_STATE_NORMAL, &g);
        // Max length and centring are applied together with the font.
        gtk_entry_set_max_length(GTK_ENTRY(outer_), e.MaxLength);
        gtk_entry_set_alignment(GTK_ENTRY(outer_), e.centred ? 0.5f : 0.0f);
        break;
      }
      case Change::Color:
        // With no colour set, the entry's base colour is left as it is.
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

// ---- combo box with its entry

class ComboPeer : public GtkPeer {
 public:
  ComboPeer(GtkBackend& be, ComboBox& c, GtkWidget* combo) : GtkPeer(be, c, combo) {
    // The entry made by gtk_combo_box_text_new_with_entry holds the typed text. Typing and focus
    // are watched on it, and item picks on the combo box.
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
    // pushing_ is raised around the reset, so the "changed" signals it sets off return early in
    // both handlers instead of being reported as typing or as a pick.
    ++self->pushing_;
    gtk_combo_box_set_active(combo, -1);
    --self->pushing_;
    // The index was read before the reset. One past the control's items is dropped rather than
    // chosen.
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
        // Font and text colour go to the entry, where the text is shown.
        applyFont(entry_, c.Font());
        GdkColor g = gdkColor(c.Font().color);
        gtk_widget_modify_text(entry_, GTK_STATE_NORMAL, &g);
        break;
      }
      default:
        GtkPeer::apply(what);
    }
  }
  // The combo box's child entry, which stays owned by the combo widget.
  GtkWidget* entry_;
};

}  // namespace

std::unique_ptr<GtkPeer> makeEditPeer(GtkBackend& be, Edit& e) {
  // The new widget is handed to the peer, which registers it and destroys it in its destructor.
  return std::make_unique<EditPeer>(be, e, gtk_entry_new());
}

std::unique_ptr<GtkPeer> makeComboPeer(GtkBackend& be, ComboBox& c) {
  return std::make_unique<ComboPeer>(be, c, gtk_combo_box_text_new_with_entry());
}

}  // namespace frac
