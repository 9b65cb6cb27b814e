// The nearest snapshot vertex that carries an id, by a k-d tree over those vertices.
#pragma once

#include "mesh/types.h"  // for CDT, Point

#include <cstddef>
#include <vector>

class NearestIndex {
 public:
  // Indexes the finite vertices of `snap` that carry an id.
  explicit NearestIndex(const CDT& snap);

  // The vertex at the smallest squared distance to p, the first in the
  // snapshot's storage order among equals (as a scan in that order would
  // find); a null handle when no vertex carries an id.
  CDT::Vertex_handle nearest(const Point& p) const;

 private:
  struct Entry {
    double x, y;
    std::size_t order;  // position in the snapshot's finite-vertex order
    CDT::Vertex_handle v;
  };
  struct Best {
    double d2;
    std::size_t order;
    const Entry* e;
  };
  void build(std::size_t lo, std::size_t hi);
  void search(std::size_t lo, std::size_t hi, const Point& p, Best& best) const;

  // Implicit tree: the node of range [lo, hi) is entry (lo + hi) / 2, which
  // splits the range on axis_[(lo + hi) / 2] (0 for x, 1 for y).
  std::vector<Entry> entries_;
  std::vector<unsigned char> axis_;
};
