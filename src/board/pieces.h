#pragma once
// The pieces of the strip board: a compact record per piece, indexed 1..count, with the
// denominators shared in a table (a piece holds an id). Pieces are not widgets: the board
// panel draws them and hit-tests presses on them.
#include <cairo.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/types.h"
#include "exercise/fraction.h"

namespace frac {

inline constexpr TColor kSelectedFill = 0x08F7AA;
inline constexpr TColor kStripFill = clYellow;
inline constexpr TColor kCutFill = clLime;

// Distinct denominators, each stored once: equal values share one id.
class DenominatorTable {
 public:
  std::uint32_t intern(const Integer& value);
  const Integer& value(std::uint32_t id) const { return values_[id]; }
  // The id of value(id) * k, computed once per (id, k).
  std::uint32_t times(std::uint32_t id, int k);
  std::size_t size() const { return values_.size(); }
  void clear();

 private:
  std::vector<Integer> values_;
  std::map<Integer, std::uint32_t> ids_;
  std::unordered_map<std::uint64_t, std::uint32_t> products_;
};

struct Piece {
  std::int16_t left, top, width, height;
  std::uint32_t den;    // id in the denominator table
  TColor brush;         // fill
  std::int16_t tag;     // numerator, always 1
  std::uint16_t strip;  // the unit strip it was cut from, 1 to nbUnites
  bool visible;
  bool selected;  // outline white (pen 0xFFFFFF) when selected, black otherwise
  bool showHint;  // tooltip with the denominator (pieces made by cutting)

  Rect rect() const { return {left, top, width, height}; }
  TColor penColor() const { return selected ? clWhite : clBlack; }
};

static_assert(sizeof(Piece) <= 24, "a piece stays a small record");

// Memory for the store's records. A big board's store (a megabyte or more) gets a mapping of its
// own, in huge pages where the kernel offers them, and a cut faults in the room it grows into
// with one call rather than a page at a time as the records are written: a cut that grows the
// store by millions of bytes does not stall on thousands of page faults, and a new board gives
// the memory straight back.
namespace piece_memory {
void* allocate(std::size_t bytes);
void release(void* p, std::size_t bytes) noexcept;
// Faults in, with one call, the pages wholly inside a range of a big block.
void prefault(void* from, std::size_t bytes) noexcept;
}  // namespace piece_memory

template <class T>
struct PieceAllocator {
  using value_type = T;
  PieceAllocator() = default;
  template <class U>
  PieceAllocator(const PieceAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(piece_memory::allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { piece_memory::release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PieceAllocator<U>&) const {
    return true;
  }
};

// Pieces indexed from 1; index 0 is unused.
class PieceStore {
 public:
  PieceStore() { clear(); }
  std::uint32_t count() const { return static_cast<std::uint32_t>(pieces_.size() - 1); }
  Piece& operator[](std::uint32_t i) { return pieces_[i]; }
  const Piece& operator[](std::uint32_t i) const { return pieces_[i]; }
  std::uint32_t add(const Piece& p);
  // Room for n pieces; what the store grows into is faulted in at once.
  void reserve(std::size_t n);
  void clear();
  DenominatorTable& denominators() { return dens_; }
  const DenominatorTable& denominators() const { return dens_; }
  // The piece's denominator as decimal text (its hint).
  std::string hint(std::uint32_t i) const { return dens_.value(pieces_[i].den).get_str(); }

  // The index named "FShape" + index, any letter case, no leading zeros; nothing otherwise.
  std::optional<std::uint32_t> find(std::string_view name) const;
  // The visible piece drawn on top at (x, y) (the latest made), if any.
  std::optional<std::uint32_t> hitTest(int x, int y) const;
  // Draws the visible pieces meeting the area: fills, then outlines (pieces never overlap).
  void paint(cairo_t* cr, const Rect& area) const;
  std::size_t bytesPerPiece() const { return sizeof(Piece); }

 private:
  std::vector<Piece, PieceAllocator<Piece>> pieces_;
  DenominatorTable dens_;
};

}  // namespace frac
