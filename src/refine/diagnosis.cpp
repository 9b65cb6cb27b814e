// Why faces stay bad: short edges, sharp corners between constraints, circumcenters
// outside.
#include "refine/diagnosis.h"

#include "refine/criteria.h"
#include "mesh/fault_hook.h"
#include "refine/mesher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Whether two constrained edges at v form an angle below 90 degrees whose
// squared sine is below the threshold.
bool has_sharp_corner(const Triangulation& cdt, Vertex_handle v, double threshold,
                      std::vector<Point>& ends) {
  ends.clear();
  auto ec = cdt.incident_edges(v), done = ec;
  do {
    Vertex_handle a = ec->first->vertex(Triangulation::ccw(ec->second));
    Vertex_handle b = ec->first->vertex(Triangulation::cw(ec->second));
    if (cdt.is_infinite(a) || cdt.is_infinite(b) || !cdt.is_constrained(*ec)) continue;
    ends.push_back(a == v ? b->point() : a->point());
  } while (++ec != done);
  const Point& p = v->point();
  for (std::size_t j = 0; j < ends.size(); ++j) {
    for (std::size_t k = j + 1; k < ends.size(); ++k) {
      const double ux = ends[j].x() - p.x(), uy = ends[j].y() - p.y();
      const double wx = ends[k].x() - p.x(), wy = ends[k].y() - p.y();
      if (ux * wx + uy * wy <= 0) continue;
      const double cross = ux * wy - uy * wx;
      if (cross * cross / ((wx * wx + wy * wy) * (ux * ux + uy * uy)) < threshold)
        return true;
    }
  }
  return false;
}

const void* key(Face_handle f) { return &*f; }
const void* key(Vertex_handle v) { return &*v; }

}  // namespace

// The diagnosis of one engine's domain, kept from run to run. Between two
// runs the engine changes only faces around the vertices it inserts and the
// vertices it splits constrained edges at, and sets domain flags only on
// those; every other face keeps its vertices, its flag and so its verdict.
// Everything here is looked up by address; nothing is ordered by it.
struct DiagnosisState {
  // A bad in-domain face and its causes. `located` is the face in which its
  // circumcenter lay strictly inside (then every walk ends there while that
  // face stands), or null when it has no circumcenter or the point lay
  // elsewhere (outside the hull, on an edge or a vertex: located every pass).
  struct Verdict {
    bool short_edge = false, sharp = false, outside = false;
    Face_handle located;
    std::uint32_t pass = 0;  // the pass that located it last
  };
  std::unordered_map<const void*, Verdict> bad;
  // Bad faces by the face their circumcenter was found in; entries go stale
  // and are checked against `bad` when the face they hang on changes.
  std::unordered_multimap<const void*, Face_handle> located_in;
  // Bad faces whose circumcenter is located at every pass (may hold stale ones).
  std::vector<Face_handle> relocate;
  // Vertices with a sharp corner between two constrained edges.
  std::unordered_set<const void*> sharp_vertices;
  std::size_t ids_seen = 0;  // id slots that existed at the last pass
  std::uint32_t passes = 0;
  // Per vertex id during a pass: MOVED for the vertices the run inserted or
  // split at, DONE once their faces are collected, NEAR once collected as the
  // end of a constrained edge at a moved vertex (its corner is tested again).
  enum : unsigned char { MOVED = 1, DONE = 2, NEAR = 4 };
  std::vector<unsigned char> mark;
  std::vector<Point> scratch;
  std::int32_t n_bad = 0, n_short_edges = 0, n_sharp_corner = 0,
               n_circumcenter_outside = 0;

  explicit DiagnosisState(Mesh& m)
      : mesh(m), cdt(m.cdt), threshold(std::max(0.25, m.criteria.aspect_bound)) {}
  Mesh& mesh;
  const Triangulation& cdt;
  const double threshold;
  // The engine's kept bounds of the faces it measured, if it keeps them.
  FaceBounds* bounds = nullptr;

