// The French words a reader says for a piece.
#include "board/words.h"

#include <gtest/gtest.h>

#include <string>

namespace frac {
namespace {

TEST(PieceWords, DenominatorsInFrench) {
  const struct {
    const char* den;
    const char* words;
  } cases[] = {
      {"1", "bande unité"},
      {"2", "un demi"},
      {"3", "un tiers"},
      {"4", "un quart"},
      {"5", "un cinquième"},
      {"7", "un septième"},
      {"9", "un neuvième"},
      {"10", "un dixième"},
      {"11", "un onzième"},
      {"16", "un seizième"},
      {"17", "un dix-septième"},
      {"21", "un vingt-et-unième"},
      {"35", "un trente-cinquième"},
      {"70", "un soixante-dixième"},
      {"71", "un soixante-et-onzième"},
      {"77", "un soixante-dix-septième"},
      {"80", "un quatre-vingtième"},
      {"81", "un quatre-vingt-unième"},
      {"91", "un quatre-vingt-onzième"},
      {"99", "un quatre-vingt-dix-neuvième"},
      {"100", "un centième"},
      {"101", "un cent-unième"},
      {"121", "un cent-vingt-et-unième"},
      {"180", "un cent-quatre-vingtième"},
      {"200", "un deux-centième"},
      {"1000", "un millième"},
      {"1001", "un mille-unième"},
      {"1331", "un mille-trois-cent-trente-et-unième"},
      {"2000", "un deux-millième"},
      {"14641", "un quatorze-mille-six-cent-quarante-et-unième"},
      {"80000", "un quatre-vingt-millième"},
      {"200000", "un deux-cent-millième"},
      {"1000000", "un millionième"},
      {"3000000", "un trois-millionième"},
      {"2000005", "un deux-millions-cinquième"},
      {"1771561", "un un-million-sept-cent-soixante-et-onze-mille-cinq-cent-soixante-et-unième"},
      {"1000000000", "un milliardième"},
      {"999999999999",
       "un neuf-cent-quatre-vingt-dix-neuf-milliards-neuf-cent-quatre-vingt-dix-neuf-millions-"
       "neuf-cent-quatre-vingt-dix-neuf-mille-neuf-cent-quatre-vingt-dix-neuvième"},
      // Past the words: the digits, read one number as a reader reads it.
      {"1000000000000", "un sur 1000000000000"},
      {"3138428376721", "un sur 3138428376721"},
      {"232630513987207", "un sur 232630513987207"},
  };
  for (const auto& c : cases) EXPECT_EQ(pieceWords(Integer(c.den)), c.words) << c.den;
}

}  // namespace
}  // namespace frac
