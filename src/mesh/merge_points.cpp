// Point merging over a hash grid of square cells as wide as the cutoff.
#include "mesh/merge_points.h"

#include <cmath>
#include <cstring>

namespace {

// A cell of the grid by its two (floored) coordinates.
struct Cell {
  double i, j;
  bool operator==(const Cell& o) const { return i == o.i && j == o.j; }
};

// Heads of the lists of kept points by cell: an open-addressing table with
// linear probing, at most half full.
class CellTable {
 public:
  explicit CellTable(std::size_t n) {
    std::size_t size = 16;
    while (size < 2 * n) size *= 2;
    mask_ = size - 1;
    slots_.assign(size, Slot{Cell{0, 0}, -1});
  }
  // The head of the cell's list, -1 when the cell holds no kept point.
  std::int32_t find(const Cell& c) const {
    for (std::size_t s = hash(c);; s = (s + 1) & mask_) {
      if (slots_[s].head < 0) return -1;
      if (slots_[s].cell == c) return slots_[s].head;
    }
  }
  // The head entry of the cell, -1 for a cell that is new.
  std::int32_t& head(const Cell& c) {
    for (std::size_t s = hash(c);; s = (s + 1) & mask_) {
      if (slots_[s].head < 0) {
        slots_[s].cell = c;
        return slots_[s].head;
      }
      if (slots_[s].cell == c) return slots_[s].head;
    }
  }

 private:
  struct Slot {
    Cell cell;
    std::int32_t head;
  };
  std::size_t hash(const Cell& c) const {
    // -0 and 0 are one cell: adding 0 turns the one into the other.
    const double ci = c.i + 0.0, cj = c.j + 0.0;
    std::uint64_t a, b;
    std::memcpy(&a, &ci, sizeof a);
    std::memcpy(&b, &cj, sizeof b);
    // The bits of floored doubles sit high in the word: a full mix (the
    // finaliser of splitmix64) brings them to the low bits the mask keeps.
    std::uint64_t h = a ^ (b * 0x9E3779B97F4A7C15ULL + (b >> 32));
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>(h ^ (h >> 31)) & mask_;
  }
  std::vector<Slot> slots_;
  std::size_t mask_;
};

}  // namespace

std::vector<std::int32_t> merge_close_points(const double* x, const double* y,
                                             std::size_t n, double cutoff) {
  std::vector<std::int32_t> into(n);
  for (std::size_t k = 0; k < n; ++k) into[k] = static_cast<std::int32_t>(k);
  if (!(cutoff > 0) || !std::isfinite(cutoff) || n < 2) return into;
  const double cut_sq = cutoff * cutoff;
  // Cells a little wider than the cutoff, so that two points closer than it
  // lie in neighbouring cells also when the divisions round.
  const double width = cutoff * (1 + 1e-7);
  // Kept points by cell, as lists threaded through `next` (-1 ends a list).
  // Kept points are at least `cutoff` apart, so a cell holds only a few.
  CellTable cells(n);
  std::vector<std::int32_t> next(n, -1);
  for (std::size_t k = 0; k < n; ++k) {
    if (!std::isfinite(x[k]) || !std::isfinite(y[k])) continue;
    const Cell c{std::floor(x[k] / width), std::floor(y[k] / width)};
    std::int32_t best = -1;
    double best_sq = cut_sq;
    for (int di = -1; di <= 1; ++di) {
      for (int dj = -1; dj <= 1; ++dj) {
        for (std::int32_t q = cells.find(Cell{c.i + di, c.j + dj}); q >= 0; q = next[q]) {
          const double dx = x[q] - x[k], dy = y[q] - y[k];
          const double d = dx * dx + dy * dy;
          if (d < best_sq || (d == best_sq && best >= 0 && q < best)) {
            best = q;
            best_sq = d;
          }
        }
      }
    }
    if (best >= 0) {
      into[k] = best;
      continue;
    }
    std::int32_t& h = cells.head(c);
    next[k] = h;
    h = static_cast<std::int32_t>(k);
  }
  return into;
}
