// The real window under each language the program ships, with the real catalogues and the
// language's own locale: every text a screen reader reads (captions, labels, fields, menus, the
// window's title, the message boxes) is one of the catalogue's translations and none is left in
// French; every text fits its control as drawn in the control's own font, on the entry panel,
// the working screen of a run and of learning mode, and the end panel; a level played by the
// keyboard to its verdict; the pieces of a strip cut in 7 named in the language. French, with
// no catalogue, is the table's first row: the same checks, each text being the code's own.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "components/i18n.h"
#include "players/playerfile.h"
#include "support/cut_buttons.h"
#include "support/gtk_program.h"

namespace frac {
namespace {

using testing::GtkProgram;
using testing::MessageBox;

// ---- The catalogue as its translators wrote it (the .po file, not the compiled one).

struct Entry {
  std::vector<std::string> french;  // msgid, and msgid_plural
  std::vector<std::string> forms;   // msgstr, or each msgstr[n]
};

std::string unquote(std::string_view s) {
  const auto open = s.find('"'), close = s.rfind('"');
  std::string out;
  if (open == std::string_view::npos || close <= open) return out;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (s[i] != '\\' || i + 1 >= close) {
      out += s[i];
      continue;
    }
    const char e = s[++i];
    out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
  }
  return out;
}

std::vector<Entry> readCatalogue(const std::string& path) {
  std::ifstream in(path);
  std::vector<Entry> entries;
  Entry e;
  std::string* last = nullptr;
  auto flush = [&] {
    if (!e.french.empty() && !e.french[0].empty()) entries.push_back(e);
    e = {};
    last = nullptr;
  };
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("msgctxt") || (line.starts_with("msgid ") && !e.forms.empty())) flush();
    if (line.starts_with("msgid")) {
      e.french.push_back(unquote(line));
      last = &e.french.back();
    } else if (line.starts_with("msgstr")) {
      e.forms.push_back(unquote(line));
      last = &e.forms.back();
    } else if (line.starts_with("\"") && last) {
      *last += unquote(line);
    }
  }
  flush();
  return entries;
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t"), last = s.find_last_not_of(" \t");
  return first == std::string_view::npos ? std::string()
                                         : std::string(s.substr(first, last - first + 1));
}

// A text with its printf conversions as a pattern that the shown text, its spaces around taken
// off, must match whole.
std::regex patternOf(const std::string& text) {
  const std::string format = trim(text);
  static const std::regex conversion(R"(%(\d+\$)?[-+ #0]*\d*(\.\d+)?(l|ll|z)?[dusfgx])");
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  std::string out;
  std::size_t at = 0;
  for (std::sregex_iterator it(format.begin(), format.end(), conversion), end; it != end; ++it) {
    out += std::regex_replace(format.substr(at, it->position() - at), special, R"(\$&)");
    out += "(.+)";
    at = it->position() + it->length();
  }
  out += std::regex_replace(format.substr(at), special, R"(\$&)");
  return std::regex(out);
}

bool hasLetter(std::string_view s) {
  for (char c : s)
    if (std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80)) return true;
  return false;
}

