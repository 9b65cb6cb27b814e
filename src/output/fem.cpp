// P1 assembly by vertex stars, and sparse products by Gustavson's method.
#include "output/fem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Sorts the entries start..end of a column by row, carrying the values of
// `values` along (each a vector over all entries).
void sort_column(SparseColumns& m, std::vector<double>* other, std::int32_t start,
                 std::int32_t end) {
  if (end - start > 24) {
    // Long columns (of higher powers): by a sorted permutation.
    std::vector<std::pair<std::int32_t, std::int32_t>> order;
    order.reserve(static_cast<std::size_t>(end - start));
    for (std::int32_t k = start; k < end; ++k) order.emplace_back(m.row[k], k);
    std::sort(order.begin(), order.end());
    std::vector<double> v, w;
    for (const auto& o : order) {
      v.push_back(m.value[o.second]);
      if (other) w.push_back((*other)[o.second]);
    }
    for (std::int32_t k = start; k < end; ++k) {
      const std::size_t q = static_cast<std::size_t>(k - start);
      m.row[k] = order[q].first;
      m.value[k] = v[q];
      if (other) (*other)[k] = w[q];
    }
    return;
  }
  // Columns of a handful of entries: insertion sort.
  for (std::int32_t k = start + 1; k < end; ++k) {
    const std::int32_t r = m.row[k];
    const double v = m.value[k];
    const double w = other ? (*other)[k] : 0;
    std::int32_t q = k;
    for (; q > start && m.row[q - 1] > r; --q) {
      m.row[q] = m.row[q - 1];
      m.value[q] = m.value[q - 1];
      if (other) (*other)[q] = (*other)[q - 1];
    }
    m.row[q] = r;
    m.value[q] = v;
    if (other) (*other)[q] = w;
  }
}

}  // namespace

P1Matrices assemble_p1(const double* x, const double* y, std::size_t n,
                       const std::int32_t* v0, const std::int32_t* v1,
                       const std::int32_t* v2, std::size_t nt) {
  P1Matrices out;
  out.area.resize(nt);
  // Packed copies, so that a visit of a triangle or a point reads one record:
  // the columns visit them in the order of the vertices, not of storage.
  struct Corners {
    std::int32_t c[3];
  };
  std::vector<Corners> tri(nt);
  std::vector<std::array<double, 2>> pt(n);
  for (std::size_t k = 0; k < n; ++k) pt[k] = {x[k], y[k]};
  for (std::size_t t = 0; t < nt; ++t) {
    tri[t] = Corners{{v0[t], v1[t], v2[t]}};
    const auto &p0 = pt[v0[t]], &p1 = pt[v1[t]], &p2 = pt[v2[t]];
    out.area[t] =
        ((p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0])) / 2;
  }
  // The triangles of every vertex (its star), by counting sort.
  std::vector<std::int32_t> first(n + 1, 0), star(3 * nt);
  for (std::size_t t = 0; t < nt; ++t)
    for (int k = 0; k < 3; ++k) ++first[tri[t].c[k] + 1];
  for (std::size_t j = 0; j < n; ++j) first[j + 1] += first[j];
  {
    std::vector<std::int32_t> fill(first.begin(), first.end() - 1);
    for (std::size_t t = 0; t < nt; ++t)
      for (int k = 0; k < 3; ++k)
        star[fill[tri[t].c[k]]++] = static_cast<std::int32_t>(t);
  }
  // Column j gathers the corners of j's triangles; `slot` finds the entry a
  // row already has in the current column.
  std::vector<std::int32_t> slot(n, -1);
  SparseColumns& m = out.mass;
  m.start.assign(n + 1, 0);
  m.row.reserve(7 * n + 16);
  m.value.reserve(7 * n + 16);
  out.stiffness.reserve(7 * n + 16);
  for (std::size_t j = 0; j < n; ++j) {
    const auto begin = static_cast<std::int32_t>(m.row.size());
    for (std::int32_t s = first[j]; s < first[j + 1]; ++s) {
      const std::int32_t t = star[s];
      const std::int32_t* c = tri[t].c;
      // Edge vectors opposite each corner.
      double ex[3], ey[3];
      for (int k = 0; k < 3; ++k) {
        const auto &a = pt[c[(k + 1) % 3]], &b = pt[c[(k + 2) % 3]];
        ex[k] = b[0] - a[0];
        ey[k] = b[1] - a[1];
      }
      const int cj = c[0] == static_cast<std::int32_t>(j)   ? 0
                     : c[1] == static_cast<std::int32_t>(j) ? 1
                                                            : 2;
      const double area = out.area[t], scale = 1 / (4 * area);
      for (int ci = 0; ci < 3; ++ci) {
        const std::int32_t i = c[ci];
        const double mass = ci == cj ? area / 6 : area / 12;
        const double stiff = (ex[ci] * ex[cj] + ey[ci] * ey[cj]) * scale;
        if (slot[i] < begin) {
          slot[i] = static_cast<std::int32_t>(m.row.size());
          m.row.push_back(i);
          m.value.push_back(mass);
          out.stiffness.push_back(stiff);
        } else {
          m.value[slot[i]] += mass;
          out.stiffness[slot[i]] += stiff;
        }
      }
    }
    const auto end = static_cast<std::int32_t>(m.row.size());
    sort_column(m, &out.stiffness, begin, end);
    m.start[j + 1] = end;
  }
  return out;
}

