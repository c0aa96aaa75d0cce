#pragma once
// The words of one language for pieces, fractions and whole numbers, behind pieceWords,
// fractionWords and cardinalWords. Each takes a denominator from 2 to kLargestWordedDenominator
// (the unit strip and the denominators past the words are worded by the caller) or a whole number
// below a thousand milliards. The *Pieces functions say num pieces of one den-th, num being any
// such number but one (one piece is the *Piece words): "three fifths", "zwei Drittel".
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace frac::words {

std::string englishCardinal(std::uint64_t n);
std::string englishPiece(std::uint64_t den);
std::string englishPieces(std::uint64_t num, std::uint64_t den);

std::string spanishCardinal(std::uint64_t n);
std::string spanishPiece(std::uint64_t den);
std::string spanishPieces(std::uint64_t num, std::uint64_t den);

std::string germanCardinal(std::uint64_t n);
std::string germanPiece(std::uint64_t den);
std::string germanPieces(std::uint64_t num, std::uint64_t den);

std::string italianCardinal(std::uint64_t n);
std::string italianPiece(std::uint64_t den);
std::string italianPieces(std::uint64_t num, std::uint64_t den);

// Portugal's words, or Brazil's where `brazil` (they differ in 16, 17, 19 and a thousand
// millions).
std::string portugueseCardinal(std::uint64_t n, bool brazil);
std::string portuguesePiece(std::uint64_t den, bool brazil);
std::string portuguesePieces(std::uint64_t num, std::uint64_t den, bool brazil);

// A piece's name without its "one": "one third" gives "third", "eine Hälfte" "Hälfte".
std::string pieceNoun(const std::string& piece);

// A count said before the plural noun: joined by `of` when the count itself ends in a noun
// ("un-million de tiers", "due milioni di terzi"), directly otherwise ("trois quarts").
std::string countBefore(const std::string& count, const std::string& noun,
                        std::initializer_list<std::string_view> countNouns, std::string_view of);

// True when `lang` gets French words (French itself, and every language without words of its
// own).
bool saysFrench(std::string_view lang);

}  // namespace frac::words
