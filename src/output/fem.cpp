// P1 assembly by vertex stars, and sparse products by Gustavson's method.
#include "output/fem.h"

#include "mesh/shares.h"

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

// Matrices from this many entries are worked on by MAX_SHARES threads.
constexpr std::size_t PARALLEL_ENTRIES = 200000;
constexpr std::size_t MAX_SHARES = 4;

std::size_t shares_for(std::size_t entries) {
  return entries < PARALLEL_ENTRIES ? 1 : MAX_SHARES;
}

// A matrix kept as the shares of columns that made it: column j is column
// j - s * size of part s = j / size.
struct SharedColumns {
  std::size_t size = 1;
  std::vector<SparseColumns> part;
};

// The parts' columns one after the other, in one matrix: part s holds the
// columns of share s of [0, n) in `shares` (run_in_shares' split), and is
// copied in by a thread of its own. `other`, given, receives the parts'
// further value arrays `others` joined likewise.
SparseColumns joined(const std::vector<SparseColumns>& part,
                     std::vector<double>* other = nullptr,
                     const std::vector<std::vector<double>>* others = nullptr) {
  std::vector<std::size_t> at(part.size() + 1, 0), col(part.size() + 1, 0);
  for (std::size_t s = 0; s < part.size(); ++s) {
    at[s + 1] = at[s] + part[s].row.size();
    col[s + 1] = col[s] + part[s].start.size() - 1;
  }
  SparseColumns c;
  c.start.assign(col.back() + 1, 0);
  c.row.resize(at.back());
  c.value.resize(at.back());
  if (other) other->resize(at.back());
  run_in_shares(
      part.size(), part.size(), [&](std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t s = from; s < to; ++s) {
          const SparseColumns& p = part[s];
          const auto shift = static_cast<std::int32_t>(at[s]);
          for (std::size_t j = 1; j < p.start.size(); ++j)
            c.start[col[s] + j] = p.start[j] + shift;
          const auto offset = static_cast<std::ptrdiff_t>(at[s]);
          std::copy(p.row.begin(), p.row.end(), c.row.begin() + offset);
          std::copy(p.value.begin(), p.value.end(), c.value.begin() + offset);
          if (other)
            std::copy((*others)[s].begin(), (*others)[s].end(), other->begin() + offset);
        }
      });
  return c;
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
  // row already has in the current column. Shares of columns are assembled
  // at once, and joined.
  const std::size_t shares = shares_for(3 * nt);
  std::vector<SparseColumns> part(shares);
  std::vector<std::vector<double>> part_stiffness(shares);
  run_in_shares(n, shares, [&](std::size_t share, std::size_t from, std::size_t to) {
    std::vector<std::int32_t> slot(n, -1);
    // Built apart and moved in at the end: the parts' records share cache
    // lines, which every growth of a vector would write.
    SparseColumns m;
    std::vector<double> stiffness;
    m.start.assign(to - from + 1, 0);
    m.row.reserve(7 * (to - from) + 16);
    m.value.reserve(7 * (to - from) + 16);
    stiffness.reserve(7 * (to - from) + 16);
    for (std::size_t j = from; j < to; ++j) {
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
            stiffness.push_back(stiff);
          } else {
            m.value[slot[i]] += mass;
            stiffness[slot[i]] += stiff;
          }
        }
      }
      const auto end = static_cast<std::int32_t>(m.row.size());
      sort_column(m, &stiffness, begin, end);
      m.start[j - from + 1] = end;
    }
    part[share] = std::move(m);
    part_stiffness[share] = std::move(stiffness);
  });
  out.mass = joined(part, &out.stiffness, &part_stiffness);
  return out;
}

