// The refinement engine and its set-up over the mesh's domain.
#include "refine/mesher.h"

#include "mesh/delaunay_flips.h"
#include "mesh/domain.h"
#include "refine/kept_edges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

Mesher::Mesher(Triangulation& tr, const Criteria& criteria)
    : tr_(tr),
      criteria_(criteria),
      clusters_(tr),
      edges_level_(tr, clusters_, null_level_),
      faces_level_(tr, criteria_, edges_level_),
      visitor_(faces_level_, edges_level_, null_visitor_) {
  if (criteria.sizing->has_fn) criteria_.keep_bounds_in(&bounds_);
  slots_ = tr_.tds().number_of_faces();
}

void Mesher::unmark_outside() { propagate_mark(tr_.infinite_face(), false); }

void Mesher::init(const std::function<bool(Vertex_handle)>& split_point) {
  // The scan of the whole domain queues even the tiniest bad faces.
  struct ScanFlag {
    MeshCriteria& criteria;
    explicit ScanFlag(MeshCriteria& c) : criteria(c) { criteria.set_initial_scan(true); }
    ~ScanFlag() { criteria.set_initial_scan(false); }
  } scanning(criteria_);
  clusters_.create_clusters();
  mark_split_clusters(split_point);
  edges_level_.scan_triangulation();
  faces_level_.scan_triangulation();
  initialized_ = true;
}

// CGAL builds clusters as if no edge of theirs had been split: at a sharp
// corner between constraints that an earlier engine refined, the clusters
// would be split on their shells again, and the faces the earlier engine
// left beside the reduced corner (it drops them) would be refined, so that a
// new run with the same criteria would insert points in a mesh a run has
// finished. An edge from the corner to a split point of its constraint was
// split by the cluster's rule, or at its midpoint, which CGAL's rule treats
// alike once the cluster is reduced.
void Mesher::mark_split_clusters(const std::function<bool(Vertex_handle)>& split_point) {
  const auto inside_constraints = [this](Vertex_handle v, Vertex_handle t) {
    for (auto ctx = tr_.contexts_begin(v, t); ctx != tr_.contexts_end(v, t); ++ctx) {
      auto last = ctx->vertices_end();
      --last;
      if (*ctx->vertices_begin() == t || *last == t) return false;
    }
    return true;
  };
  std::vector<std::pair<Vertex_handle, Vertex_handle>> split;
  Vertex_handle previous;
  for (auto it = clusters_.clusters_vertices_begin();
       it != clusters_.clusters_vertices_end(); ++it) {
    const Vertex_handle v = *it;
    // The clusters of a vertex follow each other.
    if (v == previous) continue;
    previous = v;
    for (unsigned n = 0; n < clusters_.number_of_clusters_at_vertex(v); ++n) {
      const auto range = clusters_.vertices_in_cluster_sequence(v, n);
      for (auto t = range.first; t != range.second; ++t) {
        if (split_point(*t) && tr_.is_subconstraint(v, *t) && inside_constraints(v, *t))
          split.emplace_back(v, *t);
      }
    }
  }
  for (const auto& e : split) {
    CGAL::Mesh_2::Clusters<Triangulation>::Cluster c;
    CGAL::Mesh_2::Clusters<Triangulation>::iterator it;
    if (clusters_.get_cluster(e.first, e.second, c, it))
      clusters_.update_cluster(c, it, e.first, e.second, e.second, true);
  }
}

