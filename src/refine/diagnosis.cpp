// Why faces stay bad: short edges, sharp corners between constraints, circumcenters
// outside.
#include "refine/diagnosis.h"

#include "refine/criteria.h"
#include "mesh/fault_hook.h"
#include "refine/mesher.h"
#include "mesh/snapshot_update.h"
#include "mesh/stamp_table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

}  // namespace

// The diagnosis of one engine's domain, kept from run to run. Between two
// runs the engine changes only faces around the vertices it inserts and the
// vertices it splits constrained edges at, and sets domain flags only on
// those; every other face keeps its vertices, its flag and so its verdict.
// Faces are found by their slot's time stamp, which stays with the slot while
// the face lives, and vertices by id; nothing is ordered by either.
struct DiagnosisState {
  // How far ahead of the pass over the changed faces their records are requested.
  static constexpr std::size_t FACES_AHEAD = 8;
  static constexpr std::uint32_t NONE = 0xffffffffu;
  // A bad in-domain face and its causes. `located` is the face in which its
  // circumcenter lay strictly inside (then every walk ends there while that
  // face stands), or null when it has no circumcenter or the point lay
  // elsewhere (outside the hull, on an edge or a vertex: located every pass).
  struct Verdict {
    bool short_edge = false, sharp = false, outside = false;
    Face_handle located;
    std::uint32_t pass = 0;  // the pass that located it last
  };
  // Per face time stamp: its verdict when it is bad, and the first of the bad
  // faces whose circumcenter was found in it.
  struct Slot {
    std::uint32_t verdict = NONE, located = NONE;
  };
  // An entry of a face's list of bad faces located in it, with the pass that
  // hung it there; entries go stale and are checked against the verdicts when
  // the face they hang on changes.
  struct Link {
    Face_handle bad;
    std::uint32_t next;
    std::uint32_t pass;
  };
  std::vector<Slot> slots;
  std::vector<Verdict> verdicts;
  std::vector<std::uint32_t> free_verdicts;
  std::vector<Link> links;
  std::vector<std::uint32_t> free_links;
  // Bad faces whose circumcenter is located at every pass (may hold stale ones).
  std::vector<Face_handle> relocate;
  // Per vertex id: whether two constrained edges form a sharp corner there.
  std::vector<unsigned char> sharp_at;
  std::size_t ids_seen = 0;  // id slots that existed at the last pass
  std::uint32_t passes = 0;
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

  Slot& slot(Face_handle f) { return stamp_entry(slots, f->time_stamp()); }
  // The verdict of f when it is bad, else null.
  Verdict* verdict_of(Face_handle f) {
    const std::size_t i = f->time_stamp();
    if (i >= slots.size() || slots[i].verdict == NONE) return nullptr;
    return &verdicts[slots[i].verdict];
  }
  bool is_sharp(Vertex_handle v) const {
    const auto id = static_cast<std::size_t>(v->info().id);
    return id < sharp_at.size() && sharp_at[id];
  }
  void set_sharp(Vertex_handle v, bool sharp) {
    const auto id = static_cast<std::size_t>(v->info().id);
    if (id >= sharp_at.size())
      sharp_at.resize(std::max(id + 1, mesh.vertex_by_id.size() + 1));
    sharp_at[id] = sharp;
  }
  void hang(Face_handle g, Face_handle f) {
    std::uint32_t& head = slot(g).located;
    Link link{f, head, passes};
    if (free_links.empty()) {
      head = static_cast<std::uint32_t>(links.size());
      links.push_back(link);
    } else {
      head = free_links.back();
      free_links.pop_back();
      links[head] = link;
    }
  }

  bool any_sharp(Face_handle f) const {
    for (int i = 0; i < 3; ++i)
      if (is_sharp(f->vertex(i))) return true;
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
    Slot& at = slot(f);
    if (at.verdict == NONE) {
      if (free_verdicts.empty()) {
        at.verdict = static_cast<std::uint32_t>(verdicts.size());
        verdicts.emplace_back();
      } else {
        at.verdict = free_verdicts.back();
        free_verdicts.pop_back();
      }
    }
    Verdict& kept = verdicts[at.verdict];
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
    Triangulation::Locate_type type = Triangulation::FACE;
    int index;
    // A circumcenter strictly inside its own face (an acute face) is where
    // any walk would end; the walk is made for the others.
    const Point& p0 = f->vertex(0)->point();
    const Point& p1 = f->vertex(1)->point();
    const Point& p2 = f->vertex(2)->point();
    const bool inside = CGAL::orientation(p0, p1, c) == CGAL::LEFT_TURN &&
                        CGAL::orientation(p1, p2, c) == CGAL::LEFT_TURN &&
                        CGAL::orientation(p2, p0, c) == CGAL::LEFT_TURN;
    const Face_handle g = inside ? f : cdt.locate(c, type, index, f);
    v.outside = cdt.is_infinite(g) || !g->is_in_domain();
    n_circumcenter_outside += v.outside;
    if (type == Triangulation::FACE && !cdt.is_infinite(g)) {
      v.located = g;
      // A face that holds its own circumcenter is judged afresh when it changes.
      if (g != f) hang(g, f);
    } else {
      relocate.push_back(f);
    }
  }

  // Takes the face's verdict out of the counts.
  void forget(Face_handle f) {
    const std::size_t i = f->time_stamp();
    if (i >= slots.size() || slots[i].verdict == NONE) return;
    const Verdict& v = verdicts[slots[i].verdict];
    --n_bad;
    n_short_edges -= v.short_edge;
    n_sharp_corner -= v.sharp;
    n_circumcenter_outside -= v.outside;
    free_verdicts.push_back(slots[i].verdict);
    slots[i].verdict = NONE;
  }