// What a language's texts may be: its catalogue's translations (the French texts for French)
// and, to be refused, the French texts the catalogue translates otherwise.
class Texts {
 public:
  Texts(const std::vector<Entry>& catalogue, bool french) {
    for (const Entry& e : catalogue) {
      const std::vector<std::string>& own = french ? e.french : e.forms;
      for (const std::string& t : own)
        if (hasLetter(t)) allowed_.push_back(patternOf(t));
      if (french) continue;
      for (const std::string& f : e.french) {
        bool same = false;
        for (const std::string& t : e.forms) same |= t == f;
        if (!same && hasLetter(f)) french_.push_back(patternOf(f));
      }
    }
  }
  // Each line of the text is made of the catalogue's texts in the language (the program joins
  // some after a full stop or a colon), none a French one left.
  ::testing::AssertionResult inLanguage(const std::string& where, const std::string& text) const {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (isToolkitWord(trim(line))) continue;
      std::vector<std::string> parts;
      const bool known = covered(line, parts);
      parts.push_back(trim(line));
      for (const std::string& part : parts)
        if (matches(french_, part))
          return ::testing::AssertionFailure() << where << ": \"" << part << "\" is left in French";
      if (!known)
        return ::testing::AssertionFailure()
               << where << ": \"" << line << "\" is no text of the catalogue";
    }
    return ::testing::AssertionSuccess();
  }
  static constexpr const char* kPlayer = "Léa";
  // A message box's button and the name of its kind are the toolkit's own, in the toolkit's
  // words for the language.
  static bool isToolkitWord(const std::string& s) {
    for (const char* stock : {GTK_STOCK_OK, GTK_STOCK_DIALOG_INFO}) {
      GtkStockItem item;
      if (!gtk_stock_lookup(stock, &item)) continue;
      std::string label;
      for (const char* c = item.label; *c; ++c)
        if (*c != '_') label += *c;
      if (s == label) return true;
    }
    return false;
  }

 private:
  // The text, or the text without the full stop the program puts after it.
  static bool matches(const std::vector<std::regex>& patterns, const std::string& s) {
    for (const std::regex& r : patterns)
      if (std::regex_match(s, r) ||
          (s.ends_with('.') && std::regex_match(s.substr(0, s.size() - 1), r)))
        return true;
    return false;
  }
  bool allowedPart(const std::string& s) const {
    // The summary's first line is its control's name, in every language as in French.
    return !hasLetter(s) || s == kPlayer || s == "LiBilan" || matches(allowed_, s);
  }
  // The line cut after its stops and colons into parts that are each a text of the language.
  bool covered(const std::string& line, std::vector<std::string>& parts) const {
    std::vector<std::size_t> cuts{0};
    for (std::size_t i = 1; i < line.size(); ++i)
      if (line[i - 1] == ':' ||
          (line[i] == ' ' && std::string_view(".!?").find(line[i - 1]) != std::string_view::npos))
        cuts.push_back(i);
    cuts.push_back(line.size());
    std::vector<int> from(cuts.size(), -1);
    from[0] = 0;
    for (std::size_t a = 0; a < cuts.size(); ++a) {
      if (from[a] < 0) continue;
      for (std::size_t b = a + 1; b < cuts.size(); ++b)
        if (from[b] < 0 &&
            allowedPart(trim(std::string_view(line).substr(cuts[a], cuts[b] - cuts[a]))))
          from[b] = static_cast<int>(a);
    }
    if (from.back() < 0) return false;
    for (std::size_t b = cuts.size() - 1; b > 0; b = static_cast<std::size_t>(from[b]))
      parts.push_back(trim(std::string_view(line).substr(cuts[from[b]], cuts[b] - cuts[from[b]])));
    return true;
  }
  std::vector<std::regex> allowed_;
  std::vector<std::regex> french_;
};

// ---- What a screen reader reads: the accessible objects of a window, through the toolkit's
// accessibility module.

struct Read {
  std::string where;
  std::string text;
};

void readAccessible(AtkObject* o, const std::string& path, std::vector<Read>& out) {
  const AtkRole role = atk_object_get_role(o);
  // The players' list and the summary show a file's lines and figures: no texts of the program.
  // The board's pieces are named by the program's ordinals, not by a catalogue: read apart.
  if (role == ATK_ROLE_TABLE || role == ATK_ROLE_TREE_TABLE || role == ATK_ROLE_SCROLL_PANE ||
      role == ATK_ROLE_LIST_ITEM)
    return;
  const std::string here = path + "/" + atk_role_get_name(role);
  const char* name = atk_object_get_name(o);
  if (name && *name) out.push_back({here, name});
  if (ATK_IS_TEXT(o) && (role == ATK_ROLE_LABEL || role == ATK_ROLE_TEXT)) {
    gchar* t = atk_text_get_text(ATK_TEXT(o), 0, -1);
    if (t && *t) out.push_back({here + "(text)", t});
    g_free(t);
  }
  const gint n = atk_object_get_n_accessible_children(o);
  for (gint i = 0; i < n; ++i) {
    AtkObject* child = atk_object_ref_accessible_child(o, i);
    if (!child) continue;
    readAccessible(child, here, out);
    g_object_unref(child);
  }
}

