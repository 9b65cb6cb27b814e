// What refinement asks of a face and of a constrained edge.
#pragma once

#include "mesh/mesh.h"  // for Mesh, Criteria, CDT

#include <CGAL/Mesh_2/Face_badness.h>

#include <utility>

// Squared minimum edge length of the mesh being refined. The engine builds
// its edge test without arguments, so the bound reaches it through here.
extern double published_min_edge_sq;

struct FaceMeasure {
  double area;         // absolute area
  double sine_sq;      // *squared* sine of the smallest angle
  double shortest_sq;  // squared length of the shortest edge
  double area_bound;   // local area bound at the centroid; +infinity when none
};

// Queue order of bad faces: (squared sine, area / bound). Faces over their
// size bound come first, the larger ratio first; then the smaller sine.
struct Quality : std::pair<double, double> {
  Quality() : std::pair<double, double>(0, 0) {}
  Quality(double sine_sq, double size) : std::pair<double, double>(sine_sq, size) {}
  double sine() const { return first; }
  double size() const { return second; }
  bool operator<(const Quality& q) const {
    if (size() > 1) return q.size() > 1 ? size() > q.size() : true;
    if (q.size() > 1) return false;
    return sine() < q.sine();
  }
};

using Badness = CGAL::Mesh_2::Face_badness;

// Stores the refinement criteria of a vora_refine call in the mesh.
void store_criteria(Mesh& mesh, double min_angle, double max_area, double min_edge,
                    std::unique_ptr<SizeFunction> size_fn, std::vector<double> grid_x,
                    std::vector<double> grid_y, std::vector<double> grid_z,
                    std::int32_t domain_mode, const double* seed_x, const double* seed_y,
                    std::size_t n_seeds);

// Area, squared sine of the smallest angle, shortest edge and local bound of a finite
// face.
FaceMeasure measure_face(Face_handle f, const Sizing& sizing);

// The engine's test of a face; `initial_scan` while the engine scans the whole
// domain.
std::pair<Badness, Quality> is_bad(const Criteria& criteria, Face_handle f,
                                   bool initial_scan);

// The engine's classification of a queued face's stored quality.
Badness badness_of(const Criteria& criteria, const Quality& q);

// The circumcenter of a finite face, as CGAL constructs it; false when the
// face is so flat that the construction's determinant rounds to zero or the
// result is not finite: such a face has no usable refinement point.
bool usable_circumcenter(Face_handle f, Point& c);

// Whether the circumcenter of f lies beyond a constrained edge shorter than
// the minimum edge length, seen from f.
bool crosses_short_constraint(const CDT& cdt, Face_handle f, double min_edge_sq);

// The criteria type the engine consults.
class MeshCriteria {
 public:
  using Quality = ::Quality;
  explicit MeshCriteria(const Criteria& c) : criteria_(c) {}

  struct Is_bad {
    const Criteria* criteria;
    bool initial_scan;
    Badness operator()(const Quality q) const { return badness_of(*criteria, q); }
    Badness operator()(const Face_handle& f, Quality& q) const {
      auto r = is_bad(*criteria, f, initial_scan);
      q = r.second;
      return r.first;
    }
  };
  Is_bad is_bad_object() const { return Is_bad{&criteria_, initial_scan_}; }
  // Set while the engine scans the whole domain.
  void set_initial_scan(bool on) { initial_scan_ = on; }

 private:
  Criteria criteria_;
  bool initial_scan_ = false;
};

// The engine's test of whether a constrained edge may stay unsplit: edges
// shorter than the minimum edge length always may; others when every finite
// opposite vertex (or the given point) sees them at an acute angle, that is,
// lies outside their diametral circle.
struct EdgeConforming {
  bool operator()(const CDT& tr, const Face_handle& fh, int i) const;
  bool operator()(const CDT& tr, const Vertex_handle& va, const Vertex_handle& vb) const;
  bool operator()(const CDT& tr, const Face_handle& fh, int i, const Point& p) const;
  bool operator()(const CDT& tr, const Vertex_handle& va, const Vertex_handle& vb,
                  const Point& p) const;
};
