// Shape measures read from the faces of the domain index.
#include "output/quality.h"

#include "output/frame.h"
#include "mesh/shares.h"
#include "mesh/read_pace.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double PI = 3.141592653589793238462643383279502884;

// The sine and cosine terms of the angle at corner p between the edges to q
// and r: |u x w| and u . w.
struct CornerTerms {
  double cross, dot;
};

CornerTerms corner_terms(const Point& p, const Point& q, const Point& r) {
  const double ux = q.x() - p.x(), uy = q.y() - p.y();
  const double wx = r.x() - p.x(), wy = r.y() - p.y();
  return {std::fabs(ux * wy - uy * wx), ux * wx + uy * wy};
}

// The angle of the terms in degrees; atan2 keeps it accurate near 0 and 180.
double degrees(const CornerTerms& t) { return std::atan2(t.cross, t.dot) * 180 / PI; }

// The angle at corner p between the edges to q and r, in degrees.
double corner_angle(const Point& p, const Point& q, const Point& r) {
  return degrees(corner_terms(p, q, r));
}

// An increasing function of the angle of the terms over [0, 180] degrees
// whose slope lies between 1/2 and 1 (per radian), computed without atan2;
// not a number when both terms are 0.
double pseudo_angle(const CornerTerms& t) {
  return t.dot >= 0 ? t.cross / (t.dot + t.cross) : 2 - t.cross / (t.cross - t.dot);
}

// The smallest of the three corner angles of the triangle, the same double
// as the smallest of corner_angle() at each corner, with one atan2 where it
// can be. A corner whose pseudo-angle exceeds the smallest by the relative
// margin has an angle larger by about half of it, far beyond the rounding of
// atan2 (an ulp), so that its computed angle cannot be the smallest and is
// not computed. Terms that are no finite numbers, or a smallest angle near
// the underflow of atan2, take all three.
double smallest_angle(const Point& a, const Point& b, const Point& c) {
  const CornerTerms t[3] = {corner_terms(a, b, c), corner_terms(b, c, a),
                            corner_terms(c, a, b)};
  const double p[3] = {pseudo_angle(t[0]), pseudo_angle(t[1]), pseudo_angle(t[2])};
  constexpr double MARGIN = 1e-7, TINY = 1e-250;
  const double least = std::min({p[0], p[1], p[2]});
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) ||
      !(least > TINY) || !std::isfinite(t[0].dot) || !std::isfinite(t[1].dot) ||
      !std::isfinite(t[2].dot)) {
    return std::min({degrees(t[0]), degrees(t[1]), degrees(t[2])});
  }
  const double bound = least * (1 + MARGIN);
  double out = HUGE_VAL;
  for (int i = 0; i < 3; ++i) {
    if (p[i] <= bound) out = std::min(out, degrees(t[i]));
  }
  return out;
}

double edge_length(const Point& p, const Point& q) {
  const double dx = p.x() - q.x(), dy = p.y() - q.y();
  return std::sqrt(dx * dx + dy * dy);
}

// The columns of the measures, written at the face's row.
struct QualityColumns {
  double *min_angle, *max_angle, *area, *longest, *radius_edge;

