// The queue's qualities in key order, in sorted chunks.
#include "refine/quality_index.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Keeps distinct keys sorted across fixed-size chunks, each key with its cell at the same place in
// a parallel array. Two parallel tables steer a lookup: order_ gives chunk ids by range and
// firsts_ their lower bounds, so one binary search picks the chunk and a second the place in it.
// Lookups, insertions and removals share locate, whose remembered answer spares the second search
// when a key is looked up and then added or removed. Both changes drop that answer, since they
// shift cells.
void QualityIndex::clear() {
  chunks_.assign(1, Chunk());
  free_chunks_.clear();
  order_.assign(1, 0);
  firsts_.assign(1, 0.0);
  size_ = 0;
  memo_valid_ = false;
}

std::size_t QualityIndex::chunk_at(double key) const {
  // The search skips firsts_[0], so a key below every bound still lands in place 0. With bounds 0,
  // 5, 9, key 5 gives place 1 and key -3 gives place 0.
  return static_cast<std::size_t>(
      std::distance(firsts_.begin(),
                    std::upper_bound(firsts_.begin() + 1, firsts_.end(), key)) -
      1);
}

void QualityIndex::locate(double key, std::size_t& j, std::size_t& k) {
  if (!memo_valid_ || !(memo_key_ == key)) {
    memo_j_ = chunk_at(key);
    const Chunk& c = chunks_[order_[memo_j_]];
    memo_k_ = static_cast<std::size_t>(std::lower_bound(c.key, c.key + c.n, key) - c.key);
    memo_key_ = key;
    memo_valid_ = true;
  }
  j = memo_j_;
  k = memo_k_;
}

QualityIndex::Cell* QualityIndex::find(double key) {
  std::size_t j, k;
  locate(key, j, k);
  Chunk& c = chunks_[order_[j]];
  return k < c.n && c.key[k] == key ? &c.cell[k] : nullptr;
}

QualityIndex::Cell& QualityIndex::insert(double key, std::uint32_t none) {
  std::size_t j, k;
  locate(key, j, k);
  memo_valid_ = false;
  if (chunks_[order_[j]].n == CHUNK_MAX) {
    split(j);
    // k was counted in the full chunk, so in the upper half it drops by 32: place 40 becomes place
    // 8.
    if (key >= firsts_[j + 1]) {
      ++j;
      k -= CHUNK_MAX / 2;
    }
  }
  Chunk& c = chunks_[order_[j]];
  std::memmove(c.key + k + 1, c.key + k, (c.n - k) * sizeof(double));
  std::memmove(c.cell + k + 1, c.cell + k, (c.n - k) * sizeof(Cell));
  c.key[k] = key;
  c.cell[k] = Cell{none, none};
  ++c.n;
  ++size_;
  return c.cell[k];
}

void QualityIndex::erase(double key) {
  std::size_t j, k;
  locate(key, j, k);
  memo_valid_ = false;
  Chunk& c = chunks_[order_[j]];
  std::memmove(c.key + k, c.key + k + 1, (c.n - k - 1) * sizeof(double));
  std::memmove(c.cell + k, c.cell + k + 1, (c.n - k - 1) * sizeof(Cell));
  --c.n;
  --size_;
  // An empty chunk's range joins the one before.
  if (c.n == 0 && j > 0) {
    // The chunk stays in chunks_ and only its id is set aside for split to reuse; removing it
    // would shift the ids held in order_.
    free_chunks_.push_back(order_[j]);
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(j));
    firsts_.erase(firsts_.begin() + static_cast<std::ptrdiff_t>(j));
  }
}

QualityIndex::Cell& QualityIndex::first(double& key) {
  Chunk& c = chunks_[order_[0]].n > 0 ? chunks_[order_[0]] : chunks_[order_[1]];
  key = c.key[0];
  return c.cell[0];
}

void QualityIndex::split(std::size_t j) {
  std::uint32_t fresh;
  if (free_chunks_.empty()) {
    // Grown by a quarter, as the queue's other storage.
    if (chunks_.size() == chunks_.capacity())
      chunks_.reserve(chunks_.size() + chunks_.size() / 4 + 16);
    chunks_.emplace_back();
    fresh = static_cast<std::uint32_t>(chunks_.size() - 1);
  } else {
    fresh = free_chunks_.back();
    free_chunks_.pop_back();
  }
  // These references are taken after emplace_back, which may move the chunks.
  Chunk& low = chunks_[order_[j]];
  Chunk& high = chunks_[fresh];
  const std::uint32_t half = CHUNK_MAX / 2;
  high.n = low.n - half;
  std::memcpy(high.key, low.key + half, high.n * sizeof(double));
  std::memcpy(high.cell, low.cell + half, high.n * sizeof(Cell));
  low.n = half;
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(j + 1), fresh);
  firsts_.insert(firsts_.begin() + static_cast<std::ptrdiff_t>(j + 1), high.key[0]);
}
