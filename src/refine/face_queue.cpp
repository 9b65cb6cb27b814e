// The queue of bad faces: the qualities in key order and an index of the face order.
#include "refine/face_queue.h"

#include "mesh/fault_hook.h"
#include "mesh/stamp_table.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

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
  QualityIndex::Cell* c = qualities_.find(key);
  // Where the face goes among the faces of its quality: before `at`, or last.
  std::uint32_t at = NONE;
  if (c != nullptr) {
    const std::uint32_t p = follower(f);
    if (p != NONE) {
      if (items_[p].key == key) {
        at = p;
      } else if (items_[p].key < key) {
        at = c->head;
      }
    }
  } else {
    c = &qualities_.insert(key, NONE);
  }
  const std::uint32_t it = take_item();
  Item& item = items_[it];
  QualityIndex::Cell& cell = *c;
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
    QualityIndex::Cell& c = *qualities_.find(item.key);
    (item.prev == NONE ? c.head : items_[item.prev].next) = item.next;
    (item.next == NONE ? c.tail : items_[item.next].prev) = item.prev;
    if (c.head == NONE) qualities_.erase(item.key);
  } else {
    items_[item.prev].next = item.next;
    items_[item.next].prev = item.prev;
  }
  Block& block = blocks_[item.block];
  const std::uint32_t moved = block.slots.back().item;
  block.slots[item.pos] = block.slots.back();
  block.x[item.pos] = block.x.back();
  items_[moved].pos = item.pos;
  block.slots.pop_back();
  block.x.pop_back();
  if (block.slots.empty()) {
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
  qualities_.for_each_cell([&renumber](QualityIndex::Cell& c) {
    renumber(c.head);
    renumber(c.tail);
  });
  for (Block& block : blocks_) {
    for (Slot& slot : block.slots) renumber(slot.item);
    if (block.slots.empty()) {
      std::vector<Slot>().swap(block.slots);
      std::vector<double>().swap(block.x);
    } else if (2 * block.slots.size() < block.slots.capacity()) {
      block.slots.shrink_to_fit();
      block.x.shrink_to_fit();
    }
  }
  // By the kept items rather than over the table, which is as long as the
  // mesh has face slots: a shrink costs what the queue holds.
  for (std::size_t k = 0; k < kept.size(); ++k)
    item_by_stamp_[kept[k].face->time_stamp()] = static_cast<std::uint32_t>(k);
  std::vector<std::uint32_t>().swap(number);
  items_.swap(kept);
  free_item_ = NONE;
}

Face_handle FaceQueue::front(double& key) {
  return items_[qualities_.first(key).head].face;
}

void FaceQueue::pop() {
  double key;
  remove(qualities_.first(key).head);
}

void FaceQueue::clear() {
  item_by_stamp_.clear();
  items_.clear();
  free_item_ = NONE;
  qualities_.clear();
  blocks_.assign(1, Block());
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
  Block& block = blocks_[order_[j]];
  item.block = order_[j];
  item.pos = static_cast<std::uint32_t>(block.slots.size());
  const Point& p0 = item.face->vertex(0)->point();
  grow_by_quarter(block.slots, BLOCK_MAX);
  grow_by_quarter(block.x, BLOCK_MAX);
  block.slots.push_back(Slot{p0, it});
  block.x.push_back(p0.x());
  // Split at a power of two, so that no block's storage grows beyond it.
  if (block.slots.size() == BLOCK_MAX) split(j);
}

void FaceQueue::split(std::size_t j) {
  const std::uint32_t id = order_[j];
  const std::uint32_t fresh = take(blocks_, free_blocks_);
  std::vector<Slot>& low = blocks_[id].slots;
  std::vector<Slot>& high = blocks_[fresh].slots;
  std::sort(low.begin(), low.end(),
            [this](const Slot& a, const Slot& b) { return slot_before(a, b); });
  const std::size_t mid = low.size() / 2;
  high.assign(low.begin() + static_cast<std::ptrdiff_t>(mid), low.end());
  low.resize(mid);
  for (Block* b : {&blocks_[id], &blocks_[fresh]}) {
    b->x.clear();
    for (const Slot& s : b->slots) b->x.push_back(s.p0.x());
  }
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
  // The first face after f: a slot whose abscissa is below f's comes before
  // f, one whose abscissa is above the best's so far comes after that; only
  // the others are compared whole.
  const Slot* best = nullptr;
  double best_x = std::numeric_limits<double>::infinity();
  const Block& block = blocks_[order_[j]];
  for (std::size_t k = 0; k < block.x.size(); ++k) {
    const double x = block.x[k];
    if (x < p0.x() || x > best_x) continue;
    const Slot& s = block.slots[k];
    if (face_before(p0, f, s.p0, items_[s.item].face) &&
        (best == nullptr || slot_before(s, *best))) {
      best = &s;
      best_x = x;
    }
  }
  // Every face of a later block follows every face of this one; only the
  // first block may be empty.
  if (best == nullptr && j + 1 < order_.size()) {
    const Block& next = blocks_[order_[j + 1]];
    for (std::size_t k = 0; k < next.x.size(); ++k) {
      if (next.x[k] > best_x) continue;
      const Slot& s = next.slots[k];
      if (best == nullptr || slot_before(s, *best)) {
        best = &s;
        best_x = next.x[k];
      }
    }
  }
  return best == nullptr ? NONE : best->item;
}