  void write(std::int32_t row, const Point& a, const Point& b, const Point& c) const {
    const std::size_t k = static_cast<std::size_t>(row) - 1;
    const double angle[3] = {corner_angle(a, b, c), corner_angle(b, c, a),
                             corner_angle(c, a, b)};
    // Edge i lies opposite corner i.
    const double edge[3] = {edge_length(b, c), edge_length(c, a), edge_length(a, b)};
    const double twice =
        (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    min_angle[k] = std::min({angle[0], angle[1], angle[2]});
    max_angle[k] = std::max({angle[0], angle[1], angle[2]});
    area[k] = twice / 2;
    longest[k] = std::max({edge[0], edge[1], edge[2]});
    // circumradius = abc / (4 * area)
    radius_edge[k] = edge[0] * edge[1] * edge[2] / (4 * area[k]) /
                     std::min({edge[0], edge[1], edge[2]});
  }
};

// Calls write(row, a, b, c) for every row that the map keeps, with the
// corners of its face. The rows of [from, to) are each handled by one thread
// only: the measures (atan2) and the reads of the corners are what takes the
// time, and they read the triangulation without changing it. `write` must
// not call R.
template <class Write>
void measure_rows(const DomainIndex& index, const RowMap& remap, const Write& write) {
  const auto n_base = static_cast<std::int32_t>(index.face_of_row.size());
  const auto measure = [&](std::int32_t from, std::int32_t to) {
    for (std::int32_t r = from; r < to; ++r) {
      const auto ahead = static_cast<std::size_t>(r) - 1 + FACES_AHEAD;
      if (ahead < static_cast<std::size_t>(to) - 1) {
        const Face_handle g = index.face_of_row[ahead];
        for (int i = 0; i < 3; ++i) __builtin_prefetch(&g->vertex(i)->point());
      }
      const std::int32_t row = remap(r);
      if (row == 0) continue;
      const Face_handle f = index.face_of_row[static_cast<std::size_t>(r) - 1];
      write(row, f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point());
    }
  };
  const std::size_t threads = read_threads(n_base);
  run_in_shares(static_cast<std::size_t>(n_base), threads,
                [&](std::size_t, std::size_t from, std::size_t to) {
                  measure(static_cast<std::int32_t>(from) + 1,
                          static_cast<std::int32_t>(to) + 1);
                });
}

// The largest row the map keeps: the length of the measured columns.
std::int32_t kept_rows(const DomainIndex& index, const RowMap& remap) {
  std::int32_t kept = 0;
  const auto n_base = static_cast<std::int32_t>(index.face_of_row.size());
  for (std::int32_t r = 1; r <= n_base; ++r) kept = std::max(kept, remap(r));
  return kept;
}

// The quantiles of R's default type 7 at probabilities 0, 1/4, 1/2, 3/4, 1:
// order statistics interpolated as stats::quantile() interpolates them.
// Reorders the values: each order statistic is placed in the part of the
// values above the one before, so that the five take about three passes.
// Allocates nothing, so that it may run on a thread of its own.
std::array<double, 5> quartiles(std::vector<double>& x) {
  const std::size_t n = x.size();
  const double probs[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
  double index[5];
  std::array<std::size_t, 10> ranks;  // 1-based
  for (int i = 0; i < 5; ++i) {
    index[i] = 1 + static_cast<double>(n - 1) * probs[i];
    ranks[2 * i] = static_cast<std::size_t>(std::floor(index[i]));
    ranks[2 * i + 1] = static_cast<std::size_t>(std::ceil(index[i]));
  }
  std::sort(ranks.begin(), ranks.end());
  auto from = x.begin();
  for (const std::size_t k : ranks) {
    const auto at = x.begin() + static_cast<std::ptrdiff_t>(k) - 1;
    if (at < from) continue;  // a rank met before
    std::nth_element(from, at, x.end());
    from = at + 1;
  }
  std::array<double, 5> out;
  for (int i = 0; i < 5; ++i) {
    const double lo = std::floor(index[i]), hi = std::ceil(index[i]);
    double q = x[static_cast<std::size_t>(lo) - 1];
    const double upper = x[static_cast<std::size_t>(hi) - 1];
    if (index[i] > lo && upper != q) {
      const double h = index[i] - lo;
      q = (1 - h) * q + h * upper;
    }
    out[static_cast<std::size_t>(i)] = q;
  }
  return out;
}

}  // namespace

cpp11::sexp domain_quality(const DomainIndex& index, const RowMap& remap) {
  const std::int32_t kept = kept_rows(index, remap);
  static const char* const names[] = {"min_angle", "max_angle", "area", "longest_edge",
                                      "radius_edge"};
  std::vector<std::pair<std::string, cpp11::sexp>> cols;
  double* column[5];
  for (int i = 0; i < 5; ++i) {
    cols.emplace_back(names[i], cpp11::safe[Rf_allocVector](REALSXP, kept));
    column[i] = REAL(cols.back().second);
    // A row the map leaves empty (none should) reads NA rather than garbage.
    std::fill(column[i], column[i] + kept, NA_REAL);
  }
  const QualityColumns out{column[0], column[1], column[2], column[3], column[4]};
  measure_rows(index, remap,
               [&out](std::int32_t row, const Point& a, const Point& b, const Point& c) {
                 out.write(row, a, b, c);
               });
  return make_data_frame(cols);
}

cpp11::sexp domain_quality_summary(const DomainIndex& index, const RowMap& remap,
                                   double asked) {
  const std::int32_t kept = kept_rows(index, remap);
  if (kept == 0) return R_NilValue;
  std::vector<double> min_angle(static_cast<std::size_t>(kept), NA_REAL);
  std::vector<double> area(static_cast<std::size_t>(kept), NA_REAL);
  measure_rows(
      index, remap,
      [&](std::int32_t row, const Point& a, const Point& b, const Point& c) {
        const std::size_t k = static_cast<std::size_t>(row) - 1;
        min_angle[k] = smallest_angle(a, b, c);
        area[k] =
            ((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) / 2;
      });
  int below = 0;
  for (std::size_t k = 0; k < min_angle.size(); ++k) {
    // A value that is no number has no quantile: the caller measures again.
    if (std::isnan(min_angle[k]) || std::isnan(area[k])) return R_NilValue;
    below += min_angle[k] < asked;
  }
  // The two selections are independent: the areas' on a thread of their own
  // when one starts (neither allocates nor throws).
  std::array<double, 5> area_q;
  std::thread other;
  try {
    other = std::thread([&area, &area_q] { area_q = quartiles(area); });
  } catch (const std::system_error&) {
    area_q = quartiles(area);
  }
  const std::array<double, 5> angle_q = quartiles(min_angle);
  if (other.joinable()) other.join();
  const auto column = [](const std::array<double, 5>& q) {
    return double_column(std::vector<double>(q.begin(), q.end()));
  };
  return make_named_list({{"min_angle", column(angle_q)},
                          {"area", column(area_q)},
                          {"below", cpp11::safe[Rf_ScalarInteger](below)},
                          {"triangles", cpp11::safe[Rf_ScalarInteger](kept)}});
}
