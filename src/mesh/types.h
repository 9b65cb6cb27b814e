// CGAL types of the mesh: kernel, vertex and face records, the triangulation.
#pragma once

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>  // for Epick
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <boost/container/flat_set.hpp>

#include "mesh/face_set.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Vertex info: the vertex id, 0 until the vertex has been given one.
struct Vid {
  std::int32_t id = 0;
};

using K = CGAL::Epick;
using Point = K::Point_2;
using Vb0 = CGAL::Delaunay_mesh_vertex_base_2<K>;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<Vid, K, Vb0>;
using Fb0 = CGAL::Triangulation_face_base_with_info_2<int, K>;
using Fb1 = CGAL::Constrained_triangulation_face_base_2<K, Fb0>;

// CGAL's Delaunay_mesh_face_base_2 (the domain mark and the slot's time
// stamp) with the stamp in 32 bits, which fits the mark and the stamp into
// the bases' tail: a face record is 64 bytes instead of 72, and aligned to 64
// (the container's blocks then come from the aligned operator new) each lies
// in one cache line instead of straddling two. The mesh never holds 2^32 - 1
// face slots; the container's mark of a fresh slot, size_t(-1), is kept. As in
// CGAL's class, the constructors leave the stamp alone: the container sets it
// when it allocates the slot, and a reused slot keeps it.
template <typename Base>
class alignas(64) MeshFaceBase : public Base {
 public:
  using Vertex_handle = typename Base::Vertex_handle;
  using Face_handle = typename Base::Face_handle;
  template <typename TDS2>
  struct Rebind_TDS {
    using Other = MeshFaceBase<typename Base::template Rebind_TDS<TDS2>::Other>;
  };

  MeshFaceBase() : Base() {}
  MeshFaceBase(Vertex_handle v0, Vertex_handle v1, Vertex_handle v2) : Base(v0, v1, v2) {}
  MeshFaceBase(Vertex_handle v0, Vertex_handle v1, Vertex_handle v2, Face_handle n0,
               Face_handle n1, Face_handle n2)
      : Base(v0, v1, v2, n0, n1, n2) {}

  bool is_in_domain() const { return in_domain; }
  void set_in_domain(const bool b) { in_domain = b; }
  bool is_marked() const { return in_domain; }
  void set_marked(const bool b) { in_domain = b; }

  using Has_timestamp = CGAL::Tag_true;
  std::size_t time_stamp() const {
    return time_stamp_ == FRESH ? static_cast<std::size_t>(-1) : time_stamp_;
  }
  void set_time_stamp(const std::size_t& ts) {
    time_stamp_ =
        ts == static_cast<std::size_t>(-1) ? FRESH : static_cast<std::uint32_t>(ts);
  }

  bool in_domain = false;
  std::uint32_t time_stamp_;

 private:
  static constexpr std::uint32_t FRESH = 0xffffffffu;
};
using Fb = MeshFaceBase<Fb1>;
using TDS = CGAL::Triangulation_data_structure_2<Vb, Fb>;
static_assert(sizeof(TDS::Face) == 64 && alignof(TDS::Face) == 64,
              "a face record fills exactly one cache line");

// CGAL's insertion of a constrained piece (the plus triangulation's
// insert_subconstraint) collects the faces it crossed in a flat_set of face
// handles only to ask whether an edge's face is among them. Boost's range
// constructor instantiates its adaptive merge sort for the handle type: a
// quarter of the code of the unit that inserts constraints and about a third
// of its compile time. This set answers the same membership from a sorted
// vector, so the triangulation changes exactly as with Boost's set; every
// other flat_set is Boost's own.
namespace boost {
namespace container {
template <>
class flat_set<TDS::Face_handle> : public HandleSet<TDS::Face_handle> {
 public:
  using HandleSet::HandleSet;
};
}  // namespace container
}  // namespace boost

// As in CGAL's own usage: CDT is the constrained Delaunay triangulation,
// CDT_plus the same with the constraint hierarchy over it.
using CDT =
    CGAL::Constrained_Delaunay_triangulation_2<K, TDS, CGAL::Exact_predicates_tag>;
using CDT_plus = CGAL::Constrained_triangulation_plus_2<CDT>;

