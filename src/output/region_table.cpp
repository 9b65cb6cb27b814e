// The regions between constraints as R vectors, for the readers' holes and
// polygon domains.
#include "output/region_table.h"

#include "output/domain_index.h"
#include "output/frame.h"

#include <cmath>
#include <vector>

namespace {

double distance(const Point& p, const Point& q) {
  const double dx = p.x() - q.x(), dy = p.y() - q.y();
  return std::sqrt(dx * dx + dy * dy);
}

// The incentre of a face and the radius of its inscribed circle, in the
// order of operations of the R code that chose probes before.
struct Incircle {
  double radius, x, y;
};

Incircle incircle(Face_handle f) {
  const Point& a = f->vertex(0)->point();
  const Point& b = f->vertex(1)->point();
  const Point& c = f->vertex(2)->point();
  const double la = distance(b, c), lb = distance(c, a), lc = distance(a, b);
  const double p = la + lb + lc;
  const double twice =
      (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
  return {std::fabs(twice) / p, (la * a.x() + lb * b.x() + lc * c.x()) / p,
          (la * a.y() + lb * b.y() + lc * c.y()) / p};
}

// Per region, the first row whose inscribed radius no other row exceeds (a
// radius that is not a number loses to any that is).
cpp11::sexp probe_table(const DomainIndex& all, const std::vector<std::int32_t>& face) {
  std::vector<std::int32_t> best;
  std::vector<double> radius;
  for (std::size_t k = 0; k < face.size(); ++k) {
    const auto r = static_cast<std::size_t>(face[k]);
    if (r >= best.size()) {
      best.resize(r + 1, 0);
      radius.resize(r + 1, 0);
    }
    const double inr = incircle(all.face_of_row[k]).radius;
    if (best[r] == 0 || inr > radius[r] || (std::isnan(radius[r]) && !std::isnan(inr))) {
      best[r] = static_cast<std::int32_t>(k) + 1;
      radius[r] = inr;
    }
  }
  std::vector<std::int32_t> region, row;
  std::vector<double> px, py;
  for (std::size_t r = 0; r < best.size(); ++r) {
    if (best[r] == 0) continue;
    const Incircle c = incircle(all.face_of_row[static_cast<std::size_t>(best[r]) - 1]);
    region.push_back(static_cast<std::int32_t>(r));
    row.push_back(best[r]);
    px.push_back(c.x);
    py.push_back(c.y);
  }
  return make_named_list({{"region", integer_column(region)},
                          {"triangle", integer_column(row)},
                          {"x", double_column(px)},
                          {"y", double_column(py)}});
}

}  // namespace

cpp11::sexp region_table(Mesh& mesh, const double* x, const double* y, std::size_t n,
                         bool probes) {
  std::vector<std::int32_t> face, seed(n, -1);
  const Triangulation& cdt = mesh.cdt;
  const DomainIndex& all = domain_index(mesh, 0);
  if (cdt.dimension() == 2) {
    const std::vector<std::int32_t>& regions = domain_regions(mesh);
    face.reserve(all.face_of_row.size());
    for (Face_handle f : all.face_of_row) face.push_back(regions[f->time_stamp()]);
    for (std::size_t i = 0; i < n; ++i) {
      // Located as the engine locates its seeds.
      const Face_handle f = cdt.locate(Point(x[i], y[i]));
      if (f != Face_handle() && !cdt.is_infinite(f) && all.row(f) != 0)
        seed[i] = regions[f->time_stamp()];
    }
  }
  std::vector<std::pair<std::string, cpp11::sexp>> items{{"face", integer_column(face)},
                                                         {"seed", integer_column(seed)}};
  if (probes) items.emplace_back("probe", probe_table(all, face));
  return make_named_list(items);
}