SparseColumns scaled_product(const SparseColumns& a, const std::vector<double>& d,
                             const SparseColumns& b) {
  const std::size_t n = b.start.size() - 1;
  SparseColumns c;
  c.start.assign(n + 1, 0);
  // A product of two star patterns reaches about 2.5 times as many entries.
  c.row.reserve(a.row.size() * 5 / 2 + 16);
  c.value.reserve(a.row.size() * 5 / 2 + 16);
  std::vector<std::int32_t> slot(n, -1);
  for (std::size_t j = 0; j < n; ++j) {
    const auto begin = static_cast<std::int32_t>(c.row.size());
    for (std::int32_t q = b.start[j]; q < b.start[j + 1]; ++q) {
      const std::int32_t k = b.row[q];
      const double bk = d[k] * b.value[q];
      if (bk == 0) continue;
      for (std::int32_t p = a.start[k]; p < a.start[k + 1]; ++p) {
        const std::int32_t i = a.row[p];
        if (slot[i] < begin) {
          slot[i] = static_cast<std::int32_t>(c.row.size());
          c.row.push_back(i);
          c.value.push_back(a.value[p] * bk);
        } else {
          c.value[slot[i]] += a.value[p] * bk;
        }
      }
    }
    const auto end = static_cast<std::int32_t>(c.row.size());
    sort_column(c, nullptr, begin, end);
    c.start[j + 1] = end;
  }
  return c;
}

namespace {

// A numbering of the points along the rows of a grid of about one point per
// cell, row by row in alternating directions: rank[k] is point k's new number.
std::vector<std::int32_t> plane_order(const double* x, const double* y, std::size_t n) {
  std::vector<std::int32_t> rank(n);
  if (n == 0) return rank;
  double x0 = x[0], x1 = x[0], y0 = y[0], y1 = y[0];
  for (std::size_t k = 1; k < n; ++k) {
    x0 = std::min(x0, x[k]);
    x1 = std::max(x1, x[k]);
    y0 = std::min(y0, y[k]);
    y1 = std::max(y1, y[k]);
  }
  const auto g = static_cast<std::size_t>(std::sqrt(static_cast<double>(n))) + 1;
  const double sx = x1 > x0 ? g / (x1 - x0) : 0, sy = y1 > y0 ? g / (y1 - y0) : 0;
  std::vector<std::size_t> cell(n);
  std::vector<std::int32_t> count(g * g + 1, 0);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = std::min(g - 1, static_cast<std::size_t>((x[k] - x0) * sx));
    const std::size_t j = std::min(g - 1, static_cast<std::size_t>((y[k] - y0) * sy));
    if (j % 2) i = g - 1 - i;
    cell[k] = j * g + i;
    ++count[cell[k] + 1];
  }
  for (std::size_t c = 0; c < g * g; ++c) count[c + 1] += count[c];
  for (std::size_t k = 0; k < n; ++k) rank[k] = count[cell[k]]++;
  return rank;
}

