// Lloyd and ODT smoothing by removal and reinsertion of one free vertex at a time.
#include "refine/smooth.h"

#include "mesh/domain.h"
#include "mesh/face_regions.h"
#include "mesh/guard.h"
#include "mesh/interpolate.h"
#include "mesh/mesh.h"

#include <chrono>
#include <vector>

namespace {

// Marks the faces of the domain of the last refinement in their in-domain flags.
void mark_smoothing_domain(Mesh& mesh) {
  if (!mesh.seeds.empty()) {
    mark_seed_domain(mesh, mesh.seeds);
    return;
  }
  label_face_depths(mesh);
  const bool has_segment = has_live_segment(mesh);
  for (auto f = mesh.cdt.all_faces_begin(); f != mesh.cdt.all_faces_end(); ++f)
    f->set_in_domain(face_selected(mesh.cdt, f, mesh.domain_mode, has_segment));
}

// Whether v may move: no constrained edge at it, every face around it finite
// and in the domain.
bool is_free(const Mesh& mesh, Vertex_handle v) {
  auto f = mesh.cdt.incident_faces(v), done = f;
  do {
    if (mesh.cdt.is_infinite(f) || !f->is_in_domain()) return false;
    const int i = f->index(v);
    if (f->is_constrained(Triangulation::ccw(i)) ||
        f->is_constrained(Triangulation::cw(i)))
      return false;
  } while (++f != done);
  return true;
}

// The new place of v, and whether it lies strictly inside v's star.
bool target_of(const Mesh& mesh, Vertex_handle v, bool odt, Point& out) {
  std::vector<Point> centers;
  double sx = 0, sy = 0, sw = 0;
  auto f = mesh.cdt.incident_faces(v), done = f;
  do {
    const Point &a = f->vertex(0)->point(), &b = f->vertex(1)->point(),
                &c = f->vertex(2)->point();
    const Point cc = CGAL::circumcenter(a, b, c);
    centers.push_back(cc);
    const double area = CGAL::area(a, b, c);
    sx += area * cc.x();
    sy += area * cc.y();
    sw += area;
  } while (++f != done);
  if (odt) {
    if (!(sw > 0)) return false;
    out = Point(sx / sw, sy / sw);
  } else {
    // The centroid of the Voronoi cell, the polygon of the circumcenters in
    // counterclockwise order around v, relative to v for precision.
    const double vx = v->point().x(), vy = v->point().y();
    double a2 = 0, cx = 0, cy = 0;
    for (std::size_t k = 0; k < centers.size(); ++k) {
      const Point& p = centers[k];
      const Point& q = centers[(k + 1) % centers.size()];
      const double px = p.x() - vx, py = p.y() - vy, qx = q.x() - vx, qy = q.y() - vy;
      const double w = px * qy - qx * py;
      a2 += w;
      cx += (px + qx) * w;
      cy += (py + qy) * w;
    }
    if (!(a2 > 0)) return false;
    out = Point(vx + cx / (3 * a2), vy + cy / (3 * a2));
  }
  if (out == v->point()) return false;
  f = done;
  do {
    const int i = f->index(v);
    const Point& a = f->vertex(Triangulation::ccw(i))->point();
    const Point& b = f->vertex(Triangulation::cw(i))->point();
    if (CGAL::orientation(a, b, out) != CGAL::LEFT_TURN) return false;
  } while (++f != done);
  return true;
}

}  // namespace

SmoothResult smooth(Mesh& mesh, bool odt, std::int32_t sweeps, double seconds) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  SmoothResult result{0, 0, 0};
  if (mesh.cdt.dimension() < 2) return result;
  const auto start = std::chrono::steady_clock::now();
  Snapshot snapshot;
  take_snapshot(mesh, snapshot);
  mark_smoothing_domain(mesh);
  std::vector<char> moved(mesh.vertex_by_id.size(), 0);
  try {
    for (std::int32_t s = 0; s < sweeps; ++s) {
      const std::chrono::duration<double> spent =
          std::chrono::steady_clock::now() - start;
      if (spent.count() > seconds) break;
      ++result.sweeps;
      std::int32_t moves = 0;
      for (std::size_t k = 0; k < mesh.vertex_by_id.size(); ++k) {
        Vertex_handle v = mesh.vertex_by_id[k];
        if (v == Vertex_handle() || mesh.origin_by_id[k] != ORIGIN_STEINER) continue;
        Point target;
        if (!is_free(mesh, v) || !target_of(mesh, v, odt, target)) continue;
        const Vid info = v->info();
        Vertex_handle neighbour =
            v->face()->vertex(Triangulation::ccw(v->face()->index(v)));
        mesh.cdt.remove(v);
        Vertex_handle w = mesh.cdt.insert(target, neighbour->face());
        w->info() = info;
        mesh.vertex_by_id[k] = w;
        // The faces the reinsertion made lie where the old star was: in the domain.
        auto f = mesh.cdt.incident_faces(w), done = f;
        do f->set_in_domain(true);
        while (++f != done);
        moved[k] = 1;
        ++moves;
      }
      result.moves += moves;
      if (moves == 0) break;
    }
  } catch (...) {
    settle_failure(mesh, snapshot, ORIGIN_STEINER);
  }
  // The values are interpolated into rows of their own past the end, since
  // the snapshot's vertices read the rows of the moved vertices as they were,
  // and then copied into place.
  std::vector<Pending> pending;
  std::vector<std::size_t> rows;
  const std::size_t base = mesh.vertex_by_id.size();
  for (std::size_t k = 0; k < moved.size(); ++k) {
    if (!moved[k]) continue;
    pending.push_back(
        Pending{mesh.vertex_by_id[k]->point(), base + rows.size(), CDT::Face_handle()});
    rows.push_back(k);
  }
  result.vertices = static_cast<std::int32_t>(rows.size());
  if (snapshot.valid && !rows.empty()) {
    for (auto& column : mesh.attr_values) column.resize(base + rows.size());
    interpolate_attributes(mesh, snapshot, pending);
    for (auto& column : mesh.attr_values) {
      for (std::size_t i = 0; i < rows.size(); ++i) column[rows[i]] = column[base + i];
      column.resize(base);
    }
  }
  return result;
}
