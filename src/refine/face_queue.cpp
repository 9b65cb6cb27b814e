// The queue of bad faces: a heap of quality keys and an index of the face order.
#include "refine/face_queue.h"

#include "mesh/fault_hook.h"
#include "mesh/stamp_table.h"

#include <algorithm>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <cstring>

bool use_cgal_face_queue() {
  if (!test_hooks_built()) return false;
  const char* setting = std::getenv("VORABEL_CGAL_FACE_QUEUE");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

namespace {

constexpr std::size_t BLOCK_MAX = 512;  // a block is split when it holds this many
// Item pools below this many keep their storage as the queue empties.
constexpr std::size_t SHRINK_MIN = 1024;

// CGAL's face order (Refine_faces_base::Face_compare) on faces whose vertex-0
// points are given: the points of vertices 0, 1, 2 in turn.
bool face_before(const Point& a0, Face_handle a, const Point& b0, Face_handle b) {
  if (a0 < b0) return true;
  if (!(a0 == b0)) return false;
  const Point& a1 = a->vertex(1)->point();
  const Point& b1 = b->vertex(1)->point();
  if (a1 < b1) return true;
  return a1 == b1 && a->vertex(2)->point() < b->vertex(2)->point();
}

// Makes room for one more element, growing the storage by a quarter: the
// queue's storage stays as large as the longest queue of the run, which
// doubling would leave up to half unused.
template <typename T>
void grow_by_quarter(std::vector<T>& v, std::size_t most = SIZE_MAX) {
  if (v.size() == v.capacity()) v.reserve(std::min(most, v.size() + v.size() / 4 + 16));
}

// A slot of the pool: a freed one if any, else a new one at the end.
template <typename T>
std::uint32_t take(std::vector<T>& pool, std::vector<std::uint32_t>& freed) {
  if (freed.empty()) {
    grow_by_quarter(pool);
    pool.emplace_back();
    return static_cast<std::uint32_t>(pool.size() - 1);
  }
  const std::uint32_t i = freed.back();
  freed.pop_back();
  return i;
}

}  // namespace

std::uint32_t& FaceQueue::item_of(Face_handle f) {
  return stamp_entry(item_by_stamp_, f->time_stamp(), NONE);
}

std::uint32_t FaceQueue::take_item() {
  if (free_item_ == NONE) {
    grow_by_quarter(items_);
    items_.emplace_back();
    return static_cast<std::uint32_t>(items_.size() - 1);
  }
  const std::uint32_t i = free_item_;
  free_item_ = items_[i].next;
  return i;
}

void FaceQueue::push(Face_handle f, const Quality& q) {
  if (item_of(f) != NONE) return;
  const double key = key_of(q);
  std::size_t c = find_cell(key);
  // Where the face goes among the faces of its quality: before `at`, or last.
  std::uint32_t at = NONE;
  if (c != NPOS) {
    const std::uint32_t p = follower(f);
    if (p != NONE) {
      if (items_[p].key == key) {
        at = p;
      } else if (items_[p].key < key) {
        at = cells_[c].head;
      }
    }
  } else {
    c = insert_cell(key);
    grow_by_quarter(heap_);
    heap_.push_back(key);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<double>());
  }
  const std::uint32_t it = take_item();
  Item& item = items_[it];
  Cell& cell = cells_[c];
  item.face = f;
  item.key = key;
  if (at == NONE) {
    item.prev = cell.tail;
    item.next = NONE;
    (cell.tail == NONE ? cell.head : items_[cell.tail].next) = it;
    cell.tail = it;
  } else {
    item.prev = items_[at].prev;
    item.next = at;
    (item.prev == NONE ? cell.head : items_[item.prev].next) = it;
    items_[at].prev = it;
  }
  index(it);
  item_of(f) = it;
  ++size_;
}

void FaceQueue::erase(Face_handle f) {
  const std::size_t i = f->time_stamp();
  if (i < item_by_stamp_.size() && item_by_stamp_[i] != NONE) remove(item_by_stamp_[i]);
}

