// The table control on GTK+ 2: a GtkTreeView over a GtkListStore in a scrolled window. The
// store holds each cell's text (or picture) and the row's index in the program's order; the
// store sorts itself with the component's own comparison, so the window and a display-less
// test agree on the order.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "components/gtk/gtk_backend.h"
#include "components/table.h"
#include "components/text.h"

namespace frac {

namespace {

// A cairo ARGB32 picture as a pixbuf (cairo keeps colours premultiplied, pixbufs do not).
GdkPixbuf* pixbufOfSurface(cairo_surface_t* s) {
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
  const unsigned char* src = cairo_image_surface_get_data(s);
  const int srcStride = cairo_image_surface_get_stride(s);
  guchar* dst = gdk_pixbuf_get_pixels(pb);
  const int dstStride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(src + y * srcStride);
    guchar* out = dst + y * dstStride;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      auto un = [a](unsigned v) { return a ? static_cast<guchar>((v * 255 + a / 2) / a) : 0; };
      out[4 * x] = un((p >> 16) & 0xFF);
      out[4 * x + 1] = un((p >> 8) & 0xFF);
      out[4 * x + 2] = un(p & 0xFF);
      out[4 * x + 3] = static_cast<guchar>(a);
    }
  }
  return pb;
}

// What a column's header needs to show its whole title, asked of the header's button itself:
// its theme's font and padding, and the room of the sort arrow, which the view keeps on every
// sortable column whether sorted or not.
int titleWidth(GtkTreeViewColumn* col) {
  if (!col->button) return 0;
  GtkRequisition r{};
  gtk_widget_size_request(col->button, &r);
  return r.width;
}

struct SortData {
  Table* table;
  int column;
  int indexColumn;
};

gint compareIters(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer data) {
  auto* d = static_cast<SortData*>(data);
  gint ia = 0, ib = 0;
  gtk_tree_model_get(model, a, d->indexColumn, &ia, -1);
  gtk_tree_model_get(model, b, d->indexColumn, &ib, -1);
  return d->table->compareRows(d->column, static_cast<std::size_t>(ia),
                               static_cast<std::size_t>(ib));
}

