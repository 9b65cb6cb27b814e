// The queue of bad faces: CGAL's bimap, with keys that carry their first point.
#include "refine/face_queue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool use_cgal_face_queue() {
  const char* setting = std::getenv("VORABEL_CGAL_FACE_QUEUE");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

bool FaceQueue::Key_order::operator()(const Key& a, const Key& b) const {
  if (a.p0 < b.p0) return true;
  if (!(a.p0 == b.p0)) return false;
  const Point& a1 = a.face->vertex(1)->point();
  const Point& b1 = b.face->vertex(1)->point();
  if (a1 < b1) return true;
  return a1 == b1 && a.face->vertex(2)->point() < b.face->vertex(2)->point();
}

FaceQueue::FaceQueue() = default;

void FaceQueue::push(Face_handle f, const Quality& q) {
  const std::size_t i = f->time_stamp();
  if (i >= entries_.size())
    entries_.resize(std::max(i + 1, 2 * entries_.size()), bimap_.left.end());
  if (entries_[i] != bimap_.left.end()) return;
  // As CGAL's Double_map::insert: the hint is where the face belongs in the
  // point order, and the multiset of qualities takes the same node as its hint.
  const Key k{f->vertex(0)->point(), f};
  const Entry hint = bimap_.left.lower_bound(k);
  entries_[i] = bimap_.left.insert(hint, Bimap::left_value_type(k, q));
}

void FaceQueue::erase(Face_handle f) {
  const std::size_t i = f->time_stamp();
  if (i >= entries_.size() || entries_[i] == bimap_.left.end()) return;
  bimap_.left.erase(entries_[i]);
  entries_[i] = bimap_.left.end();
}

Face_handle FaceQueue::front(Quality& q) const {
  const auto& first = *bimap_.right.begin();
  q = first.first;
  return first.second.face;
}

void FaceQueue::pop() {
  const auto first = bimap_.right.begin();
  entries_[first->second.face->time_stamp()] = bimap_.left.end();
  bimap_.right.erase(first);
}

void FaceQueue::clear() {
  bimap_.clear();
  entries_.clear();
}