void FaceQueue::remove(std::uint32_t it) {
  // Only a queued face leaves the queue: its item is the one its stamp names.
  CGAL_assertion(it < items_.size() &&
                 items_[it].face->time_stamp() < item_by_stamp_.size() &&
                 item_by_stamp_[items_[it].face->time_stamp()] == it);
  Item& item = items_[it];
  if (item.prev == NONE || item.next == NONE) {
    const std::size_t c = find_cell(item.key);
    (item.prev == NONE ? cells_[c].head : items_[item.prev].next) = item.next;
    (item.next == NONE ? cells_[c].tail : items_[item.next].prev) = item.prev;
    if (cells_[c].head == NONE) erase_cell(c);
  } else {
    items_[item.prev].next = item.next;
    items_[item.next].prev = item.prev;
  }
  std::vector<Slot>& block = blocks_[item.block];
  const std::uint32_t moved = block.back().item;
  block[item.pos] = block.back();
  items_[moved].pos = item.pos;
  block.pop_back();
  if (block.empty()) {
    // An empty block's range joins the one before, so that no search for
    // the following face walks over empty blocks.
    const std::size_t j = block_at(item.face);
    if (j > 0 && order_[j] == item.block) {
      free_blocks_.push_back(item.block);
      order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(j));
      bounds_.erase(bounds_.begin() + static_cast<std::ptrdiff_t>(j));
    }
  }
  item_by_stamp_[item.face->time_stamp()] = NONE;
  item.next = free_item_;
  free_item_ = it;
  --size_;
  if (heap_.size() > 4096 && heap_.size() > 2 * n_cells_) compact();
  // A refinement's queue drains through the second half of the run while the
  // mesh goes on growing: its storage goes back as it empties.
  if (items_.size() >= SHRINK_MIN && 3 * size_ < 2 * items_.size()) shrink();
}

void FaceQueue::shrink() {
  // The freed items are those on the free list; the others are numbered anew
  // in their old order.
  std::vector<std::uint32_t> number(items_.size(), 0);
  for (std::uint32_t i = free_item_; i != NONE; i = items_[i].next) number[i] = NONE;
  std::vector<Item> kept;
  kept.reserve(size_ + size_ / 4 + 16);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (number[i] == NONE) continue;
    number[i] = static_cast<std::uint32_t>(kept.size());
    kept.push_back(items_[i]);
  }
  const auto renumber = [&number](std::uint32_t& i) {
    if (i != NONE) i = number[i];
  };
  for (Item& item : kept) {
    renumber(item.prev);
    renumber(item.next);
  }
  for (Cell& c : cells_) {
    renumber(c.head);
    renumber(c.tail);
  }
  for (std::vector<Slot>& block : blocks_) {
    for (Slot& slot : block) renumber(slot.item);
    if (block.empty()) {
      std::vector<Slot>().swap(block);
    } else if (2 * block.size() < block.capacity()) {
      block.shrink_to_fit();
    }
  }
  // By the kept items rather than over the table, which is as long as the
  // mesh has face slots: a shrink costs what the queue holds.
  for (std::size_t k = 0; k < kept.size(); ++k)
    item_by_stamp_[kept[k].face->time_stamp()] = static_cast<std::uint32_t>(k);
  std::vector<std::uint32_t>().swap(number);
  items_.swap(kept);
  free_item_ = NONE;
  std::size_t cells = 1024;
  while (8 * n_cells_ > 3 * cells) cells *= 2;
  if (cells < cells_.size()) rehash(cells);
  compact();
  heap_.shrink_to_fit();
}

void FaceQueue::settle() {
  while (find_cell(heap_.front()) == NPOS) {
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<double>());
    heap_.pop_back();
  }
}

void FaceQueue::compact() {
  heap_.clear();
  for (const Cell& c : cells_)
    if (c.head != NONE) heap_.push_back(c.key);
  std::make_heap(heap_.begin(), heap_.end(), std::greater<double>());
}

Face_handle FaceQueue::front(double& key) {
  settle();
  key = heap_.front();
  return items_[cells_[find_cell(key)].head].face;
}

void FaceQueue::pop() {
  settle();
  remove(cells_[find_cell(heap_.front())].head);
}

void FaceQueue::clear() {
  item_by_stamp_.clear();
  items_.clear();
  free_item_ = NONE;
  heap_.clear();
  cells_.assign(1024, Cell{0, NONE, NONE});
  n_cells_ = 0;
  blocks_.assign(1, std::vector<Slot>());
  free_blocks_.clear();
  order_.assign(1, 0);
  bounds_.assign(1, Bound());
  size_ = 0;
}

// The face order's index. Block order_[j] holds the queued faces from
// bounds_[j] (inclusive) to bounds_[j + 1]; block order_[0] has no lower bound.

bool FaceQueue::slot_before(const Slot& a, const Slot& b) const {
  return face_before(a.p0, items_[a.item].face, b.p0, items_[b.item].face);
}

std::size_t FaceQueue::block_at(Face_handle f) const {
  const Point& p0 = f->vertex(0)->point();
  // The last bound at or before f.
  std::size_t lo = 1, hi = bounds_.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const Bound& b = bounds_[mid];
    bool f_before = p0 < b.p0;
    if (!f_before && p0 == b.p0) {
      const Point& p1 = f->vertex(1)->point();
      f_before = p1 < b.p1 || (p1 == b.p1 && f->vertex(2)->point() < b.p2);
    }
    if (f_before) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo - 1;
}