// The insertion guard of both levels. CGAL builds the star of a point over its
// conflict zone without looking: a point that is an existing vertex, or that
// lies on or beyond a boundary edge of its zone (a rounded midpoint beyond a
// sliver), would make a flat or clockwise face.
template <typename AnyZone>
bool Mesher::star_is_valid(const Point& p, const AnyZone& zone) const {
  if (zone.locate_type == Triangulation::VERTEX || zone.faces.empty() ||
      zone.boundary_edges.empty())
    return false;
  // A zone that holds a face twice, or one of whose boundary edges is seen
  // from a face of the zone, wraps around a vertex: its star would not be a
  // triangulation (CGAL collects the zone without marking what it visited).
  // The zone's faces are marked in the triangulation's own per-face flag,
  // which nothing else in two dimensions uses and which is clear again
  // before this returns.
  bool wraps = false;
  for (Face_handle f : zone.faces) {
    if (f->tds_data().is_in_conflict()) {
      wraps = true;
    } else {
      f->tds_data().mark_in_conflict();
    }
  }
  for (auto e = zone.boundary_edges.begin(); !wraps && e != zone.boundary_edges.end();
       ++e)
    wraps = e->first->tds_data().is_in_conflict();
  for (Face_handle f : zone.faces) f->tds_data().clear();
  if (wraps) return false;
  for (const Edge& e : zone.boundary_edges) {
    // e is given from the face outside the zone.
    Vertex_handle a = e.first->vertex(Triangulation::cw(e.second));
    Vertex_handle b = e.first->vertex(Triangulation::ccw(e.second));
    if (tr_.is_infinite(a) || tr_.is_infinite(b)) continue;
    if (CGAL::orientation(a->point(), b->point(), p) != CGAL::LEFT_TURN) return false;
  }
  return true;
}

// The edge level's conflict zone (CGAL's Refine_edges_base::conflicts_zone_impl),
// with its assertions turned into a refusal.
bool Mesher::edge_zone(const Point& p, const Edge& e, Zone& zone) const {
  const Face_handle f = e.first;
  const int i = e.second;
  zone.fh = tr_.locate(p, zone.locate_type, zone.i, f);
  if (zone.locate_type == Triangulation::VERTEX) return false;
  const Face_handle n = f->neighbor(i);
  const int ni = tr_.tds().mirror_index(f, i);
  // CGAL takes a split point located on an edge to lie on e. A rounded
  // midpoint can land on another edge of f or n instead (the ends of e one
  // ulp apart beside a hull edge); forcing both faces into the zone would
  // then wrap it around an end of e.
  const bool on_edge = zone.locate_type == Triangulation::EDGE &&
                       ((zone.fh == f && zone.i == i) || (zone.fh == n && zone.i == ni));
  const bool f_conflict = on_edge || tr_.test_conflict(p, f);
  const bool n_conflict = on_edge || tr_.test_conflict(p, n);
  if (!f_conflict && (!n_conflict || n != zone.fh)) return false;
  auto out = std::make_pair(std::back_inserter(zone.faces),
                            std::back_inserter(zone.boundary_edges));
  if (f_conflict) *out.first++ = f;
  if (n_conflict) {
    *out.first++ = n;
    if (!f_conflict) *out.second++ = Edge(f, i);
  } else {
    *out.second++ = Edge(n, ni);
  }
  if (f_conflict) {
    out = tr_.propagate_conflicts(p, f, Triangulation::ccw(i), out);
    out = tr_.propagate_conflicts(p, f, Triangulation::cw(i), out);
  }
  if (n_conflict) {
    out = tr_.propagate_conflicts(p, n, Triangulation::ccw(ni), out);
    out = tr_.propagate_conflicts(p, n, Triangulation::cw(ni), out);
  }
  return true;
}

namespace {

double ulp(double x) {
  x = std::fabs(x);
  return std::nextafter(x, std::numeric_limits<double>::infinity()) - x;
}

}  // namespace

// This reproduces the edge refinement of newer CGAL releases (the 2026 fix to
// Mesh_2's edge level): a vertex that encroaches a constrained edge while lying
// within rounding distance of it (squared distance below 256 squared ulps of
// the midpoint's coordinates and below 1/10000 of the edge's squared length)
// is the split point, because the rounded midpoint can land beyond it.
// CGAL 5.5.1 cannot be configured to do this.
Vertex_handle Mesher::vertex_almost_on(const Edge& e) const {
  const Face_handle f = e.first;
  const int i = e.second;
  const Point& a = f->vertex(Triangulation::cw(i))->point();
  const Point& b = f->vertex(Triangulation::ccw(i))->point();
  const Point m = CGAL::midpoint(a, b);
  if (m == a || m == b) return Vertex_handle();
  const double len_sq = CGAL::squared_distance(a, b);
  const double u = std::max(ulp(0.5 * (a.x() + b.x())), ulp(0.5 * (a.y() + b.y())));
  const double limit = std::min(256 * u * u, len_sq / 10000);
  Vertex_handle best;
  double best_sq = limit;
  for (Vertex_handle c : {f->vertex(i), tr_.tds().mirror_vertex(f, i)}) {
    if (tr_.is_infinite(c)) continue;
    if (CGAL::angle(a, c->point(), b) == CGAL::ACUTE) continue;
    const double d_sq = CGAL::squared_distance(c->point(), K::Segment_2(a, b));
    if (d_sq < best_sq) {
      best = c;
      best_sq = d_sq;
    }
  }
  return best;
}

