// The time gauge with the points over it, and judging a level: verdict and results line.
#include "app/form1.h"

namespace frac {

void TForm1::gaugeProgress(std::int32_t v) {
  Canvas c = gauge->canvas();
  const int w = gauge->Width(), h = gauge->Height();
  c.brush = {st.couleurGauge, BrushStyle::Solid};
  c.pen = {0x008000, 3};
  c.Rectangle(0, 0, w, h);
  // At the smallest values the bar's top would lie below its bottom: no bar is drawn then.
  c.brush.color = clLime;
  c.pen = {clRed, 1};
  c.Rectangle(2, h + 2 - (h * v) / 100, w - 2, h - 2);
}

void TForm1::lescore(std::int32_t n) {
  Canvas c = gauge->canvas();
  c.font.size = 48;
  c.font.name = "Arial";
  c.font.style = FontStyle::Bold;
  const std::string text = std::to_string(n);
  const int tw = c.TextWidth(text), th = c.TextHeight(text);
  gaugeProgress(st.tempsEcoule);
  c.brush.style = BrushStyle::Clear;
  c.font.color = clBlack;
  c.TextOut((gauge->Width() - tw) / 2, (gauge->Height() - th) / 2, text);
  gaugeWords();
}

void TForm1::sauveResultat() {
  if (st.points == 0) {
    // Nothing is recorded; the end panel must not tell a child who scored nothing "Tu passes".
    Label4->setCaption("Pas assez de points.\rTu restes au niveau " + std::to_string(st.niveau) +
                       ".");
    Label4->setLeft((Fini->Width() - Label4->Width()) / 2);
    return;
  }
  // A result that cannot be written is reported here, and the command that judged the level
  // (time out, menu, closing) still goes on once the box is closed: the run stays unjudged,
  // so a later judgement of the same run (closing the window) tries again, silently unless
  // it fails otherwise.
  const std::int32_t played = st.niveau;
  if (st.points > 9) st.niveau = st.niveau + 1;
  try {
    enregistrer(st.joueur, resultLine(today(), played, st.activite, st.points));
  } catch (const std::exception& e) {
    // Not recorded: the level stays as it was so that a later judgement does not raise it
    // twice.
    st.niveau = played;
    if (st.echecSignale != e.what()) {
      st.echecSignale = e.what();
      app().ReportError(st.echecSignale);
    }
    return;
  }
  if (st.points > 9) {
    Label4->setCaption("Bravo !\rTu passes au niveau " + std::to_string(st.niveau) + ".");
  } else {
    Label4->setCaption("Pas assez de points.\rTu restes au niveau " + std::to_string(st.niveau) +
                       ".");
  }
  Label4->setLeft((Fini->Width() - Label4->Width()) / 2);
  st.points = 0;
}

}  // namespace frac