void FaceQueue::index(std::uint32_t it) {
  Item& item = items_[it];
  const std::size_t j = block_at(item.face);
  std::vector<Slot>& block = blocks_[order_[j]];
  item.block = order_[j];
  item.pos = static_cast<std::uint32_t>(block.size());
  grow_by_quarter(block, BLOCK_MAX);
  block.push_back(Slot{item.face->vertex(0)->point(), it});
  // Split at a power of two, so that no block's storage grows beyond it.
  if (block.size() == BLOCK_MAX) split(j);
}

void FaceQueue::split(std::size_t j) {
  const std::uint32_t id = order_[j];
  const std::uint32_t fresh = take(blocks_, free_blocks_);
  std::vector<Slot>& low = blocks_[id];
  std::vector<Slot>& high = blocks_[fresh];
  std::sort(low.begin(), low.end(),
            [this](const Slot& a, const Slot& b) { return slot_before(a, b); });
  const std::size_t mid = low.size() / 2;
  high.assign(low.begin() + static_cast<std::ptrdiff_t>(mid), low.end());
  low.resize(mid);
  for (std::uint32_t k = 0; k < low.size(); ++k) items_[low[k].item].pos = k;
  for (std::uint32_t k = 0; k < high.size(); ++k) {
    items_[high[k].item].pos = k;
    items_[high[k].item].block = fresh;
  }
  const Face_handle first = items_[high.front().item].face;
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(j + 1), fresh);
  bounds_.insert(
      bounds_.begin() + static_cast<std::ptrdiff_t>(j + 1),
      Bound{high.front().p0, first->vertex(1)->point(), first->vertex(2)->point()});
}

std::uint32_t FaceQueue::follower(Face_handle f) const {
  const Point& p0 = f->vertex(0)->point();
  const std::size_t j = block_at(f);
  const Slot* best = nullptr;
  for (const Slot& s : blocks_[order_[j]]) {
    if (face_before(p0, f, s.p0, items_[s.item].face) &&
        (best == nullptr || slot_before(s, *best)))
      best = &s;
  }
  // Every face of a later block follows every face of this one; only the
  // first block may be empty.
  if (best == nullptr && j + 1 < order_.size()) {
    for (const Slot& s : blocks_[order_[j + 1]])
      if (best == nullptr || slot_before(s, *best)) best = &s;
  }
  return best == nullptr ? NONE : best->item;
}

// Hash table of the qualities that have faces: open addressing with linear
// probing, at most three quarters full; erasing shifts the following cells of
// the run back.

std::size_t FaceQueue::home_of(double key) const {
  std::uint64_t bits;
  std::memcpy(&bits, &key, sizeof bits);
  bits *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(bits ^ (bits >> 29)) & (cells_.size() - 1);
}

std::size_t FaceQueue::find_cell(double key) const {
  for (std::size_t i = home_of(key);; i = (i + 1) & (cells_.size() - 1)) {
    const Cell& c = cells_[i];
    if (c.head == NONE) return NPOS;
    if (c.key == key) return i;
  }
}

void FaceQueue::rehash(std::size_t cells) {
  std::vector<Cell> old(cells, Cell{0, NONE, NONE});
  old.swap(cells_);
  for (const Cell& c : old) {
    if (c.head == NONE) continue;
    std::size_t i = home_of(c.key);
    while (cells_[i].head != NONE) i = (i + 1) & (cells_.size() - 1);
    cells_[i] = c;
  }
}

std::size_t FaceQueue::insert_cell(double key) {
  if (4 * (n_cells_ + 1) > 3 * cells_.size()) rehash(2 * cells_.size());
  std::size_t i = home_of(key);
  while (cells_[i].head != NONE) i = (i + 1) & (cells_.size() - 1);
  // Head and tail are set by the caller, which links the first face.
  cells_[i] = Cell{key, NONE, NONE};
  ++n_cells_;
  return i;
}

void FaceQueue::erase_cell(std::size_t i) {
  const std::size_t mask = cells_.size() - 1;
  for (std::size_t j = (i + 1) & mask; cells_[j].head != NONE; j = (j + 1) & mask) {
    const std::size_t home = home_of(cells_[j].key);
    if (((j - home) & mask) >= ((j - i) & mask)) {
      cells_[i] = cells_[j];
      i = j;
    }
  }
  cells_[i] = Cell{0, NONE, NONE};
  --n_cells_;
}