std::vector<Read> readWindow(GtkWidget* toplevel) {
  std::vector<Read> out;
  readAccessible(gtk_widget_get_accessible(toplevel), "", out);
  return out;
}

// ---- Fitting: each text measured in the font its widget draws with, against its room.

void collectWidgets(GtkWidget* w, gpointer out) {
  static_cast<std::vector<GtkWidget*>*>(out)->push_back(w);
  if (GTK_IS_CONTAINER(w)) gtk_container_forall(GTK_CONTAINER(w), collectWidgets, out);
}

// Mapped, and shown with every widget it lies in.
bool shows(GtkWidget* w) {
  if (!gtk_widget_get_mapped(w)) return false;
  for (; w; w = gtk_widget_get_parent(w))
    if (!gtk_widget_get_visible(w)) return false;
  return true;
}

std::string describe(GtkWidget* w) {
  std::string s = G_OBJECT_TYPE_NAME(w);
  if (GTK_IS_LABEL(w)) s += " \"" + std::string(gtk_label_get_text(GTK_LABEL(w))) + "\"";
  if (GTK_IS_ENTRY(w)) s += " \"" + std::string(gtk_entry_get_text(GTK_ENTRY(w))) + "\"";
  return s;
}

// The widget a label is the text of: the button or menu item it lies in, else itself.
GtkWidget* controlOf(GtkWidget* label) {
  for (GtkWidget* w = gtk_widget_get_parent(label); w; w = gtk_widget_get_parent(w))
    if (GTK_IS_BUTTON(w) || GTK_IS_MENU_ITEM(w)) return w;
  return label;
}

// Every label and field that shows (menus' items, buttons' captions, labels, fields): its text,
// as drawn in its own font, within its control's face (inside a button's or field's frame); a
// line no wider than that face; and the control within the window.
void expectTextsFit(GtkProgram& p, const std::string& screen) {
  SCOPED_TRACE(screen);
  std::vector<GtkWidget*> all;
  collectWidgets(p.window(), &all);
  const GtkAllocation window = p.window()->allocation;
  int checked = 0;
  for (GtkWidget* w : all) {
    if (!shows(w)) continue;
    PangoRectangle ink, logical;
    GtkWidget* control = w;
    // The face's place and size, in the coordinates the text is drawn in.
    GdkRectangle face{};
    if (GTK_IS_LABEL(w)) {
      if (!hasLetter(gtk_label_get_text(GTK_LABEL(w)))) continue;
      pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(w)), &ink, &logical);
      gint x = 0, y = 0;
      gtk_label_get_layout_offsets(GTK_LABEL(w), &x, &y);
      control = controlOf(w);
      face = control->allocation;
      // A label of its own is its text's logical box (a glyph's ink may lean a pixel out of it,
      // as in French); a caption's ink keeps inside its button's frame.
      if (control == w) ink = logical;
      ink.x += x;
      ink.y += y;
      if (control != w) {
        const int dx = control->style->xthickness, dy = control->style->ythickness;
        face = {face.x + dx, face.y + dy, face.width - 2 * dx, face.height - 2 * dy};
      }
    } else if (GTK_IS_ENTRY(w)) {
      if (!hasLetter(gtk_entry_get_text(GTK_ENTRY(w)))) continue;
      pango_layout_get_pixel_extents(gtk_entry_get_layout(GTK_ENTRY(w)), &ink, &logical);
      // The text's own window; the layout's offsets are in the entry's window, as that one's.
      gdk_drawable_get_size(gtk_entry_get_text_window(GTK_ENTRY(w)), &face.width, &face.height);
      gint x = 0, y = 0;
      gtk_entry_get_layout_offsets(GTK_ENTRY(w), &x, &y);
      gint tx = 0, ty = 0;
      gdk_window_get_position(gtk_entry_get_text_window(GTK_ENTRY(w)), &tx, &ty);
      ink.x = logical.x + x - tx;
      ink.y = logical.y + y - ty;
      ink.width = logical.width;
      ink.height = logical.height;
    } else {
      continue;
    }
    ++checked;
    EXPECT_LE(logical.width, face.width) << describe(w) << " is wider than its control";
    EXPECT_TRUE(ink.x >= face.x && ink.y >= face.y && ink.x + ink.width <= face.x + face.width &&
                ink.y + ink.height <= face.y + face.height)
        << describe(w) << " is drawn at " << ink.x << "," << ink.y << " " << ink.width << "x"
        << ink.height << ", out of its control's face at " << face.x << "," << face.y << " "
        << face.width << "x" << face.height;
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(control, p.window(), 0, 0, &x, &y);
    EXPECT_LE(x + control->allocation.width, window.width)
        << describe(w) << " runs out of the window";
  }
  EXPECT_GT(checked, 3);
}

