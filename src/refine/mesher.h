// The refinement engine: CGAL's edge and face refinement levels over the mesh.
#pragma once

#include "refine/criteria.h"     // for MeshCriteria, EdgeConforming
#include "refine/face_bounds.h"  // for FaceBounds
#include "refine/face_queue.h"   // for QueuedFacesBase
#include "refine/face_zone.h"    // for FaceZone

#include <CGAL/Mesh_2/Refine_edges_with_clusters.h>
#include <CGAL/Mesh_2/Refine_edges_visitor.h>
#include <CGAL/Mesh_2/Refine_faces.h>

#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

struct DiagnosisState;
struct CarriedSnapshot;

// CGAL's edge level with clusters, except on an edge whose midpoint rounds onto
// one of its ends: CGAL's cluster split point then steps along a vector that
// rounds to zero and never returns. Such an edge gets its midpoint, which the
// insertion guard refuses.
class SafeEdgesBase
    : public CGAL::Mesh_2::Refine_edges_base_with_clusters<Triangulation,
                                                           EdgeConforming> {
  using Base =
      CGAL::Mesh_2::Refine_edges_base_with_clusters<Triangulation, EdgeConforming>;

 public:
  SafeEdgesBase(Triangulation& tr, CGAL::Mesh_2::Clusters<Triangulation>& c)
      : Base(tr, c) {}
  ::Point refinement_point_impl(const ::Edge& e) {
    const ::Point& a = e.first->vertex(Triangulation::cw(e.second))->point();
    const ::Point& b = e.first->vertex(Triangulation::ccw(e.second))->point();
    const ::Point m = CGAL::midpoint(a, b);
    if (m == a || m == b) return m;
    return Base::refinement_point_impl(e);
  }
  // Queues the constrained edges of the faces around v that the vertex
  // opposite does not leave conforming.
  void queue_encroached_around(::Vertex_handle v) {
    auto fc = this->tr.incident_faces(v), done = fc;
    do {
      for (int i = 0; i < 3; ++i)
        if (fc->is_constrained(i) && !this->is_locally_conform(this->tr, fc, i))
          this->add_constrained_edge_to_be_conformed(::Edge(fc, i));
    } while (++fc != done);
  }
};

// Splits encroached constrained edges (with clusters at small angles) under a
// level that splits bad faces at their circumcenters. Holds its own copy of the
// criteria, which the face level refers to: never copied or moved.
class Mesher : public Engine {
 public:
  using Edges_level =
      CGAL::Mesh_2::Refine_edges_with_clusters<Triangulation, EdgeConforming,
                                               SafeEdgesBase>;
  using Faces_level = CGAL::Mesh_2::Refine_faces<Triangulation, MeshCriteria, Edges_level,
                                                 QueuedFacesBase<Edges_level>>;

  Mesher(Triangulation& tr, const Criteria& criteria);
  Mesher(const Mesher&) = delete;
  Mesher& operator=(const Mesher&) = delete;

  // Takes the faces reachable from the outside without crossing a constraint
  // out of the domain that the caller marked.
  void unmark_outside();
  // Builds clusters and queues every encroached edge and bad face. A vertex
  // for which `split_point` holds was placed by an earlier engine's split of
  // a constrained edge: the cluster edges ending there count as split once.
  void init(const std::function<bool(Vertex_handle)>& split_point);
  bool initialized() const { return initialized_; }

  // Whether any edge or face still needs work.
  bool work_remains() { return !faces_level_.is_algorithm_done(); }
  // Bad faces waiting to be refined: what a progress estimate goes by.
  std::size_t queued_faces() const { return faces_level_.queued(); }
  // What one step did.
  enum class Outcome {
    INSERTED,         // a new vertex
    SPLIT_AT_VERTEX,  // a constrained edge rerouted through an existing vertex
    DROPPED,          // a bad face left the queue without a point
    REFUSED,          // the insertion guard refused a point: nothing changed
    NO_WORK           // nothing left to refine
  };
  // Inserts one point, or makes one try that adds no vertex.
  Outcome step();

