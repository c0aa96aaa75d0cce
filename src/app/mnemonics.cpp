// Alt + a letter of its caption presses a button: the letters a child reads on the buttons of
// the working screen, the entry panel and the end panel, none used twice among buttons shown
// together (Alt + the same letter would only move between them).
#include <utility>

#include "app/form1.h"
#include "components/i18n.h"

namespace frac {

namespace {
// The letter a translation gives for a button: its first character when that is a plain
// ASCII letter or digit (the backend looks for it in the caption), else none.
char letterOf(const char* translated) {
  const char c = translated[0];
  const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  return plain ? c : 0;
}
}  // namespace

void TForm1::setMnemonics() {
  // TRANSLATORS: each of these is the one letter of a button's caption that Alt presses; it
  // must appear in your translation of that caption, and no two buttons shown together may
  // share one.
  const std::pair<Button*, const char*> letters[] = {
      {BitBtn6, C_("raccourci de « Bande unité »", "B")},
      {BitTout, C_("raccourci de « Tout »", "T")},
      {BitAucun, C_("raccourci de « Aucun »", "A")},
      {BitEffacer, C_("raccourci de « Effacer la sélection »", "E")},
      {BitEffacer2, C_("raccourci de « Effacer : »", "r")},
      {BitBtn5, C_("raccourci de « Vérifier »", "V")},
      {BitBtn12, C_("raccourci de « Mode apprentissage »", "M")},
      {BitBtn1, C_("raccourci de « Jouer »", "J")},
      {Button5, C_("raccourci de « Inscrire »", "I")},
      {commence, C_("raccourci de « Commencer »", "C")},
      {BitBtn2, C_("raccourci de « Continuer »", "n")},
      {BitBtn3, C_("raccourci de « Autre joueur »", "u")},
      {BitBtn4, C_("raccourci de « Quitter »", "Q")},
  };
  for (auto [button, letter] : letters) button->mnemonic = letterOf(letter);
  for (std::size_t i = 0; i < kCutCount; ++i)
    cutButtons[i]->mnemonic = letterOf(_ctx(kCutSizes[i].letter));
}

}  // namespace frac