// A label sized to its text keeps to its place: inside its parent, clear of the fields,
// buttons, lists and panels beside it (a panel lying over the whole label covers it by design).
void expectLabelsKeepTheirPlace(const Container& parent, const std::string& screen) {
  for (const Control* c : parent.Controls()) {
    if (const auto* inner = dynamic_cast<const Container*>(c); inner && inner->Showing())
      expectLabelsKeepTheirPlace(*inner, screen);
    const auto* l = dynamic_cast<const Label*>(c);
    if (!l || !l->Showing() || !l->AutoSize() || !hasLetter(l->Caption())) continue;
    const Rect box = l->BoundsRect();
    EXPECT_EQ(unite(box, {0, 0, parent.Width(), parent.Height()}),
              (Rect{0, 0, parent.Width(), parent.Height()}))
        << screen << ": " << l->Name() << " \"" << l->Caption() << "\" runs out of "
        << parent.Name();
    for (const Control* other : parent.Controls()) {
      if (other == c || !other->Visible() || !other->windowed()) continue;
      const Rect both = intersect(box, other->BoundsRect());
      if (both.empty() || (dynamic_cast<const Panel*>(other) && both == box)) continue;
      ADD_FAILURE() << screen << ": " << l->Name() << " \"" << l->Caption() << "\" runs into "
                    << other->Name();
    }
  }
}

// ---- The languages

struct Language {
  const char* code;
  const char* locale;
  const char* seventh;  // a seventh, as the board names it
  const char* date;     // 14 December 2026, as the locale writes it
};

const Language kLanguages[] = {
    {"fr", "fr_FR.UTF-8", "un septième", "14/12/2026"},
    {"de", "de_DE.UTF-8", "ein Siebtel", "14.12.2026"},
    {"en", "en_GB.UTF-8", "one seventh", "14/12/2026"},
    {"es", "es_ES.UTF-8", "un séptimo", "14/12/2026"},
    {"it", "it_IT.UTF-8", "un settimo", "14/12/2026"},
    {"pt", "pt_PT.UTF-8", "um sétimo", "14/12/2026"},
    {"pt_BR", "pt_BR.UTF-8", "um sétimo", "14/12/2026"},
};

// The first column of every row of a list box's tree view, as it shows them.
std::vector<std::string> listRows(GtkProgram& p, const ListBox& l) {
  GtkWidget* scrolled = p.backend.widgetOf(l);
  GtkWidget* view = scrolled ? gtk_bin_get_child(GTK_BIN(scrolled)) : nullptr;
  if (!view || !GTK_IS_TREE_VIEW(view)) return {"<no list>"};
  GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  std::vector<std::string> rows;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok;
       ok = gtk_tree_model_iter_next(model, &it)) {
    gchar* s = nullptr;
    gtk_tree_model_get(model, &it, 0, &s, -1);
    rows.emplace_back(s ? s : "");
    g_free(s);
  }
  return rows;
}

std::vector<std::string> shippedLanguages() {
  std::vector<std::string> codes;
  std::istringstream words(FRAC_LINGUAS);
  for (std::string w; words >> w;) codes.push_back(w);
  return codes;
}

std::string printName(const ::testing::TestParamInfo<Language>& info) {
  return info.param.code;
}

