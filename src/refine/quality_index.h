// The qualities that have queued faces, in the order of their keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Distinct keys (doubles, never NaN), each with a cell of two item numbers,
// kept sorted in chunks of up to CHUNK_MAX: the smallest key is at hand, and
// finding, adding or removing one searches a small table of chunk bounds and
// one chunk of contiguous keys. It serves as the ordered set and the map of
// the queue's qualities at once, where a heap of keys beside a hash table
// touched both, and the heap's deep levels, at every step.
class QualityIndex {
 public:
  struct Cell {
    std::uint32_t head, tail;
  };

  QualityIndex() { clear(); }
  void clear();
  bool empty() const { return size_ == 0; }
  // The cell of key, null when key has none; valid until the next insert or
  // erase.
  Cell* find(double key);
  // Adds key, which has no cell, with both numbers set to `none`.
  Cell& insert(double key, std::uint32_t none);
  // Removes the cell of key, which has one.
  void erase(double key);
  // The smallest key and its cell; not empty.
  Cell& first(double& key);
  // Calls f on every cell.
  template <typename F>
  void for_each_cell(F f) {
    for (std::uint32_t id : order_) {
      Chunk& c = chunks_[id];
      for (std::uint32_t k = 0; k < c.n; ++k) f(c.cell[k]);
    }
  }

 private:
  static constexpr std::uint32_t CHUNK_MAX = 64;
  struct Chunk {
    std::uint32_t n = 0;
    double key[CHUNK_MAX];
    Cell cell[CHUNK_MAX];
  };
  // Where order_ holds the chunk whose range holds key.
  std::size_t chunk_at(double key) const;
  // The chunk (its place j in order_) and the place k in it where key is or
  // would go. The last answer is kept until the next insert or erase: the
  // queue looks a key up and then adds or removes it.
  void locate(double key, std::size_t& j, std::size_t& k);
  void split(std::size_t j);

  std::vector<Chunk> chunks_;
  std::vector<std::uint32_t> free_chunks_;
  // Chunk order_[j] holds the keys from firsts_[j] (inclusive) to
  // firsts_[j + 1]; order_[0] has no lower bound and is the only chunk that
  // may be empty.
  std::vector<std::uint32_t> order_;
  std::vector<double> firsts_;
  std::size_t size_ = 0;
  bool memo_valid_ = false;
  double memo_key_ = 0;
  std::size_t memo_j_ = 0, memo_k_ = 0;
};
