// Alt + a letter of its caption presses a button: the letters a child reads on the buttons of
// the working screen, the entry panel and the end panel, none used twice among buttons shown
// together (Alt + the same letter would only move between them).
#include <utility>

#include "app/form1.h"

namespace frac {

void TForm1::setMnemonics() {
  const std::pair<Button*, char> letters[] = {
      {BitBtn6, 'B'},  {BitBtn7, '2'},  {BitBtn8, '3'},  {BitBtn9, '5'},    {BitBtn10, '7'},
      {BitBtn11, '1'}, {BitTout, 'T'},  {BitAucun, 'A'}, {BitEffacer, 'E'}, {BitEffacer2, 'r'},
      {BitBtn5, 'V'},  {BitBtn12, 'M'}, {BitBtn1, 'J'},  {Button5, 'I'},    {commence, 'C'},
      {BitBtn2, 'n'},  {BitBtn3, 'u'},  {BitBtn4, 'Q'},
  };
  for (auto [button, letter] : letters) button->mnemonic = letter;
}

}  // namespace frac
