#pragma once
// The words of one language for pieces and whole numbers, behind pieceWords and cardinalWords.
// Each takes a denominator from 2 to kLargestWordedDenominator (the unit strip and the
// denominators past the words are worded by the caller) or a whole number below a thousand
// milliards.
#include <cstdint>
#include <string>

namespace frac::words {

std::string englishCardinal(std::uint64_t n);
std::string englishPiece(std::uint64_t den);

std::string spanishCardinal(std::uint64_t n);
std::string spanishPiece(std::uint64_t den);

std::string germanCardinal(std::uint64_t n);
std::string germanPiece(std::uint64_t den);

std::string italianCardinal(std::uint64_t n);
std::string italianPiece(std::uint64_t den);

// Portugal's words, or Brazil's where `brazil` (they differ in 16, 17, 19 and a thousand
// millions).
std::string portugueseCardinal(std::uint64_t n, bool brazil);
std::string portuguesePiece(std::uint64_t den, bool brazil);

}  // namespace frac::words
