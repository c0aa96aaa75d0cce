#include "app/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/cut_sizes.h"
#include "app/form1.h"
#include "components/i18n.h"

namespace frac {

namespace {

constexpr TColor kPink = 0xFCE3FC;
constexpr Font kDefault{};
Font ubuntu(int h, FontStyle s = FontStyle::Regular, TColor c = clBlack) {
  return {"Ubuntu", h, s, c};
}
Font unbatang(int h, FontStyle s = FontStyle::Regular, TColor c = clBlack) {
  return {"UnBatang", h, s, c};
}
constexpr FontStyle B = FontStyle::Bold;
constexpr FontStyle R = FontStyle::Regular;
const Pen kFramePen{clPurple, 2};

// The cut buttons sit in one row on the strip under the board, in the tab order after "Bande
// unité"; the working screen's other commands come after them.
constexpr int kFirstCutTab = 6;
constexpr int kAfterCuts = kFirstCutTab + static_cast<int>(kCutCount);
constexpr int kCutRowLeft = 140, kCutRowRight = 822, kCutTop = 521, kCutHeight = 30;
constexpr int kCutWidest = 125, kCutGap = 14;

// The captions are French and marked for the template; translated where they are put on their
// controls. "unité" and "Bande unité" are marked once, as the plural texts of the strip count.
// clang-format off
const std::array<LayoutRow, 40>& rows() {
  static const std::array<LayoutRow, 40> table{{
      // The working area, on the form.
      {.name = "ShSelec2", .kind = Kind::RoundShape, .box = {850, 540, 122, 77},
       .pen = kFramePen, .brush = {kPink, BrushStyle::Clear}},
      {.name = "ShSelec", .kind = Kind::RoundShape, .box = {121, 580, 716, 59},
       .pen = kFramePen, .brush = {kPink, BrushStyle::Solid}},
      {.name = "Label1", .kind = Kind::Label, .box = {35, 19, 384, 25},
       .text = N_("Travail sur le fractionnement. La consigne : ..."), .color = 0xB2F8C5,
       .font = unbatang(19), .opaque = true},
      {.name = "Ldivid", .kind = Kind::Label, .box = {53, 551, 13, 26}, .text = "1",
       .font = ubuntu(21)},
      {.name = "Lbarre", .kind = Kind::Label, .box = {40, 568, 43, 18}, .text = "______"},
      {.name = "Ldiviz", .kind = Kind::Label, .box = {53, 595, 13, 26}, .text = "1",
       .font = ubuntu(21)},
      {.name = "Lunite", .kind = Kind::Label, .box = {1060, 61, 35, 18}, .text = "unité"},
      {.name = "LSelec", .kind = Kind::Label, .box = {138, 600, 105, 20},
       .text = N_("Sélectionner :"), .font = ubuntu(16, B, 0x05057E)},
      {.name = "Shape1", .kind = Kind::RoundShape, .box = {121, 507, 716, 59},
       .pen = kFramePen, .brush = {kPink, BrushStyle::Solid}},
      {.name = "LBouts", .kind = Kind::Label, .box = {685, 590, 135, 17},
       .text = N_("Nombre de morceaux"), .font = ubuntu(13), .centred = true},
      {.name = "EdEfface1", .kind = Kind::Edit, .box = {883, 582, 50, 27}, .text = "1",
       .color = clWhite, .tab = kAfterCuts + 5, .onExit = &TForm1::EdEfface1Exit,
       .onKeyPress = &TForm1::EdEfface1KeyPress, .centred = true, .maxLength = 3},
      {.name = "LiBilan", .kind = Kind::Memo, .box = {1047, 127, 84, 90}, .text = "LiBilan",
       .tab = kAfterCuts + 4},
      {.name = "Eunite", .kind = Kind::Edit, .box = {1008, 56, 47, 29}, .text = "1",
       .color = clYellow, .font = ubuntu(16, B), .tab = kAfterCuts + 1, .onExit = &TForm1::EuniteExit,
       .onKeyPress = &TForm1::EuniteKeyPress, .centred = true, .maxLength = 3},
      {.name = "BitEffacer", .kind = Kind::BitBtn, .box = {487, 595, 170, 30},
       .text = N_("Effacer la sélection"), .color = 0x000DFF, .font = ubuntu(16, B), .tab = kAfterCuts + 0,
       .onClick = &TForm1::BitEffacerClick},
      {.name = "BitAucun", .kind = Kind::BitBtn, .box = {335, 595, 75, 30}, .text = N_("Aucun"),
       .color = 0x44A8F9, .font = ubuntu(16), .tab = kAfterCuts + 3, .onClick = &TForm1::BitAucunClick},
      {.name = "BitTout", .kind = Kind::BitBtn, .box = {255, 595, 75, 30}, .text = N_("Tout"),
       .color = 0x0026FF, .font = ubuntu(16, B, 0x045004), .tab = kAfterCuts + 2,
       .onClick = &TForm1::BitToutClick},
      {.name = "Panel2", .kind = Kind::Panel, .box = {1008, 560, 152, 70}, .color = clYellow,
       .tab = 4, .bevel = false},
      {.name = "Panel1", .kind = Kind::Panel, .box = {1026, 130, 137, 356}, .text = "Panel1",
       .tab = 3, .bevel = false},
      {.name = "Fini", .kind = Kind::Panel, .box = {253, 46, 448, 532}, .color = 0x00AA30,
       .visible = false, .tab = 2},
      {.name = "Entree", .kind = Kind::Panel, .box = {10, 10, 1150, 646}, .color = 0xFFDDDD,
       .tab = 1},
      {.name = "commence", .kind = Kind::BitBtn, .box = {142, 168, 214, 121},
       .text = N_("Commencer"), .color = clBlue, .font = ubuntu(32, R, clRed), .visible = false,
       .tab = 0, .onClick = &TForm1::commenceClick, .isDefault = true},
      {.name = "BitBtn6", .kind = Kind::BitBtn, .box = {1000, 11, 160, 33},
       .text = "Bande unité", .color = clYellow, .font = ubuntu(21, B), .enabled = false,
       .tab = 5, .onClick = &TForm1::BitBtn6Click},
      {.name = "BitEffacer2", .kind = Kind::BitBtn, .box = {872, 548, 75, 30},
       .text = N_("Effacer : "), .color = 0x000DFF, .tab = kAfterCuts + 6,
       .onClick = &TForm1::BitEffacer2Click},
      // The two small panels.
      {.name = "BitBtn5", .kind = Kind::BitBtn, .parent = "Panel2", .box = {6, 10, 139, 51},
       .text = N_("Vérifier"), .font = unbatang(29, B, clFuchsia), .enabled = false, .tab = 0,
       .onClick = &TForm1::BitBtn5Click},
      {.name = "gauge", .kind = Kind::Label, .parent = "Panel1", .box = {8, 5, 120, 343},
       .color = 0xAA10AA, .opaque = true, .fixedSize = true},
      // The end-of-level panel.
      {.name = "Label4", .kind = Kind::Label, .parent = "Fini", .box = {46, 224, 141, 41},
       .text = N_("Tu passes"), .font = unbatang(32, R, clRed)},
      {.name = "BitBtn2", .kind = Kind::BitBtn, .parent = "Fini", .box = {116, 40, 198, 58},
       .text = N_("Continuer"), .font = unbatang(29, B), .tab = 0, .onClick = &TForm1::BitBtn2Click},
      {.name = "BitBtn3", .kind = Kind::BitBtn, .parent = "Fini", .box = {116, 147, 198, 54},
       .text = N_("Autre joueur"), .font = unbatang(24), .tab = 1, .onClick = &TForm1::BitBtn3Click},
      {.name = "BitBtn4", .kind = Kind::BitBtn, .parent = "Fini", .box = {152, 414, 142, 40},
       .text = N_("Quitter"), .font = unbatang(21), .tab = 2, .onClick = &TForm1::BitBtn4Click},
      // The entry panel.
      {.name = "Shape2", .kind = Kind::Shape, .parent = "Entree", .box = {14, 142, 504, 488},
       .pen = {clBlack, 1}, .brush = {0xFFDDF3, BrushStyle::Solid}},
      {.name = "Image2", .kind = Kind::Image, .parent = "Entree", .box = {3, 4, 126, 127}},
      {.name = "Label3", .kind = Kind::Label, .parent = "Entree", .box = {30, 563, 253, 21},
       .text = N_("Nombre de niveaux disponibles : 8"), .font = unbatang(16)},
      {.name = "Label2", .kind = Kind::Label, .parent = "Entree", .box = {149, 163, 236, 27},
       .text = N_("Mode jeu autonome"), .font = {"Sans", 21, B, clBlack}},
      {.name = "ComboBox1", .kind = Kind::ComboBox, .parent = "Entree",
       .box = {97, 364, 340, 49}, .text = N_("Qui joue ?"), .font = ubuntu(32, R, clPurple),
       .tab = 0, .onChange = &TForm1::ComboBox1Change},
      {.name = "BitBtn1", .kind = Kind::BitBtn, .parent = "Entree", .box = {185, 425, 164, 112},
       .text = N_("Jouer"), .color = 0xFFAEF9, .font = unbatang(48, R, 0x3A043A), .enabled = false,
       .tab = 1, .onClick = &TForm1::BitBtn1Click},
      {.name = "Edit2", .kind = Kind::Edit, .parent = "Entree", .box = {97, 206, 340, 37},
       .text = N_("Inscrire nouveau joueur ici."), .color = 0xFEF3FE, .font = unbatang(21),
       .tab = 2, .onDblClick = &TForm1::Edit2DblClick},
      {.name = "Button5", .kind = Kind::Button, .parent = "Entree", .box = {202, 253, 129, 50},
       .text = N_("Inscrire"), .font = ubuntu(21, B), .tab = 3, .onClick = &TForm1::Button5Click},
      {.name = "ListBox1", .kind = Kind::ListBox, .parent = "Entree", .box = {535, 18, 583, 602},
       .color = 0xCFFFD0, .tab = 4},
      {.name = "ListBox2", .kind = Kind::ListBox, .parent = "Entree", .box = {467, 510, 100, 80},
       .visible = false, .tab = 5},
      {.name = "BitBtn12", .kind = Kind::BitBtn, .parent = "Entree", .box = {150, 20, 308, 94},
       .text = N_("Mode apprentissage"), .color = 0x62FDBF, .font = {"Sans", 21, B, 0x3706FD},
       .tab = 6, .onClick = &TForm1::BitBtn12Click},
  }};
  return table;
}
// clang-format on

LayoutRow cutRow(std::size_t i) {
  const CutSize& c = kCutSizes[i];
  const Rect box = cutButtonBox(i, kCutCount);
  return {.name = c.name,
          .kind = Kind::BitBtn,
          .box = box,
          .text = c.caption,
          .color = clLime,
          .font = ubuntu(16, B, clMaroon),
          .tab = kFirstCutTab + static_cast<int>(i),
          .onClick = &TForm1::cutClick,
          .tag = c.k};
}

// The rows in creation order: the cut buttons come right after "Bande unité".
std::vector<LayoutRow> allRows() {
  std::vector<LayoutRow> all;
  for (const LayoutRow& row : rows()) {
    all.push_back(row);
    if (std::string_view(row.name) == "BitBtn6")
      for (std::size_t i = 0; i < kCutCount; ++i) all.push_back(cutRow(i));
  }
  return all;
}

}  // namespace

Rect cutButtonBox(std::size_t i, std::size_t count) {
  const int n = static_cast<int>(std::max<std::size_t>(count, 1));
  const int span = kCutRowRight - kCutRowLeft;
  const int width = std::min(kCutWidest, (span - (n - 1) * kCutGap) / n);
  // Spread evenly from the row's left end to its right end (the first button's left edge to
  // the last one's right edge), rounded to whole pixels.
  const double pitch = n > 1 ? static_cast<double>(span - width) / (n - 1) : 0.0;
  const int left = kCutRowLeft + static_cast<int>(std::lround(static_cast<double>(i) * pitch));
  return {left, kCutTop, width, kCutHeight};
}

std::span<const LayoutRow> mainLayout() {
  static const std::vector<LayoutRow> table = allRows();
  return table;
}

std::vector<std::string> bindingFaults(std::span<const LayoutRow> rows,
                                       std::span<const std::string> bound,
                                       std::span<const std::string> missing) {
  std::map<std::string, int, std::less<>> times;
  for (const std::string& name : bound) ++times[name];
  std::vector<std::string> faults;
  for (const LayoutRow& row : rows)
    if (!times.contains(row.name))
      faults.push_back(std::string("layout: ") + row.name + " is bound to no field");
  for (const auto& [name, n] : times)
    if (n > 1) faults.push_back("layout: " + name + " is bound " + std::to_string(n) + " times");
  for (const std::string& name : missing)
    faults.push_back("layout: " + name + " is bound but the layout has no such control");
  return faults;
}

void buildFromLayout(TForm1& form, std::span<const LayoutRow> layout) {
  for (const LayoutRow& row : layout) {
    Container* parent = &form;
    if (row.parent) {
      parent = form.find<Container>(row.parent);
      if (!parent) throw std::logic_error(std::string("layout: no parent ") + row.parent);
    }
    Control* c = nullptr;
    switch (row.kind) {
      case Kind::Label: {
        auto* l = form.make<Label>(row.name, parent);
        l->transparent = !row.opaque;
        l->centred = row.centred;
        c = l;
        break;
      }
      case Kind::Shape:
      case Kind::RoundShape: {
        auto* s = form.make<Shape>(row.name, parent);
        s->kind = row.kind == Kind::RoundShape ? ShapeKind::RoundRect : ShapeKind::Rectangle;
        s->pen = row.pen;
        s->brush = row.brush;
        c = s;
        break;
      }
      case Kind::Edit: {
        auto* e = form.make<Edit>(row.name, parent);
        e->MaxLength = row.maxLength;
        e->centred = row.centred;
        if (row.onExit) e->OnExit = [&form, h = row.onExit](Component* s) { (form.*h)(s); };
        if (row.onKeyPress)
          e->OnKeyPress = [&form, h = row.onKeyPress](Component* s, char32_t& k) {
            (form.*h)(s, k);
          };
        if (row.onDblClick)
          e->OnDblClick = [&form, h = row.onDblClick](Component* s) { (form.*h)(s); };
        c = e;
        break;
      }
      case Kind::Memo:
        c = form.make<Memo>(row.name, parent);
        break;
      case Kind::BitBtn:
      case Kind::Button: {
        auto* b = form.make<Button>(row.name, parent);
        b->isDefault = row.isDefault;
        c = b;
        break;
      }
      case Kind::Panel: {
        auto* p = form.make<Panel>(row.name, parent);
        p->bevel = row.bevel;
        c = p;
        break;
      }
      case Kind::ComboBox: {
        c = form.make<ComboBox>(row.name, parent);
        break;
      }
      case Kind::ListBox:
        c = form.make<ListBox>(row.name, parent);
        break;
      case Kind::Image:
        c = form.make<Image>(row.name, parent);
        break;
    }
    c->setFont(row.font);
    c->setColor(row.color);
    c->setBounds(row.box);
    if (auto* l = dynamic_cast<Label*>(c)) l->setAutoSize(!row.fixedSize);
    // The table keeps the French captions; each is put on its control in the language in use
    // (an empty caption is not asked for: gettext would answer with the catalogue's header).
    const char* text = *row.text ? _(row.text) : row.text;
    if (auto* m = dynamic_cast<Memo*>(c))
      m->setLine(0, text);
    else
      c->setCaption(text);
    c->setVisible(row.visible);
    c->setEnabled(row.enabled);
    c->setTabOrder(row.tab);
    c->setTag(row.tag);
    if (row.onClick) c->OnClick = [&form, h = row.onClick](Component* s) { (form.*h)(s); };
    // Wired once the layout's own text is in: loading the window is no change of the text.
    if (auto* cb = dynamic_cast<ComboBox*>(c); cb && row.onChange)
      cb->OnChange = [&form, h = row.onChange](Component* s) { (form.*h)(s); };
  }
}

}  // namespace frac