// The triangulation classes under the plus triangulation are instantiated
// once, in mesh/instances_tds.cpp, mesh/instances_triangulation.cpp and
// mesh/instances_constrained.cpp: every other unit only declares them and
// calls their members, which saves each the compile time of CGAL's insertion,
// flips and hole retriangulation.
extern template class CGAL::Triangulation_data_structure_2<Vb, Fb>;
extern template class CGAL::Triangulation_2<K, TDS>;
extern template class CGAL::Constrained_triangulation_2<K, TDS,
                                                        CGAL::Exact_predicates_tag>;
extern template class CGAL::Constrained_Delaunay_triangulation_2<
    K, TDS, CGAL::Exact_predicates_tag>;

// The plus triangulation with the package's own placement of crossing points:
// a crossing vertex lies in one of the two faces beside the crossed edge where
// a representable point there is close to the exact crossing; where those
// faces are too thin for one, the crossing is a vertex of theirs within a few
// lattice steps of both segments, else the representable point nearest to it
// (never an end of the crossed edge that merely happens to be nearer). Every
// constraint through the place where it lands records the split. Insertions
// and joins make a bounded number of crossings.
class Triangulation : public CDT_plus {
 public:
  // Made and destroyed out of line, beside the overrides: the inline
  // constructors and destructor of CGAL's bases instantiate every virtual
  // member (insertion with its flips, crossings, hole retriangulation), and
  // only the unit that defines these pays for that.
  Triangulation();
  ~Triangulation() override;

  // CGAL 5.5.1 declares these two without const, though they only read the
  // constraint hierarchy; these let read-only code take a const mesh.
  bool is_subconstraint(Vertex_handle a, Vertex_handle b) const {
    return hierarchy.is_subconstrained_edge(a, b);
  }
  size_type number_of_subconstraints() const {
    return static_cast<size_type>(hierarchy.number_of_subconstraints());
  }

  // Inserts a constraint from a to b. When the insertion fails, the new
  // constraint is taken out again before the exception leaves.
  Constraint_id insert_segment(Vertex_handle a, Vertex_handle b);
  // Inserts one constraint through the vertices in order (at least two, no
  // two neighbours equal); pieces that are constrained edges already are
  // shared, no walk is made along them.
  Constraint_id insert_along(const std::vector<Vertex_handle>& vertices);

  // Takes w out of the constraints through it, which all run u, w, x in a
  // row (in either direction), so that u and x become neighbours in them; the
  // edges at w stop being constrained. False, with nothing changed, when some
  // constraint already runs straight from u to x.
  bool take_out(Vertex_handle w, Vertex_handle& u, Vertex_handle& x);
  // Constrains the straight piece from u to x that take_out made. When that
  // fails, the constraints along the piece are taken out before the
  // exception leaves.
  void join(Vertex_handle u, Vertex_handle x);

  // Locates p by the exact walk alone, from `start` (a face near p): the
  // inexact walk that locate() runs first only repeats the work when the
  // start is already close.
  Face_handle walk_locate(const Point& p, Locate_type& lt, int& li,
                          Face_handle start) const {
    return exact_locate(p, lt, li, start);
  }

  // Places the crossing of the constrained edge (f, i) with the piece vaa-vbb
  // being inserted, and splits every constraint through that place.
  Vertex_handle intersect(Face_handle f, int i, Vertex_handle vaa,
                          Vertex_handle vbb) override;

 private:
  // Whether v is on a constraint through the edge a-b.
  bool on_constraints_through(Vertex_handle a, Vertex_handle b, Vertex_handle v) const;
  // A vertex of the two faces beside the constrained edge (f, i) within a few
  // lattice steps of both that edge and the piece vaa-vbb, to serve as their
  // crossing x; null when none.
  Vertex_handle shared_crossing(Face_handle f, int i, Vertex_handle vaa,
                                Vertex_handle vbb,
                                const K::Exact_kernel::Point_2& x) const;
  // Takes out a constraint whose insertion stopped part-way.
  void abandon(Constraint_id c);
  // Inserts the pieces of a constraint whose hierarchy entry exists.
  void insert_pieces(Constraint_id c, const std::vector<Vertex_handle>& vertices);
  // Crossings the current insertion may still make.
  std::size_t crossings_left_ = SIZE_MAX;
};

using Vertex_handle = Triangulation::Vertex_handle;
using Face_handle = Triangulation::Face_handle;
using Edge = Triangulation::Edge;
using Constraint_id = Triangulation::Constraint_id;
