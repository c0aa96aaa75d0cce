#pragma once
// What a child does at the real window, shared by the tests that play levels there: typing a
// name into the roster's field, and answering the exercise on screen right with real presses.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "support/cut_buttons.h"
#include "support/gtk_program.h"

namespace frac::testing {

// How many pieces the instruction asks a strip to be cut into; 0 for another instruction.
inline int askedPieces(const std::string& instruction) {
  const std::string head = " Coupe une bande unité en ", tail = " morceaux identiques.";
  if (!instruction.starts_with(head) || !instruction.ends_with(tail)) return 0;
  return std::stoi(instruction.substr(head.size(), instruction.size() - head.size() - tail.size()));
}

// The player's name typed into the roster's field, which loads the file.
inline void typePlayer(GtkProgram& p, const std::string& name) {
  TForm1& f = p.f;
  GtkWidget* entry = gtk_bin_get_child(GTK_BIN(p.backend.widgetOf(*f.ComboBox1)));
  p.pressWidget(entry);
  p.key(GDK_KEY_End);
  for (std::size_t left = g_utf8_strlen(f.ComboBox1->Text().c_str(), -1); left > 0; --left)
    p.key(GDK_KEY_BackSpace);
  p.typeText(name);
}

// The exercise on screen answered right: one strip cut into the pieces asked for, "Vérifier",
// and the pause that brings the next exercise.
inline void answerRight(GtkProgram& p) {
  TForm1& f = p.f;
  const int n = askedPieces(f.Label1->Caption());
  ASSERT_GT(n, 1) << f.Label1->Caption();
  p.click(*f.BitBtn6);  // "Bande unité", 1 in its field
  ASSERT_NE(f.Dpanel, nullptr);
  const Rect strip = f.pieces[1].rect();
  p.pressOn(*f.Dpanel, strip.left + strip.width / 2, strip.top + strip.height / 2);
  int rest = n;
  bool first = true;
  for (const CutSize& c : kCutSizes) {
    for (; rest % c.k == 0; rest /= c.k) {
      if (!first) p.click(*f.BitTout);
      p.click(*cutButton(f, c.k));
      first = false;
    }
  }
  ASSERT_EQ(rest, 1);
  const int points = f.st.points;
  p.click(*f.BitBtn5);  // "Vérifier"
  ASSERT_EQ(f.st.points, points + 1);
  p.clock.advance(500);
}

}  // namespace frac::testing
