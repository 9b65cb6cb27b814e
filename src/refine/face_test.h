// What refinement asks of a face: its measures and the engine's test.
#pragma once

#include "mesh/mesh.h"  // for Criteria, Face_handle, Sizing

#include <CGAL/Mesh_2/Face_badness.h>

#include <utility>

class FaceBounds;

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

// Area, squared sine of the smallest angle, shortest edge and local bound of a finite
// face; the bound from `bounds` when given.
FaceMeasure measure_face(Face_handle f, const Sizing& sizing,
                         FaceBounds* bounds = nullptr);

// The engine's test of a face; `initial_scan` while the engine scans the whole
// domain. The bounds it computes are kept in `bounds` when given.
std::pair<Badness, Quality> is_bad(const Criteria& criteria, Face_handle f,
                                   bool initial_scan, FaceBounds* bounds = nullptr);

// The engine's classification of a queued face's stored quality.
Badness badness_of(const Criteria& criteria, const Quality& q);

// The criteria type the engine consults.
class MeshCriteria {
 public:
  using Quality = ::Quality;
  explicit MeshCriteria(const Criteria& c) : criteria_(c) {}

  struct Is_bad {
    const Criteria* criteria;
    bool initial_scan;
    FaceBounds* bounds;
    Badness operator()(const Quality q) const { return badness_of(*criteria, q); }
    Badness operator()(const Face_handle& f, Quality& q) const {
      auto r = is_bad(*criteria, f, initial_scan, bounds);
      q = r.second;
      return r.first;
    }
  };
  Is_bad is_bad_object() const { return Is_bad{&criteria_, initial_scan_, bounds_}; }
  // Set while the engine scans the whole domain.
  void set_initial_scan(bool on) { initial_scan_ = on; }
  // Where the bounds of measured faces are kept; none by default.
  void keep_bounds_in(FaceBounds* bounds) { bounds_ = bounds; }
  // Where they are kept, null for nowhere.
  FaceBounds* bounds() const { return bounds_; }

 private:
  Criteria criteria_;
  bool initial_scan_ = false;
  FaceBounds* bounds_ = nullptr;
};
