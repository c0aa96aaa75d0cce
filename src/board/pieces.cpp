#include "board/pieces.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <new>

#include "components/text.h"

namespace frac {

namespace piece_memory {
namespace {

constexpr std::size_t kOwnMapping = std::size_t{1} << 20;

std::size_t mappedLength(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* allocate(std::size_t bytes) {
  if (bytes < kOwnMapping) return ::operator new(bytes);
  const std::size_t length = mappedLength(bytes);
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // A hint: a kernel without huge pages faults ordinary ones.
  madvise(p, length, MADV_HUGEPAGE);
  return p;
}

void prefault(void* from, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  if (bytes < kOwnMapping) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(from) + bytes) / page * page;
  // Also a hint: where the kernel lacks it, the pages come one fault at a time.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)from;
  (void)bytes;
#endif
}

void release(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes < kOwnMapping)
    ::operator delete(p);
  else
    munmap(p, mappedLength(bytes));
}

}  // namespace piece_memory

std::uint32_t DenominatorTable::intern(const Integer& value) {
  auto it = ids_.find(value);
  if (it != ids_.end()) return it->second;
  auto id = static_cast<std::uint32_t>(values_.size());
  values_.push_back(value);
  ids_.emplace(value, id);
  return id;
}

std::uint32_t DenominatorTable::times(std::uint32_t id, int k) {
  // The whole of k in the key: cuts past 255 pieces must not share a product.
  const std::uint64_t key = (static_cast<std::uint64_t>(id) << 32) | static_cast<std::uint32_t>(k);
  auto it = products_.find(key);
  if (it != products_.end()) return it->second;
  Integer product = values_[id] * k;
  std::uint32_t result = intern(product);
  products_.emplace(key, result);
  return result;
}

void DenominatorTable::clear() {
  values_.clear();
  ids_.clear();
  products_.clear();
}

void PieceStore::reserve(std::size_t n) {
  pieces_.reserve(n + 1);
  // The records about to be written, faulted in at once (those copied over already are).
  piece_memory::prefault(pieces_.data() + pieces_.size(),
                         (pieces_.capacity() - pieces_.size()) * sizeof(Piece));
}

std::uint32_t PieceStore::add(const Piece& p) {
  pieces_.push_back(p);
  return count();
}

void PieceStore::clear() {
  pieces_.clear();
  pieces_.shrink_to_fit();
  pieces_.push_back(Piece{});
  dens_.clear();
}

std::optional<std::uint32_t> PieceStore::find(std::string_view name) const {
  constexpr std::string_view prefix = "fshape";
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 10) return std::nullopt;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return std::nullopt;
  std::string_view digits = name.substr(prefix.size());
  if (digits[0] == '0') return std::nullopt;
  std::uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v < 1 || v > count()) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

std::optional<std::uint32_t> PieceStore::hitTest(int x, int y) const {
  for (std::uint32_t i = count(); i >= 1; --i) {
    const Piece& p = pieces_[i];
    if (p.visible && p.rect().contains(x, y)) return i;
  }
  return std::nullopt;
}

namespace {

// Rectangles waiting to be filled in one colour. A path of every rectangle of a big board costs
// about a hundred bytes per rectangle, which malloc then keeps: a bounded batch is filled as
// soon as it is full instead.
struct FillBatch {
  static constexpr std::size_t kCapacity = 4096;
  TColor color;
  std::vector<cairo_rectangle_int_t> boxes;

  void add(cairo_t* cr, int x, int y, int w, int h) {
    if (boxes.capacity() == 0) boxes.reserve(kCapacity);
    boxes.push_back({x, y, w, h});
    if (boxes.size() == kCapacity) fill(cr);
  }
  void fill(cairo_t* cr) {
    if (boxes.empty()) return;
    cairo_new_path(cr);
    for (const cairo_rectangle_int_t& b : boxes) cairo_rectangle(cr, b.x, b.y, b.width, b.height);
    setSource(cr, color);
    cairo_fill(cr);
    boxes.clear();
  }
};

}  // namespace

void PieceStore::paint(cairo_t* cr, const Rect& area) const {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Each piece is its outline colour filled over its whole box, then its fill inside a
  // one-pixel border: only rectangle fills, batched per colour. Pieces never overlap, so the
  // only order that matters is a piece's outline before its fill: outlines waiting in a batch
  // are filled before any batch of fills. The outlines of pieces side by side in a row (the
  // pieces of one cut, in order) make one rectangle: on a board of pieces a pixel or two wide
  // that is a rectangle per row instead of one per piece.
  FillBatch pens[2] = {{clBlack, {}}, {clWhite, {}}};
  cairo_rectangle_int_t runs[2] = {};  // the row of outlines growing, per outline colour
  std::vector<FillBatch> fills;        // a handful of colours for any number of pieces
  auto endRun = [&](int pen) {
    cairo_rectangle_int_t& r = runs[pen];
    if (r.width > 0) pens[pen].add(cr, r.x, r.y, r.width, r.height);
    r.width = 0;
  };
  auto fillOutlines = [&] {
    for (int pen = 0; pen < 2; ++pen) {
      endRun(pen);
      pens[pen].fill(cr);
    }
  };
  for (std::uint32_t i = 1; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    if (!p.visible || p.width <= 0 || p.height <= 0) continue;
    if (p.left >= area.right() || p.top >= area.bottom() || p.left + p.width <= area.left ||
        p.top + p.height <= area.top)
      continue;
    const int pen = p.selected ? 1 : 0;
    cairo_rectangle_int_t& run = runs[pen];
    if (run.width > 0 && run.y == p.top && run.height == p.height && run.x + run.width == p.left) {
      run.width += p.width;
    } else {
      endRun(pen);
      run = {p.left, p.top, p.width, p.height};
    }
    if (p.width <= 2 || p.height <= 2) continue;  // all outline
    auto it = std::find_if(fills.begin(), fills.end(),
                           [&](const FillBatch& b) { return b.color == p.brush; });
    if (it == fills.end()) {
      fills.push_back({p.brush, {}});
      it = fills.end() - 1;
    }
    if (it->boxes.size() + 1 == FillBatch::kCapacity) fillOutlines();
    it->add(cr, p.left + 1, p.top + 1, p.width - 2, p.height - 2);
  }
  fillOutlines();
  for (FillBatch& b : fills) b.fill(cr);
  cairo_restore(cr);
}

}  // namespace frac
