// Setting up a run's domain: hull constraints, the marked faces and the engine.
#include "refine/domain_setup.h"

#include "mesh/domain.h"
#include "mesh/face_regions.h"
#include "refine/mesher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Units in the last place of the larger coordinate of a and b.
double ulp_of(const Point& a, const Point& b) {
  const double m = std::max(std::max(std::fabs(a.x()), std::fabs(a.y())),
                            std::max(std::fabs(b.x()), std::fabs(b.y())));
  return std::nextafter(m, std::numeric_limits<double>::infinity()) - m;
}

// Whether a hull edge (a, b) is bypassed by hull constraints through the third
// vertex of the finite face f behind it. A split point that rounds a hair inside
// the hull leaves such a sliver; constraining (a, b) as well would make it flat.
// Only a face of (near) zero area counts: its third vertex lies within 16 ulps
// of the edge. A full-size face behind a hull edge is a face to close and refine.
bool bypassed_by_hull(const Mesh& mesh, Face_handle f, Vertex_handle a, Vertex_handle b) {
  if (mesh.cdt.is_infinite(f)) return false;
  Vertex_handle v = f->vertex(3 - f->index(a) - f->index(b));
  const Point &pa = a->point(), &pb = b->point(), &pv = v->point();
  const double ex = pb.x() - pa.x(), ey = pb.y() - pa.y();
  const double cross = ex * (pv.y() - pa.y()) - ey * (pv.x() - pa.x());
  const double u = ulp_of(pa, pb);
  if (cross * cross > 256 * u * u * (ex * ex + ey * ey)) return false;
  return mesh.cdt.is_subconstraint(a, v) && count_hull_constraints(mesh, a, v) != 0 &&
         mesh.cdt.is_subconstraint(v, b) && count_hull_constraints(mesh, v, b) != 0;
}

}  // namespace

void set_up_domain(Mesh& mesh) {
  if (mesh.seeds.empty() && (!has_live_segment(mesh) || mesh.domain_mode == 0)) {
    close_hull(mesh);
  }
  if (!mesh.mesher) make_mesher(mesh);
}

void close_hull(Mesh& mesh) {
  Triangulation& cdt = mesh.cdt;
  std::vector<std::pair<Vertex_handle, Vertex_handle>> open_edges;
  auto fc = cdt.incident_faces(cdt.infinite_vertex()), done = fc;
  do {
    const int i = fc->index(cdt.infinite_vertex());
    Vertex_handle a = fc->vertex(Triangulation::ccw(i)),
                  b = fc->vertex(Triangulation::cw(i));
    if (fc->is_constrained(i) && count_hull_constraints(mesh, a, b) != 0) continue;
    if (!fc->is_constrained(i) && bypassed_by_hull(mesh, fc->neighbor(i), a, b)) continue;
    open_edges.emplace_back(a, b);
  } while (++fc != done);
  if (open_edges.empty()) return;
  drop_mesher(mesh);
  for (const auto& e : open_edges) {
    mesh.hull_constraints.insert(insert_numbered_constraint(mesh, e.first, e.second));
  }
}

void make_mesher(Mesh& mesh) {
  mesh.criteria.owner = &mesh;
  auto engine = std::make_unique<Mesher>(mesh.cdt, mesh.criteria);
  Mesher& m = *engine;
  mesh.mesher = std::move(engine);
  if (!mesh.seeds.empty()) {
    // The readers show the domain that seeds leave by the same rule.
    mark_seed_domain(mesh, mesh.seeds);
  } else {
    label_face_depths(mesh);
    if (mesh.cdt.dimension() == 2) {
      const bool has_segment = has_live_segment(mesh);
      for (auto f = mesh.cdt.all_faces_begin(); f != mesh.cdt.all_faces_end(); ++f) {
        f->set_in_domain(face_selected(mesh.cdt, f, mesh.domain_mode, has_segment));
      }
    }
    m.unmark_outside();
  }
  m.init();
}