class TablePeer : public Peer {
 public:
  TablePeer(GtkBackend& be, Table& t) : be_(be), t_(t) {
    const auto& cols = t.Columns();
    indexColumn_ = static_cast<int>(cols.size());
    std::vector<GType> types;
    for (const TableColumn& c : cols) types.push_back(c.picture ? GDK_TYPE_PIXBUF : G_TYPE_STRING);
    types.push_back(G_TYPE_INT);
    // A picture cell's text is shown beside it, where a screen reader finds it too.
    for (std::size_t i = 0; i < cols.size(); ++i)
      if (cols[i].picture) {
        pictureText_[i] = static_cast<int>(types.size());
        types.push_back(G_TYPE_STRING);
      }
    store_ = gtk_list_store_newv(static_cast<gint>(types.size()), types.data());
    view_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_));
    gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(view_), TRUE);
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const TableColumn& c = cols[i];
      GtkCellRenderer* r =
          c.picture ? gtk_cell_renderer_pixbuf_new() : gtk_cell_renderer_text_new();
      if (c.align == CellAlign::Right && !c.picture) g_object_set(r, "xalign", 1.0, nullptr);
      GtkTreeViewColumn* col = gtk_tree_view_column_new();
      gtk_tree_view_column_set_title(col, displayText(c.title).c_str());
      gtk_tree_view_column_pack_start(col, r, TRUE);
      if (c.picture) {
        // Drawn when the row is first shown, not when it is stored.
        pictures_.push_back(std::make_unique<PictureColumn>(PictureColumn{this, i, {}}));
        gtk_tree_view_column_set_cell_data_func(col, r, pictureData, pictures_.back().get(),
                                                nullptr);
      } else {
        gtk_tree_view_column_add_attribute(col, r, "text", static_cast<gint>(i));
      }
      if (c.picture) {
        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        g_object_set(r, "xalign", 0.0, nullptr);
        g_object_set(text, "scale", PANGO_SCALE_SMALL, nullptr);
        gtk_tree_view_column_pack_start(col, text, FALSE);
        gtk_tree_view_column_add_attribute(col, text, "text", pictureText_[i]);
      }
      // Fixed widths and one row height: the view measures and draws only the rows on screen,
      // whatever the number of rows. The widths follow the rows (fill).
      gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
      gtk_tree_view_column_set_fixed_width(col, t.columnWidth(i));
      gtk_tree_view_column_set_expand(col, i + 1 == cols.size());
      gtk_tree_view_column_set_resizable(col, TRUE);
      gtk_tree_view_column_set_sort_column_id(col, static_cast<gint>(i));
      gtk_tree_view_append_column(GTK_TREE_VIEW(view_), col);
      sortData_.push_back(
          std::make_unique<SortData>(SortData{&t, static_cast<int>(i), indexColumn_}));
      gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store_), static_cast<gint>(i), compareIters,
                                      sortData_.back().get(), nullptr);
    }
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view_), TRUE);
    outer_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer_), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(outer_), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(outer_), view_);
    gtk_widget_show(view_);
    g_object_add_weak_pointer(G_OBJECT(outer_), reinterpret_cast<gpointer*>(&outer_));
    be_.registerWidget(t_, outer_);

    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view_));
    gtk_tree_selection_set_mode(sel, GTK_SELECTION_SINGLE);
    g_signal_connect(sel, "changed", G_CALLBACK(onSelectionChanged), this);
    g_signal_connect(store_, "sort-column-changed", G_CALLBACK(onSortChanged), this);
  }
  ~TablePeer() override {
    forgetPictures();
    be_.forgetWidget(t_);
    if (store_) {
      g_signal_handlers_disconnect_by_data(store_, this);
      g_object_unref(store_);
    }
    if (outer_) {
      g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(view_)), this);
      g_object_remove_weak_pointer(G_OBJECT(outer_), reinterpret_cast<gpointer*>(&outer_));
      gtk_widget_destroy(outer_);
    }
  }
  GtkWidget* outer() const { return outer_; }
  void setFocus() override {
    if (outer_) gtk_widget_grab_focus(view_);
  }

  void changed(Change what) override {
    if (!outer_) return;
    ++pushing_;
    apply(what);
    --pushing_;
  }

 private:
  void apply(Change what) {
    switch (what) {
      case Change::Bounds: {
        gtk_widget_set_size_request(outer_, std::max(0, t_.Width()), std::max(0, t_.Height()));
        GtkWidget* parent = gtk_widget_get_parent(outer_);
        if (parent && GTK_IS_FIXED(parent))
          gtk_fixed_move(GTK_FIXED(parent), outer_, t_.Left(), t_.Top());
        break;
      }
      case Change::Visible:
        if (t_.Visible())
          gtk_widget_show(outer_);
        else
          gtk_widget_hide(outer_);
        break;
      case Change::Enabled:
        gtk_widget_set_sensitive(outer_, t_.Enabled());
        break;
      case Change::Font: {
        PangoFontDescription* d = newFontDescription(t_.Font());
        gtk_widget_modify_font(view_, d);
        pango_font_description_free(d);
        break;
      }
      case Change::Items:
        fill();
        break;
      case Change::Other:
        pushSort();
        pushSelection();
        break;
      default:
        break;
    }
  }

  void fill() {
    // Filled unsorted, then sorted once: appending to a sorted store re-sorts at every row.
    gtk_tree_sortable_set_sort_column_id(
        GTK_TREE_SORTABLE(store_), GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID, GTK_SORT_ASCENDING);
    gtk_list_store_clear(store_);
    forgetPictures();
    const auto& rows = t_.Rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      GtkTreeIter it;
      gtk_list_store_append(store_, &it);
      for (std::size_t c = 0; c < t_.Columns().size(); ++c) {
        if (t_.Columns()[c].picture) {
          gtk_list_store_set(store_, &it, pictureText_[c], displayText(rows[r][c].text).c_str(),
                             -1);
        } else {
          gtk_list_store_set(store_, &it, static_cast<gint>(c),
                             displayText(rows[r][c].text).c_str(), -1);
        }
      }
      gtk_list_store_set(store_, &it, indexColumn_, static_cast<gint>(r), -1);
    }
    // Each column as wide as its texts and its title want.
    for (std::size_t c = 0; c < t_.Columns().size(); ++c) {
      GtkTreeViewColumn* col = gtk_tree_view_get_column(GTK_TREE_VIEW(view_), static_cast<gint>(c));
      gtk_tree_view_column_set_fixed_width(col, std::max(t_.textsWidth(c), titleWidth(col)));
    }
    pushSort();
    pushSelection();
  }

  void pushSort() {
    const int c = t_.SortColumn();
    gtk_tree_sortable_set_sort_column_id(
        GTK_TREE_SORTABLE(store_), c < 0 ? GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID : c,
        t_.SortAscending() ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING);
  }

  void pushSelection() {
    GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view_));
    if (!t_.Selected()) {
      gtk_tree_selection_unselect_all(sel);
      return;
    }
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store_), &it); ok;
         ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(store_), &it)) {
      gint index = -1;
      gtk_tree_model_get(GTK_TREE_MODEL(store_), &it, indexColumn_, &index, -1);
      if (index >= 0 && static_cast<std::size_t>(index) == *t_.Selected()) {
        gtk_tree_selection_select_iter(sel, &it);
        GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(store_), &it);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view_), path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
        return;
      }
    }
  }

  struct PictureColumn {
    TablePeer* peer;
    std::size_t column;
    std::vector<GdkPixbuf*> drawn;  // by row, made on first use
  };

  void forgetPictures() {
    for (auto& p : pictures_) {
      for (GdkPixbuf* pb : p->drawn)
        if (pb) g_object_unref(pb);
      p->drawn.clear();
    }
  }

  static void pictureData(GtkTreeViewColumn*, GtkCellRenderer* renderer, GtkTreeModel* model,
                          GtkTreeIter* it, gpointer data) {
    auto* p = static_cast<PictureColumn*>(data);
    gint index = -1;
    gtk_tree_model_get(model, it, p->peer->indexColumn_, &index, -1);
    const auto& rows = p->peer->t_.Rows();
    GdkPixbuf* pb = nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < rows.size()) {
      const auto row = static_cast<std::size_t>(index);
      if (p->drawn.size() < rows.size()) p->drawn.resize(rows.size(), nullptr);
      if (!p->drawn[row]) {
        cairo_surface_t* s = p->peer->t_.cellPicture(row, p->column);
        p->drawn[row] = pixbufOfSurface(s);
        cairo_surface_destroy(s);
      }
      pb = p->drawn[row];
    }
    g_object_set(renderer, "pixbuf", pb, nullptr);
  }

  static void onSelectionChanged(GtkTreeSelection* sel, gpointer data) {
    auto* self = static_cast<TablePeer*>(data);
    if (self->pushing_) return;
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    std::optional<std::size_t> row;
    if (gtk_tree_selection_get_selected(sel, &model, &it)) {
      gint index = -1;
      gtk_tree_model_get(model, &it, self->indexColumn_, &index, -1);
      if (index >= 0) row = static_cast<std::size_t>(index);
    }
    self->t_.selectFromUser(row);
  }

  static void onSortChanged(GtkTreeSortable* sortable, gpointer data) {
    auto* self = static_cast<TablePeer*>(data);
    if (self->pushing_) return;
    gint id = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    const bool sorted = gtk_tree_sortable_get_sort_column_id(sortable, &id, &order);
    self->t_.sortFromUser(sorted ? id : -1, order == GTK_SORT_ASCENDING);
  }

  GtkBackend& be_;
  Table& t_;
  GtkListStore* store_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkWidget* outer_ = nullptr;
  int indexColumn_ = 0;
  std::map<std::size_t, int> pictureText_;  // table column -> store column of its text
  int pushing_ = 0;
  std::vector<std::unique_ptr<SortData>> sortData_;
  std::vector<std::unique_ptr<PictureColumn>> pictures_;
};

}  // namespace

std::unique_ptr<Peer> makeTablePeer(GtkBackend& be, Table& t, GtkWidget*& outer) {
  auto peer = std::make_unique<TablePeer>(be, t);
  outer = peer->outer();
  return peer;
}

GtkWidget* tableViewOf(GtkWidget* outer) {
  return outer && GTK_IS_SCROLLED_WINDOW(outer) ? gtk_bin_get_child(GTK_BIN(outer)) : nullptr;
}

}  // namespace frac

namespace frac {

void GtkBackend::buildTable(Table& t, GtkWidget* parentFixed) {
  GtkWidget* w = nullptr;
  std::unique_ptr<Peer> peer = makeTablePeer(*this, t, w);
  gtk_fixed_put(GTK_FIXED(parentFixed), w, t.Left(), t.Top());
  Peer* raw = peer.get();
  t.attachPeer(std::move(peer));
  for (Change c : {Change::Bounds, Change::Font, Change::Items, Change::Other, Change::Enabled,
                   Change::Visible})
    raw->changed(c);
}

}  // namespace frac
