#pragma once
// The main window's layout as data: one row per component, in creation order.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "components/components.h"

namespace frac {

class TForm1;

enum class Kind : std::uint8_t {
  Label,
  Shape,
  RoundShape,
  Edit,
  Memo,
  BitBtn,
  Button,
  Panel,
  ComboBox,
  ListBox,
  Image
};

using ClickHandler = void (TForm1::*)(Component*);
using KeyHandler = void (TForm1::*)(Component*, char32_t&);

struct LayoutRow {
  const char* name;
  Kind kind;
  const char* parent = nullptr;  // null: on the form
  Rect box;
  const char* text = "";
  std::optional<TColor> color = std::nullopt;
  Font font = {};
  bool visible = true;
  bool enabled = true;
  int tab = -1;
  ClickHandler onClick = nullptr;
  ClickHandler onExit = nullptr;
  KeyHandler onKeyPress = nullptr;
  ClickHandler onDblClick = nullptr;
  ClickHandler onChange = nullptr;
  // Labels: opaque, centred text, fixed size. Edits: centred text, MaxLength.
  bool opaque = false;
  bool centred = false;
  bool fixedSize = false;
  int maxLength = 0;
  // Shapes: outline and fill.
  Pen pen = {};
  Brush brush = {};
  // Panels: raised outer bevel.
  bool bevel = true;
  bool isDefault = false;
  // What the handler is told of its control (a cut button: its number of pieces).
  std::int32_t tag = 0;
};

std::span<const LayoutRow> mainLayout();

// The place of the i-th of `count` cut buttons in their row under the board.
Rect cutButtonBox(std::size_t i, std::size_t count);

// What is wrong between a layout and the names a window bound to its fields: a row that no
// field took, a name taken twice, a name the layout lacks (or of another kind: `missing`, the
// names not found). One line each, naming the control; none when they agree.
std::vector<std::string> bindingFaults(std::span<const LayoutRow> rows,
                                       std::span<const std::string> bound,
                                       std::span<const std::string> missing);

// Builds the components of the rows on the form, in order, binding their handlers.
void buildFromLayout(TForm1& form, std::span<const LayoutRow> rows);

}  // namespace frac
