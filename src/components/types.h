#pragma once
// Small value types shared by the component layer and the program: colours, rectangles,
// fonts, brushes and pens.
#include <cstdint>
#include <optional>
#include <string>

namespace frac {

// A 24-bit colour written 0x00BBGGRR (blue in the high byte).
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clGreen = 0x008000;

inline constexpr int redOf(TColor c) {
  return static_cast<int>(c & 0xFF);
}
inline constexpr int greenOf(TColor c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int blueOf(TColor c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
inline constexpr TColor rgb(int r, int g, int b) {
  return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
  bool operator==(const Rect&) const = default;
};

// Smallest rectangle holding both (an empty one adds nothing).
Rect unite(const Rect& a, const Rect& b);
Rect intersect(const Rect& a, const Rect& b);

enum class FontStyle : std::uint8_t { Regular, Bold };

// A font: family (empty for the toolkit's default), character height in pixels (0 for the
// default), style and colour.
struct Font {
  std::string family;
  int height = 0;
  FontStyle style = FontStyle::Regular;
  TColor color = clBlack;
  bool operator==(const Font&) const = default;
};

enum class BrushStyle : std::uint8_t { Solid, Clear };
struct Brush {
  TColor color = clWhite;
  BrushStyle style = BrushStyle::Solid;
};
struct Pen {
  TColor color = clBlack;
  int width = 1;
};

struct Size {
  int width = 0, height = 0;
};

}  // namespace frac
