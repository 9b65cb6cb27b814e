// The area bound of every face the engine has measured, so that a size
// function is asked once per face.
#pragma once

#include "mesh/mesh.h"  // for Face_handle, Sizing

#include <vector>

// Area bounds by face slot (the slot's time stamp, which stays with the slot
// while the triangulation lives), each with the centroid it was computed at.
// A slot that holds another face since has another centroid, or the same one,
// and the bound depends on the centroid alone: a kept bound is used only for
// its own centroid, so it never goes stale.
class FaceBounds {
 public:
  // The area bound at (cx, cy), the centroid of f, from area_bound_at; kept
  // for f. For faces that are new, which nothing is kept for.
  double compute(Face_handle f, const Sizing& sizing, double cx, double cy);
  // The bound kept for f if it was computed at (cx, cy), else compute's.
  double lookup(Face_handle f, const Sizing& sizing, double cx, double cy);

 private:
  struct Entry {
    double cx, cy, bound;  // cx NaN: nothing kept
  };
  std::vector<Entry> by_stamp_;
};