bool Mesher::folds_back(const Edge& e, Vertex_handle c) const {
  const Vertex_handle a = e.first->vertex(Triangulation::cw(e.second));
  const Vertex_handle b = e.first->vertex(Triangulation::ccw(e.second));
  for (auto ctx = tr_.contexts_begin(a, b); ctx != tr_.contexts_end(a, b); ++ctx) {
    // current() is the first of a and b in the constraint's own order.
    auto pos = ctx->current();
    if (pos != ctx->vertices_begin()) {
      auto before = pos;
      if (*--before == c) return true;
    }
    ++pos;
    if (++pos != ctx->vertices_end() && *pos == c) return true;
  }
  return false;
}

// The constraint a-b becomes a-c-b: the edge a-b loses its constraint and is
// flipped away from c as the Delaunay property asks, the hierarchy records the
// split, and the faces and edges around c are examined again.
void Mesher::split_at_vertex(const Edge& e, Vertex_handle c) {
  Face_handle g = e.first;
  int gi = e.second;
  if (g->vertex(gi) != c) {
    const Face_handle n = g->neighbor(gi);
    gi = tr_.tds().mirror_index(g, gi);
    g = n;
  }
  const Face_handle far = g->neighbor(gi);
  const bool far_mark = far->is_in_domain();
  split_vertices_.push_back(c);
  rerouted_ = true;
  // The edge level's record of the split edge, its clusters included.
  edges_level_.refinement_point(Edge(g, gi));
  std::vector<Face_handle> before;
  auto fc = tr_.incident_faces(c), done = fc;
  do {
    // Only finite faces are ever queued; the queue compares faces by their
    // points, and the infinite vertex has none.
    if (!tr_.is_infinite(fc)) faces_level_.remove_bad_face(fc);
    if (Face_handle(fc) != g) before.push_back(fc);
  } while (++fc != done);
  g->set_constraint(gi, false);
  far->set_constraint(tr_.tds().mirror_index(g, gi), false);
  flip_out_of_queue(tr_, faces_level_, g, gi);
  // The faces now at c that were not there are on the far side of a-c-b.
  fc = tr_.incident_faces(c);
  done = fc;
  do {
    if (!tr_.is_infinite(fc) &&
        std::find(before.begin(), before.end(), Face_handle(fc)) == before.end())
      fc->set_in_domain(far_mark);
  } while (++fc != done);
  edges_level_.after_insertion(c, null_visitor_);
  faces_level_.compute_new_bad_faces(c);
  restore_delaunay(c);
}

// Lawson's flips over the edges around v and on, as far as they lead: the
// edge level builds the star of a split point as if it lay exactly on the
// split edge, and a rounded split point beside it (or an existing vertex a
// split is rerouted through) can leave edges around it that are not
// Delaunay. Flips neither add nor free faces; the faces they change are all
// incident to the ends of the new diagonals, which are examined again and
// recorded with the split vertices.
void Mesher::restore_delaunay(Vertex_handle v) {
  // Both levels' queues order faces by their vertices, which a flip changes.
  const std::vector<Vertex_handle> moved =
      flip_to_delaunay(tr_, v, [this](Face_handle f, Face_handle n) {
        faces_level_.remove_bad_face(f);
        faces_level_.remove_bad_face(n);
      });
  for (Vertex_handle x : moved) {
    auto fc = tr_.incident_faces(x), done = fc;
    do {
      if (!tr_.is_infinite(fc)) faces_level_.remove_bad_face(fc);
    } while (++fc != done);
    faces_level_.compute_new_bad_faces(x);
    edges_level_.queue_encroached_around(x);
    split_vertices_.push_back(x);
  }
}

