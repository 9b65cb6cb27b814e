// The closest pair of input features among the faces of a domain.
#include "refine/small_feature.h"
#include "refine/small_feature_run.h"

#include "mesh/domain.h"
#include "mesh/face_regions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whether v was there before refinement: an input point or a crossing.
bool is_input_feature(const Mesh& mesh, Vertex_handle v) {
  // Ids count from 1 and origin_by_id from 0, hence the shift; the test on id comes first to keep
  // the index from wrapping.
  const std::int32_t id = v->info().id;
  return id > 0 && mesh.origin_by_id[static_cast<std::size_t>(id) - 1] != ORIGIN_STEINER;
}

// Marks the faces as a new engine over this domain would.
void mark_run_domain(Mesh& mesh, std::int32_t domain_mode,
                     const std::vector<Point>& seeds) {
  // Seeds take precedence: when there are some, domain_mode is not looked at.
  if (!seeds.empty()) {
    mark_seed_domain(mesh, seeds);
    return;
  }
  const bool has_segment = has_live_segment(mesh);
  // The run closes the hull first: its domain is every face inside it.
  if (!has_segment || domain_mode == 0) {
    for (auto f = mesh.cdt.all_faces_begin(); f != mesh.cdt.all_faces_end(); ++f)
      f->set_in_domain(!mesh.cdt.is_infinite(f));
    return;
  }
  label_face_depths(mesh);
  for (auto f = mesh.cdt.all_faces_begin(); f != mesh.cdt.all_faces_end(); ++f)
    f->set_in_domain(face_selected(mesh.cdt, f, domain_mode, has_segment));
  propagate_mark(mesh.cdt.infinite_face(), false);
}

}  // namespace

// Takes the minimum over two kinds of distance in the domain's faces: between the ends of an edge
// when both are input features, and from an input feature to the constrained edge opposite it.
// Distances are compared squared, with one root at the end. What is not found stays NaN.
SmallFeature smallest_feature(Mesh& mesh, std::int32_t domain_mode,
                              const std::vector<Point>& seeds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SmallFeature best{nan, Point(nan, nan), nan};
  const Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() < 2) return best;
  // With a mesher present the marks already on the faces are used, and domain_mode and seeds have
  // no effect.
  if (!mesh.mesher) mark_run_domain(mesh, domain_mode, seeds);
  double best_sq = std::numeric_limits<double>::infinity();
  // The box starts inside out, so the first corner sets all four sides, and x1 >= x0 at the end
  // tells that some face was in the domain.
  double x0 = best_sq, y0 = best_sq, x1 = -best_sq, y1 = -best_sq;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    if (!f->is_in_domain()) continue;
    for (int i = 0; i < 3; ++i) {
      const Vertex_handle c = f->vertex(i);
      // Edge i lies opposite vertex i, so a and b are its ends and c is the corner facing it.
      const Vertex_handle a = f->vertex(Triangulation::ccw(i));
      const Vertex_handle b = f->vertex(Triangulation::cw(i));
      const Point &pa = a->point(), &pb = b->point(), &pc = c->point();
      x0 = std::min(x0, pc.x());
      x1 = std::max(x1, pc.x());
      y0 = std::min(y0, pc.y());
      y1 = std::max(y1, pc.y());
      // Each edge is seen from both its faces; the pair is the same.
      if (is_input_feature(mesh, a) && is_input_feature(mesh, b)) {
        const double d_sq = CGAL::squared_distance(pa, pb);
        if (d_sq < best_sq) {
          best_sq = d_sq;
          best.at = CGAL::midpoint(pa, pb);
        }
      }
      if (!f->is_constrained(i) || !is_input_feature(mesh, c)) continue;
      // The nearest point of the edge to c.
      const double ex = pb.x() - pa.x(), ey = pb.y() - pa.y();
      const double len_sq = ex * ex + ey * ey;
      double t =
          len_sq > 0 ? ((pc.x() - pa.x()) * ex + (pc.y() - pa.y()) * ey) / len_sq : 0;
      // Clamping keeps the foot on the edge: for a = (0, 0), b = (4, 0) and c = (6, 1), t is 1.5
      // and becomes 1, so the foot is b.
      t = std::min(1.0, std::max(0.0, t));
      const Point foot(pa.x() + t * ex, pa.y() + t * ey);
      const double d_sq = CGAL::squared_distance(pc, foot);
      if (d_sq < best_sq) {
        best_sq = d_sq;
        best.at = foot;
      }
    }
  }
  // An infinite minimum means no pair was found; the distance then stays NaN although the extent
  // may still be set.
  if (std::isfinite(best_sq)) best.distance = std::sqrt(best_sq);
  if (x1 >= x0) best.extent = std::max(x1 - x0, y1 - y0);
  return best;
}

// A null domain_mode selects the mesh's own mode and seeds, and the seed arrays are then not read.
// In that case a mesh with a mesher gets four NaNs. Otherwise out receives the distance, the x and
// y of its place, and the extent, in that order.
void small_feature_of_run(Mesh& mesh, const std::int32_t* domain_mode,
                          const double* seed_x, const double* seed_y, std::size_t n,
                          double out[4]) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  out[0] = out[1] = out[2] = out[3] = nan;
  if (domain_mode == nullptr && mesh.mesher) return;
  std::vector<Point> seeds;
  if (domain_mode == nullptr) {
    seeds = mesh.seeds;
  } else {
    for (std::size_t i = 0; i < n; ++i) seeds.emplace_back(seed_x[i], seed_y[i]);
  }
  const SmallFeature s =
      smallest_feature(mesh, domain_mode ? *domain_mode : mesh.domain_mode, seeds);
  out[0] = s.distance;
  out[1] = s.at.x();
  out[2] = s.at.y();
  out[3] = s.extent;
}