class InLanguage : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (!std::getenv("LOCPATH")) GTEST_SKIP() << "run through ctest: LOCPATH is not set";
    const Language& l = GetParam();
    for (const char* v : {"LC_ALL", "LANGUAGE", "LC_MESSAGES", "LANG"}) ::unsetenv(v);
    ::setenv("LC_ALL", l.locale, 1);
    ::setenv("LANGUAGE", l.code, 1);
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << l.locale << " is not in the fixture";
    initTranslations();
    ASSERT_EQ(uiLanguage(), l.code);
    french_ = std::string(l.code) == "fr";
    // French has no catalogue: its texts are the ids of any other.
    const std::string po = std::string(FRAC_PO_DIR) + "/" + (french_ ? "de" : l.code) + ".po";
    catalogue_ = readCatalogue(po);
    ASSERT_GT(catalogue_.size(), 100u) << po;
    texts_.emplace(catalogue_, french_);
  }
  void TearDown() override {
    for (const char* v : {"LC_ALL", "LANGUAGE"}) ::unsetenv(v);
    std::setlocale(LC_ALL, "C.UTF-8");
  }

  void expectReadInLanguage(GtkWidget* toplevel, const std::string& screen,
                            std::size_t atLeast = 20) {
    SCOPED_TRACE(screen);
    const std::vector<Read> read = readWindow(toplevel);
    EXPECT_GE(read.size(), atLeast);
    for (const Read& r : read) EXPECT_TRUE(texts_->inLanguage(r.where, r.text));
  }

  void expectScreen(GtkProgram& p, const std::string& screen) {
    p.settle();
    expectReadInLanguage(p.window(), screen);
    expectTextsFit(p, screen);
    expectLabelsKeepTheirPlace(p.f, screen);
  }

  // Alt and the button's letter, as the language's caption underlines it.
  void altKey(GtkProgram& p, const Button& b) {
    ASSERT_NE(b.mnemonic, 0) << b.Name();
    p.key(gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(b.mnemonic))), GDK_MOD1_MASK);
    p.settle();
  }

  // A board of one strip, the strip marked and selected by the keys, then cut by Alt and the
  // cut button's letter.
  void cutOneStripBy(GtkProgram& p, int k) {
    TForm1& f = p.f;
    altKey(p, *f.BitBtn6);
    ASSERT_NE(f.Dpanel, nullptr);
    f.Eunite->SetFocus();
    p.key(GDK_KEY_Tab);
    ASSERT_TRUE(f.Dpanel->Focused());
    p.key(GDK_KEY_Down);
    p.key(GDK_KEY_space);
    ASSERT_TRUE(f.pieces[1].selected);
    altKey(p, testing::requireCutButton(f, k));
    ASSERT_EQ(f.st.nbShapes, 1 + k);
  }

  // The language's translation of a French text, the French when it has none.
  std::string translated(const std::string& french) const {
    if (french_) return french;
    for (const Entry& e : catalogue_)
      if (e.french[0] == french && !e.forms.empty() && !e.forms[0].empty()) return e.forms[0];
    return french;
  }

  bool french_ = false;
  std::vector<Entry> catalogue_;
  std::optional<Texts> texts_;
};

TEST(Languages, TheTableHoldsEveryShippedLanguage) {
  std::vector<std::string> table;
  for (const Language& l : kLanguages)
    if (std::string(l.code) != "fr") table.push_back(l.code);
  std::vector<std::string> shipped = shippedLanguages();
  std::sort(table.begin(), table.end());
  std::sort(shipped.begin(), shipped.end());
  EXPECT_EQ(table, shipped);
}