  bool any_sharp(Face_handle f) const {
    for (int i = 0; i < 3; ++i)
      if (sharp_vertices.count(key(f->vertex(i)))) return true;
    return false;
  }

  // Adds the face's verdict to the counts when it is bad.
  void judge(Face_handle f) {
    const Criteria& criteria = mesh.criteria;
    const FaceMeasure m = measure_face(f, *criteria.sizing, bounds);
    const bool too_big = std::isfinite(m.area_bound) && m.area > m.area_bound;
    if (!too_big && !(criteria.aspect_bound > m.sine_sq)) return;
    Verdict v;
    v.short_edge = criteria.min_edge_sq > m.shortest_sq;
    v.sharp = any_sharp(f);
    ++n_bad;
    n_short_edges += v.short_edge;
    n_sharp_corner += v.sharp;
    Verdict& kept = bad[key(f)];
    kept = v;
    locate_circumcenter(f, kept);
  }

  // Finds where the circumcenter of the bad face f lies and counts it when
  // that is outside the domain.
  void locate_circumcenter(Face_handle f, Verdict& v) {
    n_circumcenter_outside -= v.outside;
    v.outside = false;
    v.located = Face_handle();
    v.pass = passes;
    // A face too flat for a circumcenter is counted bad, but never located.
    Point c;
    if (!usable_circumcenter(f, c)) return;
    Triangulation::Locate_type type;
    int index;
    Face_handle g = cdt.locate(c, type, index, f);
    v.outside = cdt.is_infinite(g) || !g->is_in_domain();
    n_circumcenter_outside += v.outside;
    if (type == Triangulation::FACE && !cdt.is_infinite(g)) {
      v.located = g;
      // A face that holds its own circumcenter is judged afresh when it changes.
      if (g != f) located_in.emplace(key(g), f);
    } else {
      relocate.push_back(f);
    }
  }

  // Takes the face's verdict out of the counts.
  void forget(Face_handle f) {
    auto it = bad.find(key(f));
    if (it == bad.end()) return;
    const Verdict& v = it->second;
    --n_bad;
    n_short_edges -= v.short_edge;
    n_sharp_corner -= v.sharp;
    n_circumcenter_outside -= v.outside;
    bad.erase(it);
  }

