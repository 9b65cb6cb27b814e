// The regions between constraints as R vectors, for the readers' holes and
// polygon domains.
#include "output/region_table.h"

#include "output/domain_index.h"
#include "output/frame.h"
#include "mesh/shares.h"
#include "mesh/read_pace.h"

#include <algorithm>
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

// The row (from 1, 0 for none yet) and inscribed radius of the best triangle
// of each region.
struct Best {
  std::vector<std::int32_t> row;
  std::vector<double> radius;

  // Row k + 1 of radius `inr` in region r: it wins over the best so far when
  // there is none, or when it is larger, or when the best is no number and
  // it is one. Offered in ascending rows, the first of the largest wins.
  void offer(std::size_t r, std::int32_t row_k, double inr) {
    if (row[r] == 0 || inr > radius[r] || (std::isnan(radius[r]) && !std::isnan(inr))) {
      row[r] = row_k;
      radius[r] = inr;
    }
  }
};

// Per region, the first row whose inscribed radius no other row exceeds (a
// radius that is not a number loses to any that is). Contiguous shares of
// the rows are searched by threads of their own (nothing here calls R) and
// their bests are offered in share order, which picks what one pass over
// all rows picks.
cpp11::sexp probe_table(const DomainIndex& all, const std::vector<std::int32_t>& face) {
  std::size_t regions = 0;
  for (const std::int32_t r : face)
    regions = std::max(regions, static_cast<std::size_t>(r) + 1);
  const std::size_t threads = read_threads(face.size());
  std::vector<Best> shares(threads);
  run_in_shares(
      face.size(), threads, [&](std::size_t share, std::size_t from, std::size_t to) {
        Best& mine = shares[share];
        mine.row.assign(regions, 0);
        mine.radius.assign(regions, 0);
        for (std::size_t k = from; k < to; ++k) {
          if (k + FACES_AHEAD < to) {
            const Face_handle g = all.face_of_row[k + FACES_AHEAD];
            for (int i = 0; i < 3; ++i) __builtin_prefetch(&g->vertex(i)->point());
          }
          mine.offer(static_cast<std::size_t>(face[k]), static_cast<std::int32_t>(k) + 1,
                     incircle(all.face_of_row[k]).radius);
        }
      });
  Best best{std::vector<std::int32_t>(regions, 0), std::vector<double>(regions, 0)};
  for (const Best& b : shares) {
    for (std::size_t r = 0; r < regions; ++r) {
      if (b.row[r] != 0) best.offer(r, b.row[r], b.radius[r]);
    }
  }
  std::vector<std::int32_t> region, row;
  std::vector<double> px, py;
  for (std::size_t r = 0; r < regions; ++r) {
    if (best.row[r] == 0) continue;
    const Incircle c =
        incircle(all.face_of_row[static_cast<std::size_t>(best.row[r]) - 1]);
    region.push_back(static_cast<std::int32_t>(r));
    row.push_back(best.row[r]);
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
    face.reserve(all.stamp_of_row.size());
    for (const std::int32_t s : all.stamp_of_row)
      face.push_back(regions[static_cast<std::size_t>(s)]);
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

cpp11::sexp region_rows(Mesh& mesh, const int* drop, std::size_t n) {
  const DomainIndex& all = domain_index(mesh, 0);
  if (mesh.cdt.dimension() != 2) return integer_column({});
  const std::vector<std::int32_t>& regions = domain_regions(mesh);
  std::vector<char> dropped;
  for (std::size_t i = 0; i < n; ++i) {
    if (drop[i] < 0) continue;  // NA or no region
    const auto r = static_cast<std::size_t>(drop[i]);
    if (r >= dropped.size()) dropped.resize(r + 1, 0);
    dropped[r] = 1;
  }
  const std::size_t rows = all.face_of_row.size();
  cpp11::sexp out = cpp11::safe[Rf_allocVector](INTSXP, static_cast<R_xlen_t>(rows));
  int* row = INTEGER(out);
  std::int32_t kept = 0;
  for (std::size_t k = 0; k < rows; ++k) {
    const auto r =
        static_cast<std::size_t>(regions[static_cast<std::size_t>(all.stamp_of_row[k])]);
    row[k] = r < dropped.size() && dropped[r] ? NA_INTEGER : ++kept;
  }
  if (static_cast<std::size_t>(kept) == rows) return integer_column({});
  return out;
}