  // Existing vertices at which a constrained edge was split since the end of
  // the last run, and the ends of edges flipped after a split. Every face the engine
  // changes is incident to one of them or to a vertex it inserted; the diagnosis and the
  // carried snapshot go by that.
  const std::vector<Vertex_handle>& split_vertices() const { return split_vertices_; }
  // Called at the end of a run.
  void forget_split_vertices() { split_vertices_.clear(); }
  // Called at the end of a run, before the run numbers its vertices: a queue
  // of bad faces that has emptied gives its storage back.
  void release_empty_queues() { faces_level_.release_if_empty(); }
  // Whether a constrained edge was split at an existing vertex since the
  // domain was last confirmed: the constraints may bound other regions now.
  bool constraints_rerouted() const { return rerouted_; }
  void domain_confirmed() { rerouted_ = false; }
  // The vertex of the last insertion.
  Vertex_handle last_inserted() const { return last_inserted_; }
  // Whether the engine has inserted a vertex since it was built.
  bool inserted_since_build() const { return inserted_; }
  // The hull edges (as ids of their ends) that no hull constraint covered
  // when the engine was built, in ascending order.
  std::vector<std::pair<std::int32_t, std::int32_t>> open_hull;
  // What the diagnosis found at its last pass over this engine's domain;
  // null until its first pass. Lives and dies with the engine.
  std::shared_ptr<DiagnosisState> diagnosis;
  // The snapshot for the next run, when the last one ended on its budget.
  std::shared_ptr<CarriedSnapshot> carried_snapshot;
  // The area bounds of the faces measured so far, kept when a size function
  // gives them (it costs far more than a look-up); null otherwise.
  FaceBounds* face_bounds() { return criteria_.bounds(); }

 private:
  using Zone = CGAL::Triangulation_mesher_level_traits_2<Triangulation>::Zone;
  // step() without its check of the face slots.
  Outcome try_one_point();
  // One try of the edge level at its queue; NO_WORK when no edge waits.
  Outcome refine_one_edge();
  // The conflict zone of the split point p of the constrained edge e, as the
  // edge level builds it; false where that level would fail an assertion.
  bool edge_zone(const Point& p, const Edge& e, Zone& zone) const;
  // Marks the edges of the clusters whose far end is a split point inside
  // every constraint through them as split once, as the engine that split
  // them left them; a cluster with all its edges split is reduced.
  void mark_split_clusters(const std::function<bool(Vertex_handle)>& split_point);
  // The vertex opposite e that lies almost on it, if any.
  Vertex_handle vertex_almost_on(const Edge& e) const;
  // Whether a constraint through the constrained edge e runs on to c next
  // (before or after e): rerouted through c it would fold back over one edge.
  bool folds_back(const Edge& e, Vertex_handle c) const;
  // Splits the constrained edge e at the existing vertex c.
  void split_at_vertex(const Edge& e, Vertex_handle c);
  // Flips the unconstrained edges around v, and those the flips reach, until
  // all are Delaunay.
  void restore_delaunay(Vertex_handle v);
  // Whether the star of p over the zone (an edge's or a face's) would consist
  // of counterclockwise faces.
  template <typename AnyZone>
  bool star_is_valid(const Point& p, const AnyZone& zone) const;
  // The edge level's test of the refinement point p of the bad face f against
  // the constrained edges on the boundary of its zone, as CGAL's face level
  // makes it (Mesher_level::test_point_conflict); encroached edges are queued.
  CGAL::Mesher_level_conflict_status edges_test(const Point& p, Face_handle f,
                                                const FaceZone& zone);
  // Whether p lies strictly outside the convex hull, beyond an infinite face
  // of its zone.
  bool outside_hull(const Point& p, const FaceZone& zone) const;
  // Whether p lies on or inside the diametral circle of a kept constrained
  // edge on the boundary of its zone.
  bool encroaches_kept(const Point& p, const FaceZone& zone) const;
  // Whether the guard refused to split the constrained edge e since the last
  // insertion.
  bool is_refused(const Edge& e) const;

  Triangulation& tr_;
  FaceBounds bounds_;
  MeshCriteria criteria_;
  CGAL::Null_mesher_level null_level_;
  CGAL::Null_mesh_visitor null_visitor_;
  CGAL::Mesh_2::Clusters<Triangulation> clusters_;
  Edges_level edges_level_;
  Faces_level faces_level_;
  CGAL::Mesh_2::Refine_edges_visitor_from_faces<Faces_level> visitor_;
  // Constrained edges (as their two ends) whose split point the guard refused
  // since the last insertion: their surroundings must change first.
  std::vector<std::pair<Vertex_handle, Vertex_handle>> refused_;
  // The zone of the face being refined and the scratch of its walk, kept
  // between insertions.
  FaceZone face_zone_;
  std::vector<std::pair<Face_handle, int>> zone_stack_;
  // The zone the edge level's test reads: the bad face and the constrained
  // edges of its zone's boundary (it skips the others), mostly none.
  Zone edges_probe_;
  bool initialized_ = false;
  bool rerouted_ = false;
  bool inserted_ = false;
  Vertex_handle last_inserted_;
  std::size_t slots_ = 0;  // the faces of the triangulation after the last step
  std::vector<Vertex_handle> split_vertices_;
};

// The mesh's engine, which only refinement makes (make_mesher), as the Mesher
// it is.
inline Mesher& engine_of(Mesh& mesh) { return static_cast<Mesher&>(*mesh.mesher); }