TEST_P(InLanguage, ALevelPlayedByTheKeyboardToItsVerdict) {
  GtkProgram p(3, {28, 2, 2009});
  TForm1& f = p.f;
  std::vector<std::string> boxes;
  p.onMessageBox([&](MessageBox& box) {
    boxes.push_back(box.text);
    expectReadInLanguage(box.dialog, "message box \"" + box.text + "\"", 3);
    p.pressOk(box);
  });
  expectScreen(p, "entry panel");

  // Registration: the field emptied by a double click, the name typed, Alt and the letter of
  // "Inscrire".
  const testing::Point field = p.toWindow(*f.Edit2, 40, 18);
  p.press(field);
  p.press(field);
  ASSERT_EQ(f.Edit2->Text(), "");
  p.typeText(Texts::kPlayer);
  altKey(p, *f.Button5);
  ASSERT_EQ(f.ComboBox1->Items(), std::vector<std::string>{Texts::kPlayer});
  // Chosen by typing the name into the roster.
  p.pressWidget(gtk_bin_get_child(GTK_BIN(p.backend.widgetOf(*f.ComboBox1))));
  p.key(GDK_KEY_End);
  for (std::size_t left = g_utf8_strlen(f.ComboBox1->Text().c_str(), -1); left > 0; --left)
    p.key(GDK_KEY_BackSpace);
  p.typeText(Texts::kPlayer);
  ASSERT_EQ(f.st.joueur, Texts::kPlayer);
  expectScreen(p, "entry panel, a player chosen");

  altKey(p, *f.BitBtn1);  // play
  ASSERT_TRUE(f.commence->Showing());
  expectScreen(p, "a run prepared");
  altKey(p, *f.commence);  // begin
  ASSERT_TRUE(f.Timer2->Enabled());
  expectScreen(p, "an exercise");

  // Ten exercises answered right; before the second, a wrong count.
  for (int answered = 0; answered < 10; ++answered) {
    SCOPED_TRACE("exercise " + std::to_string(answered + 1));
    const int asked = f.st.ex.nbDemande;
    ASSERT_NE(testing::cutButton(f, asked), nullptr) << asked;
    if (answered == 1) {
      ASSERT_NO_FATAL_FAILURE(cutOneStripBy(p, asked == 2 ? 3 : 2));
      altKey(p, *f.BitBtn5);  // check
      ASSERT_EQ(f.st.points, 1);
      expectScreen(p, "an exercise answered wrongly");
    }
    ASSERT_NO_FATAL_FAILURE(cutOneStripBy(p, asked));
    altKey(p, *f.BitBtn5);
    ASSERT_EQ(f.st.points, answered + 1);
    p.clock.advance(500);
  }

  // The level clock runs out: passed.
  while (f.Timer2->Enabled()) ASSERT_TRUE(p.clock.advanceToNext());
  p.settle();
  ASSERT_TRUE(f.Fini->Showing());
  expectScreen(p, "the end panel, passed");
  const std::string passed = gtk_label_get_text(GTK_LABEL(p.backend.widgetOf(*f.Label4)));
  EXPECT_TRUE(texts_->inLanguage("the verdict", passed));

  // The boxes, in the order the French program shows them, each its catalogue's text.
  std::vector<std::string> frenchBoxes(11, "C'est bien !");
  frenchBoxes.insert(frenchBoxes.begin() + 1, "Non !\nPas le bon nombre de morceaux !");
  frenchBoxes.back() = "C'est fini pour cette fois.";
  ASSERT_EQ(boxes.size(), frenchBoxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_TRUE(texts_->inLanguage("box " + std::to_string(i + 1), boxes[i]));
    if (french_)
      EXPECT_EQ(boxes[i], frenchBoxes[i]);
    else
      EXPECT_NE(boxes[i], frenchBoxes[i]);
  }

  // "Continuer": level 2, begun and left to its clock without an answer: not passed.
  altKey(p, *f.BitBtn2);
  ASSERT_EQ(f.st.niveau, 2);
  expectScreen(p, "the next level prepared");
  altKey(p, *f.commence);
  ASSERT_TRUE(f.Timer2->Enabled());
  while (f.Timer2->Enabled()) ASSERT_TRUE(p.clock.advanceToNext());
  p.settle();
  ASSERT_TRUE(f.Fini->Showing());
  expectScreen(p, "the end panel, not passed");
  const std::string failed = gtk_label_get_text(GTK_LABEL(p.backend.widgetOf(*f.Label4)));
  EXPECT_NE(failed, passed);
  EXPECT_TRUE(texts_->inLanguage("the verdict", failed));
  ASSERT_EQ(boxes.size(), frenchBoxes.size() + 1);
  EXPECT_TRUE(texts_->inLanguage("the last box", boxes.back()));
}

