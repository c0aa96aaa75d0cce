#pragma once
// Text measurement and a canvas over cairo, shared by both backends so that tests see the
// sizes and pixels the window has.
#include <cairo.h>

#include <string>
#include <string_view>

#include "components/types.h"

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace frac {

// The toolkit's default font where a control names none.
inline constexpr const char* kDefaultFamily = "Sans";
inline constexpr int kDefaultHeight = 13;

// Where a family the layout names is missing, a close stand-in rather than the default face:
// "Ubuntu" is drawn with Liberation Sans, whose widths are nearer. Once per process, before
// any text is measured.
void ensureFontAliases();

// The face family the default family resolves to here ("DejaVu Sans" where that is installed).
const std::string& defaultFamilyFace();

// A new font description (caller frees it) for a font: family, absolute size in pixels, weight.
PangoFontDescription* newFontDescription(const Font& f);

// Captions break lines at carriage returns; the toolkit wants line feeds, and valid UTF-8.
std::string displayText(std::string_view caption);

// Pixel size of a caption in a font, as a label of that caption sizes itself: measured in the
// given Pango context, or without one at 96 pixels per inch on an image surface.
Size measureText(const Font& f, std::string_view caption);
Size measureText(PangoContext* context, const Font& f, std::string_view caption);

// Draws a caption with its top-left corner at (x, y); with a box width, lines are centred in it.
void drawText(cairo_t* cr, const Font& f, int x, int y, std::string_view caption,
              int centreWidth = -1);

// Drawing on a label's surface: a brush, a pen and a font as the program sets them, a
// rectangle by two corners, text measured and written at a top-left point.
class Canvas {
 public:
  explicit Canvas(cairo_t* cr) : cr_(cr) {}
  Brush brush;
  Pen pen;
  struct CanvasFont {
    std::string name = kDefaultFamily;
    int size = 10;  // points, at 96 pixels per inch
    FontStyle style = FontStyle::Regular;
    TColor color = clBlack;
  } font;

  // Filled with the brush, outlined with the pen; corners (x1, y1) inclusive, (x2, y2)
  // exclusive. Nothing is drawn when the second corner is not below and right of the first.
  void Rectangle(int x1, int y1, int x2, int y2);
  int TextWidth(std::string_view text);
  int TextHeight(std::string_view text);
  void TextOut(int x, int y, std::string_view text);

 private:
  Font pixelFont() const;
  cairo_t* cr_;
};

// Set a cairo source colour from a TColor.
void setSource(cairo_t* cr, TColor c);

}  // namespace frac
