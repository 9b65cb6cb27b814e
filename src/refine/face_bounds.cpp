// Area bounds kept per face slot.
#include "refine/face_bounds.h"

#include "mesh/stamp_table.h"

#include "refine/sizing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Equal as bits: 0 and -0 are different points to a size function.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

double FaceBounds::compute(Face_handle f, const Sizing& sizing, double cx, double cy) {
  // Nothing is kept until the size function has returned: one that fails
  // leaves the table as it was. The entry is only written, never read here:
  // the engine measures new faces, and a write that misses the cache costs
  // less than a read that does.
  const double bound = area_bound_at(sizing, cx, cy);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  stamp_entry(by_stamp_, f->time_stamp(), Entry{nan, nan, nan}) = Entry{cx, cy, bound};
  return bound;
}

double FaceBounds::lookup(Face_handle f, const Sizing& sizing, double cx, double cy) {
  const std::size_t i = f->time_stamp();
  if (i < by_stamp_.size()) {
    const Entry& e = by_stamp_[i];
    // An empty entry's NaN matches no centroid that is a number.
    if (same_bits(e.cx, cx) && same_bits(e.cy, cy) && !std::isnan(cx)) return e.bound;
  }
  return compute(f, sizing, cx, cy);
}