TEST_P(InLanguage, LearningModeAndThePiecesSpokenNames) {
  GtkProgram p;
  TForm1& f = p.f;
  altKey(p, *f.BitBtn12);  // learning mode
  ASSERT_FALSE(f.Entree->Showing());
  ASSERT_NO_FATAL_FAILURE(cutOneStripBy(p, 7));
  expectScreen(p, "learning mode, a strip cut in 7");

  AtkObject* board = gtk_widget_get_accessible(p.backend.widgetOf(*f.Dpanel));
  ASSERT_EQ(atk_object_get_n_accessible_children(board), 7);
  for (int i = 0; i < 7; ++i) {
    AtkObject* seventh = atk_object_ref_accessible_child(board, i);
    ASSERT_NE(seventh, nullptr);
    EXPECT_STREQ(atk_object_get_name(seventh), GetParam().seventh) << i;
    g_object_unref(seventh);
  }
  // The board's own name and its pieces' descriptions are the language's too.
  std::vector<Read> read;
  readAccessible(board, "board", read);
  for (const Read& r : read) EXPECT_TRUE(texts_->inLanguage(r.where, r.text));
}

// A child's file, French bytes, chosen on the entry screen: its headings in the language, its
// results line in the language's form with the locale's date once the catalogue has that form
// (the file's bytes until then, and always in French), a line that does not parse as it stands;
// the file unchanged.
TEST_P(InLanguage, ThePlayersLinesOnTheEntryScreen) {
  testing::TempDir folder;
  const std::string dossier = folder.path() + "/";
  const std::string result = "14-12-26 -> Niveau 1 - Fractionner une unité : 10 point(s).";
  const std::string damaged = "14-12-26 -> Niveau 1 - Fractionner une unité : dix point(s).";
  const std::string bytes = "Ton niveau :\n2\nTes résultats :\n" + result + "\n" + damaged + "\n";
  testing::writeBytes(dossier + Texts::kPlayer, bytes);
  GtkProgram p(3, {14, 12, 2026}, dossier);
  TForm1& f = p.f;
  ASSERT_TRUE(p.waitFor([&] { return f.ComboBox1->Items().size() == 1; }));
  p.pressWidget(gtk_bin_get_child(GTK_BIN(p.backend.widgetOf(*f.ComboBox1))));
  p.key(GDK_KEY_End);
  for (std::size_t left = g_utf8_strlen(f.ComboBox1->Text().c_str(), -1); left > 0; --left)
    p.key(GDK_KEY_BackSpace);
  p.typeText(Texts::kPlayer);
  ASSERT_EQ(f.st.joueur, Texts::kPlayer);
  p.settle();

  const std::vector<std::string> rows = listRows(p, *f.ListBox1);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], translated("Ton niveau :"));
  EXPECT_EQ(rows[1], "2");
  EXPECT_EQ(rows[2], translated("Tes résultats :"));
  const std::string form = translated("%s -> Niveau %d - %s : %s.");
  if (form == "%s -> Niveau %d - %s : %s.") {
    EXPECT_EQ(rows[3], result);
  } else {
    EXPECT_TRUE(rows[3].starts_with(GetParam().date)) << rows[3];
    EXPECT_TRUE(std::regex_match(rows[3], patternOf(form))) << rows[3] << " / " << form;
    const std::string activity = translated("Fractionner une unité");
    EXPECT_NE(rows[3].find(activity), std::string::npos) << rows[3];
  }
  EXPECT_EQ(rows[4], damaged);
  if (french_) {
    EXPECT_EQ(rows, splitLines(bytes));
  }
  EXPECT_EQ(testing::readBytes(dossier + Texts::kPlayer), bytes);
}

INSTANTIATE_TEST_SUITE_P(Shipped, InLanguage, ::testing::ValuesIn(kLanguages), printName);

}  // namespace
}  // namespace frac

int main(int argc, char** argv) {
  // The toolkit's accessibility module: what a screen reader reads of every widget.
  g_setenv("GTK_MODULES", "gail", TRUE);
  return frac::testing::guiTestMain(argc, argv);
}
