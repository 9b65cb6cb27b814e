// The mesh's domain: face depths, the selection rules and the region fills.
#pragma once

#include "mesh/mesh.h"  // for Mesh

#include <climits>
#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

// Counted: crossing an edge costs the number of input constraints through it.
// Distinct: crossing any edge that carries an input constraint costs 1.
enum DepthMode : int { DEPTH_COUNTED = 0, DEPTH_DISTINCT = 1 };

// What the constraints through one constrained edge amount to.
struct EdgeConstraints {
  std::int32_t inputs = 0;             // constraints other than hull constraints
  std::int32_t hull = 0;               // hull constraints
  std::int32_t min_segment = INT_MAX;  // smallest input segment id among them
};

// The constraints of every constrained edge, read from the hierarchy in one
// walk over its edges and sorted by the edge's vertex records, so that each
// edge costs one binary search after; the order serves the search only.
class ConstrainedEdges {
 public:
  explicit ConstrainedEdges(const Mesh& mesh);
  // The edge between a and b, in either order; null when it has no list.
  const EdgeConstraints* find(Vertex_handle a, Vertex_handle b) const {
    const Key k = key(a, b);
    auto it = std::lower_bound(edges_.begin(), edges_.end(), k,
                               [](const std::pair<Key, EdgeConstraints>& e,
                                  const Key& x) { return e.first < x; });
    return it == edges_.end() || it->first != k ? nullptr : &it->second;
  }
  // Whether some edge carries two or more input constraints.
  bool any_overlap() const { return overlap_; }

 private:
  using Key = std::pair<std::uintptr_t, std::uintptr_t>;
  static Key key(Vertex_handle a, Vertex_handle b) {
    const auto x = reinterpret_cast<std::uintptr_t>(&*a);
    const auto y = reinterpret_cast<std::uintptr_t>(&*b);
    return x < y ? Key{x, y} : Key{y, x};
  }
  std::vector<std::pair<Key, EdgeConstraints>> edges_;  // by key
  bool overlap_ = false;
};

// The depths of every face of a two-dimensional triangulation, computed at
// once and read per face by its time stamp; the labels are not touched. Faces
// that meet across an unconstrained edge always share their depth, so the
// shortest paths run over these regions of faces, and the faces themselves are
// read in memory order.
class FaceDepths {
 public:
  // The counted depths, and the distinct ones as well when `distinct` is set.
  FaceDepths(const Mesh& mesh, const ConstrainedEdges& edges, bool distinct);
  // The label of a face in either mode: its depth; -1 for a finite face
  // outside the hull constraints.
  int counted(Face_handle f) const { return counted_[f->time_stamp()]; }
  int distinct(Face_handle f) const { return distinct_[f->time_stamp()]; }
  // The region between constraints of a face: faces joined across edges that
  // carry no constraint share it. Numbered from 0 in time stamp order.
  std::int32_t region(Face_handle f) const { return region_[f->time_stamp()]; }
  std::int32_t region_count() const { return region_count_; }
  // Whether the distinct depths were computed.
  bool has_distinct() const { return !distinct_.empty(); }
  // The same by time stamp, below slots(); a stamp of no face has region -1.
  std::size_t slots() const { return region_.size(); }
  std::int32_t region_at(std::size_t stamp) const { return region_[stamp]; }
  int counted_at(std::size_t stamp) const { return counted_[stamp]; }
  bool finite_at(std::size_t stamp) const { return finite_[stamp]; }
  // The number of finite faces that the selection rule keeps.
  std::size_t count_selected(std::int32_t rule, bool any_segment) const;

 private:
  std::vector<std::int32_t> counted_, distinct_;  // by time stamp
  std::vector<std::int32_t> region_;              // by time stamp
  std::int32_t region_count_ = 0;
  std::vector<bool> finite_;  // by time stamp: a finite face
};

// Writes the depth of every face, in the given mode, into the face labels;
// -1 marks finite faces outside the hull constraints. Does nothing in
// dimension below 2.
void compute_depths(Mesh& mesh, DepthMode mode);

// Labels every face with its counted depth.
void label_face_depths(Mesh& mesh);

// Whether every face has depth 0 and none lies outside hull constraints: no
// input constraint and no hull constraint.
bool depths_all_zero(const Mesh& mesh);

// The number of hull constraints that contain the edge between a and b.
int count_hull_constraints(const Mesh& mesh, Vertex_handle a, Vertex_handle b);

// Whether a finite face of the given label belongs to the region that the
// selection rule names, given whether the mesh has a live input segment
// (without one every rule acts as 0).
inline bool label_selected(int label, std::int32_t rule, bool any_segment) {
  if (label < 0) return false;
  if (!any_segment || rule == 0) return true;
  if (rule == 1) return label != 0;
  return label % 2 == 1;
}

// Whether a face belongs to the region that the selection rule names, given
// whether the mesh has a live input segment (without one every rule acts as 0).
bool face_selected(const Triangulation& cdt, Face_handle f, std::int32_t rule,
                   bool any_segment);

// Sets the in-domain mark of f, and of every face reachable from it across
// unconstrained edges through faces whose mark differs.
void propagate_mark(Face_handle f, bool mark);
