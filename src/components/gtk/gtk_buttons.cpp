// Buttons: a real button holding a label, with its Alt letter.
#include "components/gtk/gtk_peer.h"
#include "components/text.h"

namespace frac {

namespace {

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

}  // namespace

std::unique_ptr<GtkPeer> makeButtonPeer(GtkBackend& be, Button& b) {
  GtkWidget* w = gtk_button_new();
  GtkWidget* label = gtk_label_new("");
  gtk_container_add(GTK_CONTAINER(w), label);
  return std::make_unique<ButtonPeer>(be, b, w, label);
}

}  // namespace frac
