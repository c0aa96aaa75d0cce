// Lists of lines: the list box (a player's results) and the memo (the board's summary).
#include "components/gtk/gtk_peer.h"
#include "components/text.h"

namespace frac {

namespace {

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

}  // namespace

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

std::unique_ptr<GtkPeer> makeListPeer(GtkBackend& be, ListBox& l) {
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
  return std::make_unique<ListPeer>(be, l, scrolled, view);
}

std::unique_ptr<GtkPeer> makeMemoPeer(GtkBackend& be, Memo& m) {
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  // Tab moves on to the next control rather than writing a tab: no keyboard trap.
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(view), FALSE);
  // Shown, never written: what a child types there would only hide the program's lines. The
  // cursor stays, for reading the lines by keyboard.
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), TRUE);
  return std::make_unique<MemoPeer>(be, m, view);
}

}  // namespace frac