// Matrix m of the new numbering in the old one: column j is the new column
// rank[j] with its rows renumbered by `old` and sorted; `other`, a further
// value array on m's pattern, is brought along.
SparseColumns renumber(const SparseColumns& m, const std::vector<std::int32_t>& rank,
                       const std::vector<std::int32_t>& old,
                       std::vector<double>* other = nullptr) {
  const std::size_t n = rank.size();
  SparseColumns out;
  out.start.assign(n + 1, 0);
  out.row.resize(m.row.size());
  out.value.resize(m.row.size());
  std::vector<double> moved(other ? m.row.size() : 0);
  std::int32_t at = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::int32_t c = rank[j], begin = at;
    for (std::int32_t q = m.start[c]; q < m.start[c + 1]; ++q, ++at) {
      out.row[at] = old[m.row[q]];
      out.value[at] = m.value[q];
      if (other) moved[at] = (*other)[q];
    }
    sort_column(out, other ? &moved : nullptr, begin, at);
    out.start[j + 1] = at;
  }
  if (other) other->swap(moved);
  return out;
}

}  // namespace

FemMatrices fem_matrices(const double* x, const double* y, std::size_t n,
                         const std::int32_t* v0, const std::int32_t* v1,
                         const std::int32_t* v2, std::size_t nt, int order) {
  const std::vector<std::int32_t> rank = plane_order(x, y, n);
  std::vector<std::int32_t> old(n);
  std::vector<double> px(n), py(n);
  for (std::size_t k = 0; k < n; ++k) {
    old[rank[k]] = static_cast<std::int32_t>(k);
    px[rank[k]] = x[k];
    py[rank[k]] = y[k];
  }
  // Triangles in the order of their first corner's new number.
  std::vector<std::int32_t> first(n + 1, 0), by_corner(nt);
  for (std::size_t t = 0; t < nt; ++t) ++first[rank[v0[t]] + 1];
  for (std::size_t j = 0; j < n; ++j) first[j + 1] += first[j];
  for (std::size_t t = 0; t < nt; ++t)
    by_corner[first[rank[v0[t]]]++] = static_cast<std::int32_t>(t);
  std::vector<std::int32_t> a(nt), b(nt), c(nt);
  for (std::size_t k = 0; k < nt; ++k) {
    const std::int32_t t = by_corner[k];
    a[k] = rank[v0[t]];
    b[k] = rank[v1[t]];
    c[k] = rank[v2[t]];
  }
  P1Matrices p1 = assemble_p1(px.data(), py.data(), n, a.data(), b.data(), c.data(), nt);
  FemMatrices out;
  out.area.resize(nt);
  for (std::size_t k = 0; k < nt; ++k) out.area[by_corner[k]] = p1.area[k];
  std::vector<double> lumped(n, 0.0), inverse(n, 0.0);
  for (std::size_t k = 0; k < p1.mass.row.size(); ++k)
    lumped[p1.mass.row[k]] += p1.mass.value[k];
  for (std::size_t k = 0; k < n; ++k) inverse[k] = lumped[k] > 0 ? 1 / lumped[k] : 0;
  SparseColumns g1{p1.mass.start, p1.mass.row, p1.stiffness};
  SparseColumns g = g1;
  for (int k = 2; k <= order; ++k) {
    g = scaled_product(g1, inverse, g);
    out.powers.push_back(renumber(g, rank, old));
  }
  std::vector<double> stiffness = std::move(p1.stiffness);
  out.mass = renumber(p1.mass, rank, old, &stiffness);
  out.stiffness = SparseColumns{out.mass.start, out.mass.row, std::move(stiffness)};
  out.lumped.resize(n);
  for (std::size_t k = 0; k < n; ++k) out.lumped[k] = lumped[rank[k]];
  return out;
}
