// The table control without a display: the order shown, the title clicks, the selection and
// the pictures of picture cells.
#include "components/table.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/application.h"
#include "components/headless/headless_backend.h"
#include "components/text.h"

namespace frac {
namespace {

struct TableTest : ::testing::Test {
  TableTest() {
    t = form.make<Table>("T", &form);
    t->setColumns({{"Nom", 80, SortKind::Text, false}, {"N", 40, SortKind::Number, false}});
    // Program's order: 0 "bob" 3, 1 "Alice" 1, 2 "Émile" 3, 3 "alice" 2, 4 "Chloé" 3.
    t->setRows({{{"bob", 0, nullptr}, {"3", 3, nullptr}},
                {{"Alice", 0, nullptr}, {"1", 1, nullptr}},
                {{"Émile", 0, nullptr}, {"3", 3, nullptr}},
                {{"alice", 0, nullptr}, {"2", 2, nullptr}},
                {{"Chloé", 0, nullptr}, {"3", 3, nullptr}}});
    form.Show();
  }
  HeadlessBackend backend;
  VirtualClock clock;
  Application app{backend, clock};
  Form form{app, "F"};
  Table* t;
};

using Order = std::vector<std::size_t>;

TEST_F(TableTest, OrderShownForEachSort) {
  struct Case {
    int column;
    bool ascending;
    Order order;
  };
  // Text ignores letter case (Alice and alice tie, kept in the program's order); numbers tie
  // the same way; going down is going up turned round, ties included.
  for (const Case& c : {Case{-1, true, {0, 1, 2, 3, 4}}, Case{0, true, {1, 3, 0, 4, 2}},
                        Case{0, false, {2, 4, 0, 3, 1}}, Case{1, true, {1, 3, 0, 2, 4}},
                        Case{1, false, {4, 2, 0, 3, 1}}}) {
    t->setSort(c.column, c.ascending);
    EXPECT_EQ(t->displayOrder(), c.order) << "column " << c.column << " up " << c.ascending;
  }
  // A column that does not exist leaves the sort as it was.
  t->setSort(7, true);
  EXPECT_EQ(t->SortColumn(), 1);
}

TEST_F(TableTest, TitleClicksAsTheWidgetDoes) {
  t->clickTitle(1);
  EXPECT_EQ(t->SortColumn(), 1);
  EXPECT_TRUE(t->SortAscending());
  t->clickTitle(1);
  EXPECT_FALSE(t->SortAscending());
  // Another column starts going up again.
  t->clickTitle(0);
  EXPECT_EQ(t->SortColumn(), 0);
  EXPECT_TRUE(t->SortAscending());
  // Nothing happens on a table the user cannot reach.
  t->setEnabled(false);
  t->clickTitle(1);
  EXPECT_EQ(t->SortColumn(), 0);
  t->setEnabled(true);
  t->setVisible(false);
  t->clickTitle(1);
  EXPECT_EQ(t->SortColumn(), 0);
}

TEST_F(TableTest, SelectionByTheUserAndByTheProgram) {
  std::vector<std::optional<std::size_t>> seen;
  t->OnSelect = [&](Component*) { seen.push_back(t->Selected()); };
  t->selectFromUser(2);
  t->selectFromUser(2);  // no change, no event
  t->selectFromUser(9);  // no such row: nothing selected
  t->setSelected(4);     // the program's own choice says nothing
  EXPECT_EQ(seen, (std::vector<std::optional<std::size_t>>{2, std::nullopt}));
  EXPECT_EQ(t->Selected(), 4u);
  // New rows drop the selection; short rows get empty cells.
  t->setRows({{{"x", 0, nullptr}}});
  EXPECT_FALSE(t->Selected());
  ASSERT_EQ(t->Rows()[0].size(), 2u);
  EXPECT_EQ(t->Rows()[0][1].text, "");
  // An error in the handler reaches the error box; the selection is made.
  t->OnSelect = [](Component*) { throw std::runtime_error("Erreur de test"); };
  t->selectFromUser(0);
  EXPECT_EQ(backend.errors, (std::vector<std::string>{"Erreur de test"}));
  EXPECT_EQ(t->Selected(), 0u);
}

TEST_F(TableTest, PictureCellsAreDrawnAtTheColumnsSize) {
  Table* p = form.make<Table>("P", &form);
  p->setColumns({{"Courbe", 30, SortKind::Number, true}});
  p->pictureHeight = 12;
  p->setRows({{{"dessin", 0,
                [](cairo_t* cr, int w, int h) {
                  cairo_set_source_rgb(cr, 1, 0, 0);
                  cairo_rectangle(cr, 0, 0, w / 2, h);
                  cairo_fill(cr);
                }}},
              {{"rien", 0, nullptr}}});
  cairo_surface_t* s = p->cellPicture(0, 0);
  ASSERT_EQ(cairo_image_surface_get_width(s), 30);
  ASSERT_EQ(cairo_image_surface_get_height(s), 12);
  auto px = [](cairo_surface_t* s, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                  y * cairo_image_surface_get_stride(s))[x];
  };
  EXPECT_EQ(px(s, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(px(s, 14, 11), 0xFFFF0000u);
  EXPECT_EQ(px(s, 15, 0), 0u);
  cairo_surface_destroy(s);
  // A cell without drawing, or out of range, is a transparent picture.
  for (auto [r, c] : {std::pair<std::size_t, std::size_t>{1, 0}, {5, 0}}) {
    s = p->cellPicture(r, c);
    EXPECT_EQ(px(s, 0, 0), 0u);
    cairo_surface_destroy(s);
  }
}

// Rows of another size than the columns come from a fault of the program: each is brought to one
// cell per column (its cells kept), so that sorting, drawing and showing never read past it,
// and a debug build says so.
TEST_F(TableTest, RowsOfTheWrongSizeAreBroughtToTheColumns) {
  std::vector<std::string> said;
  const guint handler = g_log_set_handler(
      nullptr, G_LOG_LEVEL_WARNING,
      [](const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
        static_cast<std::vector<std::string>*>(data)->push_back(message);
      },
      &said);
  t->setRows({{{"court", 0, nullptr}},
              {{"juste", 0, nullptr}, {"2", 2, nullptr}},
              {{"long", 0, nullptr}, {"1", 1, nullptr}, {"de trop", 9, nullptr}},
              {}});
  g_log_remove_handler(nullptr, handler);
  ASSERT_EQ(t->Rows().size(), 4u);
  for (const TableRow& r : t->Rows()) EXPECT_EQ(r.size(), 2u);
  EXPECT_EQ(t->Rows()[0][0].text, "court");
  EXPECT_EQ(t->Rows()[2][1].text, "1");
  t->setSort(1, true);
  EXPECT_EQ(t->displayOrder(), (Order{0, 3, 2, 1}));
  EXPECT_GT(t->columnWidth(1), 0);
#ifdef NDEBUG
  EXPECT_TRUE(said.empty());
#else
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[0], "table T: row 0 has 1 cells for 2 columns");
  EXPECT_EQ(said[2], "table T: row 3 has 0 cells for 2 columns");
#endif
}

// A column is shown wide enough for its whole title and for its widest text, within a quarter
// of the table's width; the last column takes what is left and is never widened by its texts.
TEST_F(TableTest, ColumnsAreWideEnoughForTheirTitleAndTexts) {
  Table* w = form.make<Table>("W", &form);
  w->setBounds({0, 0, 800, 200});
  const std::string longTitle = "Points au fil des niveaux, titre bien plus long";
  w->setColumns({{"N", 50, SortKind::Number, false},
                 {longTitle, 40, SortKind::Text, false},
                 {"Nom", 60, SortKind::Text, false},
                 {"Fin", 60, SortKind::Text, false}});
  const std::string name = "Maximilien-Alexandre";
  const std::string huge(300, 'W');
  w->setRows({{{"1", 1, nullptr}, {"", 0, nullptr}, {"Lou", 0, nullptr}, {huge, 0, nullptr}},
              {{"2", 2, nullptr}, {"", 0, nullptr}, {name, 0, nullptr}, {"", 0, nullptr}},
              {{"3", 3, nullptr}, {"", 0, nullptr}, {huge, 0, nullptr}, {"", 0, nullptr}}});
  auto measured = [](const std::string& s) { return measureText(Font{}, s).width; };
  // Narrow texts and a short title keep the width the program gave.
  EXPECT_EQ(w->columnWidth(0), 50);
  EXPECT_GT(w->columnWidth(1), measured(longTitle) + 16);  // the title and the sort arrow
  EXPECT_LE(w->columnWidth(1), measured(longTitle) + 48);
  // The long name fits; the huge text is held to a quarter of the width.
  const int nom = w->columnWidth(2);
  EXPECT_EQ(nom, 200);
  w->setRows({{{"1", 1, nullptr}, {"", 0, nullptr}, {name, 0, nullptr}, {huge, 0, nullptr}}});
  EXPECT_GT(w->columnWidth(2), measured(name));
  EXPECT_LT(w->columnWidth(2), 200);
  EXPECT_EQ(w->columnWidth(3), 60);
  EXPECT_EQ(w->columnWidth(9), 0);
}

}  // namespace
}  // namespace frac