CGAL::Mesher_level_conflict_status Mesher::edges_test(const Point& p, Face_handle f,
                                                      const FaceZone& zone) {
  edges_probe_.parent_face = f;
  edges_probe_.boundary_edges.clear();
  for (const Edge& e : zone.boundary_edges)
    if (e.first->is_constrained(e.second)) edges_probe_.boundary_edges.push_back(e);
  return faces_level_.test_point_conflict(p, edges_probe_);
}

// Only a circumcenter that no constrained edge stopped comes here: one that
// encroaches a constrained edge has had that edge queued instead. Beyond the
// hull, it would widen the hull, and the faces outside the old hull would
// have circumcenters farther out still.
bool Mesher::outside_hull(const Point& p, const FaceZone& zone) const {
  for (Face_handle f : zone.faces) {
    if (!tr_.is_infinite(f)) continue;
    const int i = f->index(tr_.infinite_vertex());
    if (CGAL::orientation(f->vertex(Triangulation::ccw(i))->point(),
                          f->vertex(Triangulation::cw(i))->point(), p) == CGAL::LEFT_TURN)
      return true;
  }
  return false;
}

bool Mesher::encroaches_kept(const Point& p, const FaceZone& zone) const {
  for (const Edge& e : zone.boundary_edges) {
    if (!e.first->is_constrained(e.second)) continue;
    const Vertex_handle a = e.first->vertex(Triangulation::cw(e.second));
    const Vertex_handle b = e.first->vertex(Triangulation::ccw(e.second));
    if (is_kept(a, b) && CGAL::angle(a->point(), p, b->point()) != CGAL::ACUTE)
      return true;
  }
  return false;
}

bool Mesher::is_refused(const Edge& e) const {
  const Vertex_handle a = e.first->vertex(Triangulation::cw(e.second));
  const Vertex_handle b = e.first->vertex(Triangulation::ccw(e.second));
  for (const auto& r : refused_) {
    if ((r.first == a && r.second == b) || (r.first == b && r.second == a)) return true;
  }
  return false;
}

Mesher::Outcome Mesher::refine_one_edge() {
  while (!edges_level_.no_longer_element_to_refine()) {
    Edge e = edges_level_.get_next_element();
    if (is_refused(e)) {
      edges_level_.pop_next_element();
      continue;
    }
    Vertex_handle c = vertex_almost_on(e);
    // A vertex within rounding distance of the edge that its own constraint
    // reaches next (the input runs a-b-c with c back beside a-b): the corner
    // at b is flat, rerouting would run the constraint over b-c twice, and
    // midpoints would halve towards c until they round onto it. The edge
    // waits, as one the guard refused.
    if (c != Vertex_handle() && folds_back(e, c)) {
      edges_level_.pop_next_element();
      refused_.emplace_back(e.first->vertex(Triangulation::cw(e.second)),
                            e.first->vertex(Triangulation::ccw(e.second)));
      return Outcome::REFUSED;
    }
    if (c != Vertex_handle()) {
      split_at_vertex(e, c);
      refused_.clear();
      return Outcome::SPLIT_AT_VERTEX;
    }
    auto& visitor = visitor_.previous_level();
    const Point p = edges_level_.refinement_point(e);
    edges_level_.before_conflicts(e, p, visitor);
    Zone zone;
    if (!edge_zone(p, e, zone) || !star_is_valid(p, zone)) {
      // Refused by the guard: the edge waits until its surroundings change.
      edges_level_.pop_next_element();
      refused_.emplace_back(e.first->vertex(Triangulation::cw(e.second)),
                            e.first->vertex(Triangulation::ccw(e.second)));
      return Outcome::REFUSED;
    }
    const auto result = edges_level_.test_point_conflict(p, zone);
    if (result != CGAL::NO_CONFLICT) {
      edges_level_.after_no_insertion(e, p, zone, visitor);
      if (result == CGAL::CONFLICT_AND_ELEMENT_SHOULD_BE_DROPPED) {
        edges_level_.pop_next_element();
      }
      continue;
    }
    edges_level_.before_insertion(e, p, zone, visitor);
    Vertex_handle v = edges_level_.insert(p, zone);
    last_inserted_ = v;
    edges_level_.after_insertion(v, visitor);
    restore_delaunay(v);
    refused_.clear();
    return Outcome::INSERTED;
  }
  return Outcome::NO_WORK;
}

