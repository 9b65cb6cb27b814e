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

// How many bins of equal width between the smallest and largest value the
// order statistics are first looked for in.
constexpr std::size_t BINS = std::size_t(1) << 14;

// The values of x at the ascending 1-based ranks, selected in place from
// part of x after the values at lower ranks (the same values as sorting).
template <std::size_t N>
void select_in_place(std::vector<double>& x, const std::array<std::size_t, N>& ranks,
                     std::array<double, N>& out) {
  auto from = x.begin();
  for (std::size_t i = 0; i < N; ++i) {
    const auto at = x.begin() + static_cast<std::ptrdiff_t>(ranks[i]) - 1;
    if (at >= from) {
      std::nth_element(from, at, x.end());
      from = at + 1;
    }
    out[i] = *at;
  }
}

// The values of x (numbers all) at the ascending 1-based ranks. The values
// are counted into bins of equal width, which keep their order, so that each
// rank's value lies in a bin known from the counts; only the values of those
// bins are gathered and selected among. Without a finite spread of finite
// values, selected among all.
template <std::size_t N>
std::array<double, N> order_statistics(std::vector<double>& x,
                                       const std::array<std::size_t, N>& ranks) {
  std::array<double, N> out;
  const auto range = std::minmax_element(x.begin(), x.end());
  const double lo = *range.first, hi = *range.second;
  const double scale = static_cast<double>(BINS) / (hi - lo);
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || !std::isfinite(scale)) {
    select_in_place(x, ranks, out);
    return out;
  }
  const auto bin = [lo, scale](double v) {
    return std::min(BINS - 1, static_cast<std::size_t>((v - lo) * scale));
  };
  // below[b]: how many values lie in the bins before b.
  std::vector<std::size_t> below(BINS + 1, 0);
  for (const double v : x) ++below[bin(v) + 1];
  for (std::size_t b = 1; b <= BINS; ++b) below[b] += below[b - 1];
  std::array<std::size_t, N> bin_of;
  std::vector<int> slot(BINS, -1);
  std::vector<std::vector<double>> held;
  for (std::size_t i = 0; i < N; ++i) {
    // The bin b with below[b] < rank <= below[b + 1].
    const auto b = static_cast<std::size_t>(
        std::lower_bound(below.begin() + 1, below.end(), ranks[i]) - below.begin() - 1);
    bin_of[i] = b;
    if (slot[b] < 0) {
      slot[b] = static_cast<int>(held.size());
      held.emplace_back();
      held.back().reserve(below[b + 1] - below[b]);
    }
  }
  for (const double v : x) {
    const int k = slot[bin(v)];
    if (k >= 0) held[static_cast<std::size_t>(k)].push_back(v);
  }
  for (std::size_t i = 0; i < N; ++i) {
    std::vector<double>& h = held[static_cast<std::size_t>(slot[bin_of[i]])];
    const auto at =
        h.begin() + static_cast<std::ptrdiff_t>(ranks[i] - below[bin_of[i]]) - 1;
    std::nth_element(h.begin(), at, h.end());
    out[i] = *at;
  }
  return out;
}

// The quantiles of R's default type 7 at probabilities 0, 1/4, 1/2, 3/4, 1:
// order statistics interpolated as stats::quantile() interpolates them.
// Reorders the values.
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
  const std::array<double, 10> value = order_statistics(x, ranks);
  const auto at_rank = [&](double r) {
    const auto k = static_cast<std::size_t>(r);
    return value[static_cast<std::size_t>(
        std::lower_bound(ranks.begin(), ranks.end(), k) - ranks.begin())];
  };
  std::array<double, 5> out;
  for (int i = 0; i < 5; ++i) {
    const double lo = std::floor(index[i]), hi = std::ceil(index[i]);
    double q = at_rank(lo);
    const double upper = at_rank(hi);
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
  // when one starts.
  std::array<double, 5> angle_q, area_q;
  run_in_shares(2, 2, [&](std::size_t share, std::size_t, std::size_t) {
    if (share == 0) {
      angle_q = quartiles(min_angle);
    } else {
      area_q = quartiles(area);
    }
  });
  const auto column = [](const std::array<double, 5>& q) {
    return double_column(std::vector<double>(q.begin(), q.end()));
  };
  return make_named_list({{"min_angle", column(angle_q)},
                          {"area", column(area_q)},
                          {"below", cpp11::safe[Rf_ScalarInteger](below)},
                          {"triangles", cpp11::safe[Rf_ScalarInteger](kept)}});
}