  void full_pass() {
    // Only vertices with two or more constrained edges can have a sharp corner.
    std::unordered_map<const void*, int> edges_at;
    for (auto sc = cdt.subconstraints_begin(); sc != cdt.subconstraints_end(); ++sc) {
      for (Vertex_handle v : {sc->first.first, sc->first.second}) {
        if (++edges_at[key(v)] == 2 && has_sharp_corner(cdt, v, threshold, scratch))
          sharp_vertices.insert(key(v));
      }
    }
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
      if (f->is_in_domain()) judge(f);
    }
    ids_seen = mesh.vertex_by_id.size();
  }

  bool moved(Vertex_handle v) const { return mark[v->info().id] & MOVED; }
  bool changed(Face_handle f) const {
    return moved(f->vertex(0)) || moved(f->vertex(1)) || moved(f->vertex(2));
  }

  // Brings the counts up to date after a run that inserted the vertices of
  // the id slots from ids_seen on and split constrained edges at `split`.
  void update(const std::vector<Vertex_handle>& split) {
    ++passes;
    std::vector<Vertex_handle> movers(split);
    for (std::size_t s = ids_seen; s < mesh.vertex_by_id.size(); ++s) {
      if (mesh.vertex_by_id[s] != Vertex_handle()) movers.push_back(mesh.vertex_by_id[s]);
    }
    ids_seen = mesh.vertex_by_id.size();
    // Ids index the marks; the infinite vertex has id 0 and is never marked.
    mark.assign(ids_seen + 1, 0);
    for (Vertex_handle v : movers) mark[v->info().id] |= MOVED;
    // The changed faces, each under the first of its moved vertices by id, and
    // the vertices whose corners may have changed: those at the end of a
    // constrained edge at a moved vertex (every new constrained edge has one).
    std::vector<Face_handle> faces;
    std::vector<Vertex_handle> near;
    for (Vertex_handle v : movers) {
      const std::int32_t id = v->info().id;
      if (mark[id] & DONE) continue;  // split at twice
      mark[id] |= DONE;
      auto fc = cdt.incident_faces(v), done = fc;
      do {
        bool first = true;
        for (int i = 0; i < 3 && first; ++i) {
          const Vertex_handle u = fc->vertex(i);
          first = u == v || !moved(u) || u->info().id > id;
        }
        if (first) faces.push_back(fc);
        for (int i = 0; i < 3; ++i) {
          if (!fc->is_constrained(i)) continue;
          for (Vertex_handle u :
               {fc->vertex(Triangulation::ccw(i)), fc->vertex(Triangulation::cw(i))}) {
            if (cdt.is_infinite(u) || (mark[u->info().id] & NEAR)) continue;
            mark[u->info().id] |= NEAR;
            near.push_back(u);
          }
        }
      } while (++fc != done);
    }
    // Corners first: the verdicts below read them.
    std::vector<Vertex_handle> turned;
    for (Vertex_handle v : near) {
      const bool sharp = has_sharp_corner(cdt, v, threshold, scratch);
      if (sharp == (sharp_vertices.count(key(v)) != 0)) continue;
      if (sharp) {
        sharp_vertices.insert(key(v));
      } else {
        sharp_vertices.erase(key(v));
      }
      turned.push_back(v);
    }
    // Bad faces whose circumcenter lay in a face that changed, or elsewhere
    // than strictly inside a face, are located again; each entry with the
    // face it was found in, so that stale entries can be told apart.
    std::vector<std::pair<Face_handle, Face_handle>> again;
    for (Face_handle f : relocate) again.emplace_back(f, Face_handle());
    relocate.clear();
    for (Face_handle g : faces) {
      auto range = located_in.equal_range(key(g));
      for (auto it = range.first; it != range.second; ++it)
        again.emplace_back(it->second, g);
      located_in.erase(range.first, range.second);
    }
    for (Face_handle f : faces) {
      forget(f);
      if (!cdt.is_infinite(f) && f->is_in_domain()) judge(f);
    }
    for (Vertex_handle v : turned) {
      auto fc = cdt.incident_faces(v), done = fc;
      do {
        if (changed(fc)) continue;
        auto it = bad.find(key(fc));
        if (it == bad.end()) continue;
        const bool sharp = any_sharp(fc);
        n_sharp_corner += static_cast<int>(sharp) - static_cast<int>(it->second.sharp);
        it->second.sharp = sharp;
      } while (++fc != done);
    }
    for (const auto& entry : again) {
      const Face_handle f = entry.first;
      if (changed(f)) continue;  // judged afresh above
      auto it = bad.find(key(f));
      // Only the entry that the face's verdict still names counts, once.
      if (it == bad.end() || it->second.located != entry.second ||
          it->second.pass == passes)
        continue;
      locate_circumcenter(f, it->second);
    }
  }
};

void diagnose_unrefined(Mesh& mesh) {
  Mesher& engine = engine_of(mesh);
  if (test_full_pass() || !engine.diagnosis) {
    engine.diagnosis.reset();
    auto state = std::make_shared<DiagnosisState>(mesh);
    state->bounds = engine.face_bounds();
    state->full_pass();
    engine.diagnosis = state;
  } else {
    engine.diagnosis->update(engine.split_vertices());
  }
  const DiagnosisState& s = *engine.diagnosis;
  mesh.n_bad = s.n_bad;
  mesh.n_short_edges = s.n_short_edges;
  mesh.n_sharp_corner = s.n_sharp_corner;
  mesh.n_circumcenter_outside = s.n_circumcenter_outside;
}
