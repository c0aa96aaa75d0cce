#pragma once
// The main window's layout as data: one row per component, in creation order.
#include <optional>
#include <span>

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
};

std::span<const LayoutRow> mainLayout();

// Builds the components of the rows on the form, in order, binding their handlers.
void buildFromLayout(TForm1& form, std::span<const LayoutRow> rows);

}  // namespace frac