namespace {

// Columns from..to of a * diag(d) * b by Gustavson's method, sorted by row
// if `sorted`, else in the order their entries were reached.
SparseColumns product_share(const SparseColumns& a, const std::vector<double>& d,
                            const SparseColumns& b, bool sorted, std::size_t from,
                            std::size_t to) {
  const std::size_t n = b.start.size() - 1;
  SparseColumns c;
  c.start.assign(to - from + 1, 0);
  // A product of two star patterns reaches about three times as many entries.
  const std::size_t guess = a.row.size() * 3 / std::max<std::size_t>(1, n) + 1;
  c.row.reserve(guess * (to - from) + 16);
  c.value.reserve(guess * (to - from) + 16);
  std::vector<std::int32_t> slot(n, -1);
  for (std::size_t j = from; j < to; ++j) {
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
    if (sorted) sort_column(c, nullptr, begin, end);
    c.start[j - from + 1] = end;
  }
  return c;
}

// The product a * diag(d) * b, its shares of columns worked on at once.
SharedColumns shared_product(const SparseColumns& a, const std::vector<double>& d,
                             const SparseColumns& b, bool sorted) {
  const std::size_t n = b.start.size() - 1, shares = shares_for(a.row.size());
  SharedColumns c;
  c.size = share_size(n, shares);
  c.part.resize(shares);
  run_in_shares(n, shares, [&](std::size_t s, std::size_t from, std::size_t to) {
    c.part[s] = product_share(a, d, b, sorted, from, to);
  });
  return c;
}

}  // namespace

SparseColumns scaled_product(const SparseColumns& a, const std::vector<double>& d,
                             const SparseColumns& b) {
  return joined(shared_product(a, d, b, true).part);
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
// rank[j] with its rows renumbered by `old` and sorted. `other`, a further
// value array on m's pattern, is brought along; m then has one part.
SparseColumns renumber(const SharedColumns& m, const std::vector<std::int32_t>& rank,
                       const std::vector<std::int32_t>& old,
                       std::vector<double>* other = nullptr) {
  const std::size_t n = rank.size();
  const auto column =
      [&](std::int32_t c) -> std::pair<const SparseColumns*, std::int32_t> {
    const std::size_t s = static_cast<std::size_t>(c) / m.size;
    return {&m.part[s], c - static_cast<std::int32_t>(s * m.size)};
  };
  SparseColumns out;
  out.start.assign(n + 1, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const auto src = column(rank[j]);
    out.start[j + 1] =
        out.start[j] + src.first->start[src.second + 1] - src.first->start[src.second];
  }
  const auto nnz = static_cast<std::size_t>(out.start[n]);
  out.row.resize(nnz);
  out.value.resize(nnz);
  std::vector<double> moved(other ? nnz : 0);
  run_in_shares(n, shares_for(nnz), [&](std::size_t, std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to; ++j) {
      const auto src = column(rank[j]);
      const SparseColumns& p = *src.first;
      const std::int32_t begin = out.start[j];
      std::int32_t at = begin;
      for (std::int32_t q = p.start[src.second]; q < p.start[src.second + 1]; ++q, ++at) {
        out.row[at] = old[p.row[q]];
        out.value[at] = p.value[q];
        if (other) moved[at] = (*other)[q];
      }
      sort_column(out, other ? &moved : nullptr, begin, at);
    }
  });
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
  const SparseColumns g1{p1.mass.start, p1.mass.row, p1.stiffness};
  // The renumbering sorts the powers' columns; a power that makes the next
  // is also kept in the new numbering, sorted and joined.
  SparseColumns g;
  for (int k = 2; k <= order; ++k) {
    SharedColumns power = shared_product(g1, inverse, k == 2 ? g1 : g, k < order);
    out.powers.push_back(renumber(power, rank, old));
    if (k < order) g = joined(power.part);
  }
  std::vector<double> stiffness = std::move(p1.stiffness);
  SharedColumns mass;
  mass.size = n + 1;
  mass.part.push_back(std::move(p1.mass));
  out.mass = renumber(mass, rank, old, &stiffness);
  out.stiffness = SparseColumns{out.mass.start, out.mass.row, std::move(stiffness)};
  out.lumped.resize(n);
  for (std::size_t k = 0; k < n; ++k) out.lumped[k] = lumped[rank[k]];
  return out;
}