  void full_pass() {
    // Only vertices with two or more constrained edges can have a sharp corner.
    std::vector<unsigned char> edges_at(mesh.vertex_by_id.size() + 1, 0);
    sharp_at.assign(mesh.vertex_by_id.size() + 1, 0);
    for (auto sc = cdt.subconstraints_begin(); sc != cdt.subconstraints_end(); ++sc) {
      for (Vertex_handle v : {sc->first.first, sc->first.second}) {
        unsigned char& n = edges_at[v->info().id];
        if (n < 2 && ++n == 2 && has_sharp_corner(cdt, v, threshold, scratch))
          sharp_at[v->info().id] = 1;
      }
    }
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
      if (f->is_in_domain()) judge(f);
    }
    ids_seen = mesh.vertex_by_id.size();
  }

  // Brings the counts up to date after a run that made `changes`.
  void update(const RunChanges& changes) {
    ++passes;
    ids_seen = mesh.vertex_by_id.size();
    const std::vector<Face_handle>& faces = changes.faces;
    // In one pass over the changed faces: their verdicts leave the counts and
    // each is judged afresh; the vertices whose corners may have changed are
    // collected, those at the end of a constrained edge at a moved vertex
    // (every new constrained edge has one); and so are the bad faces to
    // locate again, those whose circumcenter lay in a changed face or
    // elsewhere than strictly inside a face, each entry with the face it was
    // found in, so that stale entries can be told apart. A face's list keeps
    // the entries this pass hung there. Ids index the marks; the infinite
    // vertex has id 0. The face records and their slots are requested ahead
    // of the pass, which otherwise waits on each in turn.
    std::vector<unsigned char> near_mark(ids_seen + 1, 0);
    std::vector<Vertex_handle> near;
    std::vector<std::pair<Face_handle, Face_handle>> again;
    for (Face_handle f : relocate) again.emplace_back(f, Face_handle());
    relocate.clear();
    const std::size_t n_faces = faces.size();
    for (std::size_t k = 0; k < n_faces; ++k) {
      if (k + 2 * FACES_AHEAD < n_faces) __builtin_prefetch(&*faces[k + 2 * FACES_AHEAD]);
      if (k + FACES_AHEAD < n_faces) {
        const Face_handle ahead = faces[k + FACES_AHEAD];
        const std::size_t t = ahead->time_stamp();
        if (t < slots.size()) __builtin_prefetch(&slots[t]);
        for (int i = 0; i < 3; ++i) __builtin_prefetch(&ahead->vertex(i)->point());
      }
      const Face_handle g = faces[k];
      forget(g);
      for (int i = 0; i < 3; ++i) {
        if (!g->is_constrained(i)) continue;
        for (Vertex_handle u :
             {g->vertex(Triangulation::ccw(i)), g->vertex(Triangulation::cw(i))}) {
          if (cdt.is_infinite(u) || near_mark[u->info().id]) continue;
          near_mark[u->info().id] = 1;
          near.push_back(u);
        }
      }
      std::uint32_t* at = &slot(g).located;
      for (std::uint32_t l = *at; l != NONE; l = links[l].next) {
        if (links[l].pass == passes) {
          *at = l;
          at = &links[l].next;
          continue;
        }
        again.emplace_back(links[l].bad, g);
        free_links.push_back(l);
      }
      *at = NONE;
      // The corners read here are those of the last pass; the faces at
      // corners that turned are set right below.
      if (!cdt.is_infinite(g) && g->is_in_domain()) judge(g);
    }
    std::vector<Vertex_handle> turned;
    for (Vertex_handle v : near) {
      const bool sharp = has_sharp_corner(cdt, v, threshold, scratch);
      if (sharp == is_sharp(v)) continue;
      set_sharp(v, sharp);
      turned.push_back(v);
    }
    for (Vertex_handle v : turned) {
      auto fc = cdt.incident_faces(v), done = fc;
      do {
        Verdict* v = verdict_of(fc);
        if (v == nullptr) continue;
        const bool sharp = any_sharp(fc);
        n_sharp_corner += static_cast<int>(sharp) - static_cast<int>(v->sharp);
        v->sharp = sharp;
      } while (++fc != done);
    }
    for (const auto& entry : again) {
      const Face_handle f = entry.first;
      if (changes.changed(f)) continue;  // judged afresh above
      Verdict* v = verdict_of(f);
      // Only the entry that the face's verdict still names counts, once.
      if (v == nullptr || v->located != entry.second || v->pass == passes) continue;
      locate_circumcenter(f, *v);
    }
  }
};

void diagnose_unrefined(Mesh& mesh, const RunChanges& changes) {
  Mesher& engine = engine_of(mesh);
  // A pass over the changes needs them to start where the last pass ended.
  if (test_full_pass() || !engine.diagnosis ||
      engine.diagnosis->ids_seen != changes.first_new) {
    engine.diagnosis.reset();
    auto state = std::make_shared<DiagnosisState>(mesh);
    state->bounds = engine.face_bounds();
    state->full_pass();
    engine.diagnosis = state;
  } else {
    engine.diagnosis->update(changes);
  }
  const DiagnosisState& s = *engine.diagnosis;
  mesh.n_bad = s.n_bad;
  mesh.n_short_edges = s.n_short_edges;
  mesh.n_sharp_corner = s.n_sharp_corner;
  mesh.n_circumcenter_outside = s.n_circumcenter_outside;
}
