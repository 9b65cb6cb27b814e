// Nearest-vertex search in a snapshot that gives the same answer as a scan.
#include "mesh/nearest.h"

#include <algorithm>

namespace {

double coord(double x, double y, unsigned char axis) { return axis == 0 ? x : y; }

}  // namespace

NearestIndex::NearestIndex(const CDT& snap) {
  std::size_t order = 0;
  for (auto v = snap.finite_vertices_begin(); v != snap.finite_vertices_end();
       ++v, ++order) {
    if (v->info().id > 0) entries_.push_back({v->point().x(), v->point().y(), order, v});
  }
  axis_.assign(entries_.size(), 0);
  build(0, entries_.size());
}

// Splits each range at its median on the axis of the larger spread, so that
// points along a line, in any direction, still give a balanced tree.
void NearestIndex::build(std::size_t lo, std::size_t hi) {
  if (hi - lo < 2) return;
  auto first = entries_.begin() + lo, last = entries_.begin() + hi;
  auto [xmin, xmax] = std::minmax_element(
      first, last, [](const Entry& a, const Entry& b) { return a.x < b.x; });
  auto [ymin, ymax] = std::minmax_element(
      first, last, [](const Entry& a, const Entry& b) { return a.y < b.y; });
  const unsigned char axis = (xmax->x - xmin->x) >= (ymax->y - ymin->y) ? 0 : 1;
  const std::size_t mid = (lo + hi) / 2;
  std::nth_element(first, entries_.begin() + mid, last,
                   [axis](const Entry& a, const Entry& b) {
                     return coord(a.x, a.y, axis) < coord(b.x, b.y, axis);
                   });
  axis_[mid] = axis;
  build(lo, mid);
  build(mid + 1, hi);
}

// A subtree is skipped only when its bound exceeds the best distance: the
// rounded squared distance of every point beyond a split is at least the
// rounded squared distance to the split (rounding is monotone), so no point
// at a distance equal to the best is skipped and the storage order decides
// among equals.
void NearestIndex::search(std::size_t lo, std::size_t hi, const Point& p,
                          Best& best) const {
  if (lo >= hi) return;
  const std::size_t mid = (lo + hi) / 2;
  const Entry& e = entries_[mid];
  const double dx = e.x - p.x(), dy = e.y - p.y();
  const double d2 = dx * dx + dy * dy;
  if (best.e == nullptr || d2 < best.d2 || (d2 == best.d2 && e.order < best.order)) {
    best = {d2, e.order, &e};
  }
  if (hi - lo == 1) return;
  const unsigned char axis = axis_[mid];
  const double split = coord(e.x, e.y, axis), q = axis == 0 ? p.x() : p.y();
  const double gap = split - q;
  const bool left_first = gap >= 0;
  search(left_first ? lo : mid + 1, left_first ? mid : hi, p, best);
  if (gap * gap <= best.d2)
    search(left_first ? mid + 1 : lo, left_first ? hi : mid, p, best);
}

CDT::Vertex_handle NearestIndex::nearest(const Point& p) const {
  Best best{0, 0, nullptr};
  search(0, entries_.size(), p, best);
  return best.e == nullptr ? CDT::Vertex_handle() : best.e->v;
}