// One step of refinement as CGAL 5.5.1 makes it: Delaunay_mesher_2's
// step_by_step_refine_mesh() over the levels' Mesher_level::try_to_insert_one_point()
// and process_one_element() (CGAL/Mesher_level.h, CGAL/Mesh_2/Refine_edges.h,
// CGAL/Mesh_2/Refine_faces.h), written out here so that the edge level's split at
// a vertex, the insertion guard and the conflict test can sit between its
// calls. An upgrade of CGAL means comparing this loop with those functions.
Mesher::Outcome Mesher::step() {
  const Outcome outcome = try_one_point();
  inserted_ = inserted_ || outcome == Outcome::INSERTED;
  // The tables keyed by face stamps (queue, diagnosis, carried snapshot) rely
  // on faces never being freed while the engine lives: an insertion reuses
  // the faces it replaces and adds two, nothing else adds or frees any.
  CGAL_assertion_code(const std::size_t slots = slots_);
  slots_ = tr_.tds().number_of_faces();
  CGAL_assertion(slots_ == slots + (outcome == Outcome::INSERTED ? 2 : 0));
  return outcome;
}

Mesher::Outcome Mesher::try_one_point() {
  // The face that last waited for the edge level to split what its
  // circumcenter encroaches.
  Face_handle waiting;
  while (!faces_level_.is_algorithm_done()) {
    const Outcome edge = refine_one_edge();
    if (edge != Outcome::NO_WORK) return edge;
    if (faces_level_.no_longer_element_to_refine()) continue;
    Face_handle f = faces_level_.get_next_element();
    // The edge level had nothing to do for it: every edge it waited for was
    // refused by the guard or, by CGAL's cluster rules, is not to be split.
    // Tried again it would wait for ever; it is dropped, as CGAL drops a face
    // it cannot refine.
    if (f == waiting) {
      faces_level_.pop_next_element();
      waiting = Face_handle();
      continue;
    }
    // A face too flat for a circumcenter cannot be refined, now or later.
    // Otherwise its circumcenter is the face level's refinement point (the
    // same construction on the same three points), computed once.
    Point p;
    if (!usable_circumcenter(f, p)) {
      faces_level_.pop_next_element();
      return Outcome::DROPPED;
    }
    // One try at the face, as the face level makes it, keeping sight of
    // whether the face was in conflict with its own refinement point. The
    // face level and its visitor do nothing after no insertion, nor the
    // visitor before or after one (their calls would copy the zone).
    faces_level_.before_conflicts(f, p, visitor_);
    FaceZone& zone = face_zone_;
    collect_face_zone(tr_, p, f, zone, zone_stack_);
    const auto result = edges_test(p, f, zone);
    if (result != CGAL::NO_CONFLICT) {
      if (result == CGAL::CONFLICT_AND_ELEMENT_SHOULD_BE_DROPPED) {
        faces_level_.pop_next_element();
      } else {
        waiting = f;
      }
      continue;
    }
    // A point that would encroach a kept edge is not inserted: the edge level
    // would not split the edge, and points ever closer to it would follow.
    // The face leaves the queue and stays bad, as the diagnosis counts it.
    if (encroaches_kept(p, zone)) {
      faces_level_.pop_next_element();
      return Outcome::DROPPED;
    }
    // A face out of conflict with its own circumcenter would survive the
    // insertion and be refined again forever; like a point that fails the
    // guard or lies outside the hull, it is not inserted, and the face leaves
    // the queue.
    const bool in_conflict =
        std::find(zone.faces.begin(), zone.faces.end(), f) != zone.faces.end();
    const bool refused = !star_is_valid(p, zone) || outside_hull(p, zone);
    if (!in_conflict || refused) {
      faces_level_.pop_next_element();
      return in_conflict ? Outcome::REFUSED : Outcome::DROPPED;
    }
    // The face level's insertion (Triangulation_mesher_level_traits_2::insert_impl:
    // the guard has refused a point on a vertex).
    faces_level_.leave_zone(zone.faces);
    Vertex_handle v =
        tr_.star_hole(p, zone.boundary_edges.begin(), zone.boundary_edges.end(),
                      zone.faces.begin(), zone.faces.end());
    last_inserted_ = v;
    faces_level_.after_insertion_impl(v);
    refused_.clear();
    return Outcome::INSERTED;
  }
  return Outcome::NO_WORK;
}
