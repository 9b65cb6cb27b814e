// P1 assembly by vertex stars, and sparse products by Gustavson's method.
#include "output/fem.h"

#include "mesh/errors.h"
#include "mesh/shares.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Matrices from this many entries are worked on by MAX_SHARES threads.
constexpr std::size_t PARALLEL_ENTRIES = 200000;
constexpr std::size_t MAX_SHARES = 4;

std::size_t shares_for(std::size_t entries) {
#ifdef VORABEL_TEST_HOOKS
  // TEST HOOK, not a setting: in a build for tests, VORABEL_TEST_SHARES=N
  // (a positive number) makes every step work in N shares, so that tests can
  // compare the results of different thread counts.
  if (const char* setting = std::getenv("VORABEL_TEST_SHARES")) {
    const int shares = std::atoi(setting);
    if (shares > 0) return static_cast<std::size_t>(shares);
  }
#endif
  return entries < PARALLEL_ENTRIES ? 1 : MAX_SHARES;
}

// An array whose every element is written before it is read: it is left
// uninitialised, and its pages are first touched by the threads that fill it.
template <class T>
std::unique_ptr<T[]> uninitialised(std::size_t n) {
  return std::unique_ptr<T[]>(new T[n]);
}

// An entry of a column being made, and one of the mass and stiffness
// matrices, which share their pattern.
struct Entry {
  std::int32_t row;
  double value;
};
struct MassEntry {
  std::int32_t row;
  double mass, stiffness;
};

// Sorts the entries of a column, whose rows are distinct, by row.
template <class E>
void sort_by_row(std::vector<E>& col) {
  if (col.size() > 24) {
    std::sort(col.begin(), col.end(),
              [](const E& a, const E& b) { return a.row < b.row; });
    return;
  }
  // Columns of a handful of entries: insertion sort.
  for (std::size_t k = 1; k < col.size(); ++k) {
    const E e = col[k];
    std::size_t q = k;
    for (; q > 0 && col[q - 1].row > e.row; --q) col[q] = col[q - 1];
    col[q] = e;
  }
}

// The numberings: rank[k] is vertex k's number in the working numbering,
// old[rank[k]] = k.
struct Numbering {
  std::vector<std::int32_t> rank, old;
};

// A numbering of the points along the rows of a grid of about one point per
// cell, row by row in alternating directions.
Numbering plane_order(const double* x, const double* y, std::size_t n) {
  Numbering out;
  out.rank.resize(n);
  out.old.resize(n);
  if (n == 0) return out;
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
  for (std::size_t k = 0; k < n; ++k) {
    out.rank[k] = count[cell[k]]++;
    out.old[out.rank[k]] = static_cast<std::int32_t>(k);
  }
  return out;
}

// Per-share arrays of a mark per vertex, kept from one step to the next so
// that their memory is taken from the system once.
class Marks {
 public:
  explicit Marks(std::size_t n) : n_(n) {}
  // Makes room for `shares` shares; from the calling thread, before they run.
  void prepare(std::size_t shares) {
    if (marks_.size() < shares) marks_.resize(shares);
  }
  // Share s's marks, all -1.
  std::vector<std::int32_t>& cleared(std::size_t s) {
    marks_[s].assign(n_, -1);
    return marks_[s];
  }

 private:
  std::size_t n_;
  std::vector<std::vector<std::int32_t>> marks_;
};

// A square matrix in the working numbering by compressed columns, rows
// increasing in every column.
struct Columns {
  std::vector<std::int32_t> start;
  std::unique_ptr<std::int32_t[]> row;
  std::unique_ptr<double[]> value;
};

// The sum of a column's sizes up to each column, `at(j)` giving the size of
// column j, into start[0..n]. Compressed columns count their entries in ints.
template <class Size>
void column_starts(std::size_t n, Size at, std::int32_t* start) {
  std::int64_t total = 0;
  start[0] = 0;
  for (std::size_t j = 0; j < n; ++j) {
    total += at(j);
    if (total > std::numeric_limits<std::int32_t>::max())
      fail("the matrix has more entries than a sparse matrix can hold");
    start[j + 1] = static_cast<std::int32_t>(total);
  }
}

// A working matrix with the column sizes `count`, its entries to be written;
// without room for them unless `entries`.
Columns working_columns(const std::vector<std::int32_t>& count, bool entries = true) {
  const std::size_t n = count.size();
  Columns c;
  c.start.resize(n + 1);
  column_starts(
      n, [&](std::size_t j) { return count[j]; }, c.start.data());
  if (!entries) return c;
  c.row = uninitialised<std::int32_t>(static_cast<std::size_t>(c.start[n]));
  c.value = uninitialised<double>(static_cast<std::size_t>(c.start[n]));
  return c;
}

// The arrays of a result matrix "<name>" in the given numbering, whose
// working columns have the sizes `count`: its column starts "<name>_p"
// (filled), rows "<name>_i" and the value arrays named in `values`.
struct GivenColumns {
  std::int32_t* start;
  std::int32_t* row;
  std::vector<double*> value;
};
GivenColumns given_columns(ResultArrays& out, const std::string& name,
                           const std::vector<std::int32_t>& count, const Numbering& num,
                           const std::vector<std::string>& values) {
  const std::size_t n = count.size();
  GivenColumns c;
  c.start = out.integers(name + "_p", n + 1);
  column_starts(
      n, [&](std::size_t j) { return count[num.rank[j]]; }, c.start);
  const auto nnz = static_cast<std::size_t>(c.start[n]);
  c.row = out.integers(name + "_i", nnz);
  for (const std::string& v : values) c.value.push_back(out.doubles(v, nnz));
  return c;
}

// Result entries per block of given columns: a block's entries lie together
// in the result and fit the caches.
constexpr std::size_t BLOCK_ENTRIES = std::size_t{1} << 15;

// The columns of a result, made in the working numbering (in the shares of
// run_in_shares) and bound for places in the given numbering that lie far
// apart. Each share writes the column it makes into the result's region of
// the column's block, after the columns the share wrote there before and the
// earlier shares' ones; every block is then put in order within its region.
// A share's writes stay within a few cache lines per block, and so do the
// reordering's.
struct Staging {
  std::size_t columns = 0;        // of the result
  std::size_t block_columns = 1;  // given columns per block
  // Where block b's column records start.
  std::vector<std::int32_t> column_at;
  // Per share and block, where its next column record and entries go.
  std::vector<std::vector<std::int32_t>> next_column, next_entry;
  std::unique_ptr<std::int32_t[]> column;  // the given column of each record
};

// The staging of the result `given`, whose working columns have the sizes
// `count`, made in `shares` shares.
Staging make_staging(const GivenColumns& given, const std::vector<std::int32_t>& count,
                     const Numbering& num, std::size_t shares) {
  const std::size_t n = count.size();
  const std::size_t blocks =
      std::max<std::size_t>(1, static_cast<std::size_t>(given.start[n]) / BLOCK_ENTRIES);
  Staging st;
  st.columns = n;
  st.block_columns = n / blocks + 1;
  const std::size_t nb = n / st.block_columns + 1;
  st.next_column.assign(shares, std::vector<std::int32_t>(nb, 0));
  st.next_entry.assign(shares, std::vector<std::int32_t>(nb, 0));
  run_in_shares(n, shares, [&](std::size_t s, std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to; ++j) {
      const std::size_t b = static_cast<std::size_t>(num.old[j]) / st.block_columns;
      ++st.next_column[s][b];
      st.next_entry[s][b] += count[j];
    }
  });
  // The blocks' entries fill their regions of the result exactly.
  st.column_at.assign(nb + 1, 0);
  std::int32_t columns = 0;
  for (std::size_t b = 0; b < nb; ++b) {
    st.column_at[b] = columns;
    std::int32_t entries = given.start[std::min(n, b * st.block_columns)];
    for (std::size_t s = 0; s < shares; ++s) {
      const std::int32_t c = st.next_column[s][b], e = st.next_entry[s][b];
      st.next_column[s][b] = columns;
      st.next_entry[s][b] = entries;
      columns += c;
      entries += e;
    }
  }
  st.column_at[nb] = columns;
  st.column = uninitialised<std::int32_t>(n);
  return st;
}

// From share s: where the `size` entries of given column `column` are
// written for now.
std::int32_t stage(Staging& st, std::size_t s, std::int32_t column, std::int32_t size) {
  const std::size_t b = static_cast<std::size_t>(column) / st.block_columns;
  st.column[st.next_column[s][b]++] = column;
  const std::int32_t at = st.next_entry[s][b];
  st.next_entry[s][b] += size;
  return at;
}

// Puts the staged columns of `given` in their places, in `shares` shares of
// the blocks.
void unstage(const Staging& st, const GivenColumns& given, std::size_t shares) {
  const std::size_t nb = st.column_at.size() - 1, n = st.columns;
  run_in_shares(nb, shares, [&](std::size_t, std::size_t from, std::size_t to) {
    std::vector<std::int32_t> row;
    std::vector<double> value;
    for (std::size_t b = from; b < to; ++b) {
      const std::int32_t first = given.start[std::min(n, b * st.block_columns)];
      const std::int32_t last = given.start[std::min(n, (b + 1) * st.block_columns)];
      row.assign(given.row + first, given.row + last);
      for (std::size_t v = 0; v < given.value.size(); ++v) {
        std::int32_t e = 0;
        value.assign(given.value[v] + first, given.value[v] + last);
        for (std::int32_t c = st.column_at[b]; c < st.column_at[b + 1]; ++c) {
          const std::int32_t j = st.column[c], at = given.start[j],
                             size = given.start[j + 1] - at;
          std::copy(&value[e], &value[e] + size, given.value[v] + at);
          if (v == 0) std::copy(&row[e], &row[e] + size, given.row + at);
          e += size;
        }
      }
    }
  });
}

// Corners in the working numbering, with the signed area.
struct Triangle {
  std::int32_t c[3];
  double area;
};

// The triangles of a mesh in the working numbering, ordered by their first
// corner (then by their given order), and the triangles of every vertex (its
// star) in that order.
struct Stars {
  std::vector<std::array<double, 2>> pt;
  std::unique_ptr<Triangle[]> tri;
  std::vector<std::int32_t> first;           // n + 1: vertex j's star starts
  std::unique_ptr<std::int32_t[]> triangle;  // 3 nt
};

// Groups the items 0..m-1 by their keys, each below n, keeping their order
// within a group, in `shares` shares of the items: returns where each group
// starts (n + 1 entries) and calls place(item, position) once for every item.
// key(item) is asked twice.
template <class Key, class Place>
std::vector<std::int32_t> group_by_key(std::size_t m, std::size_t n, std::size_t shares,
                                       Key key, Place place) {
  std::vector<std::vector<std::int32_t>> next(shares);
  run_in_shares(m, shares, [&](std::size_t s, std::size_t from, std::size_t to) {
    std::vector<std::int32_t> count(n, 0);
    for (std::size_t q = from; q < to; ++q) ++count[key(q)];
    next[s] = std::move(count);
  });
  // Group b holds the items of share 0 with key b, then those of share 1, ...
  std::vector<std::int32_t> first(n + 1);
  std::int32_t total = 0;
  for (std::size_t b = 0; b < n; ++b) {
    first[b] = total;
    for (std::size_t s = 0; s < shares; ++s) {
      const std::int32_t count = next[s][b];
      next[s][b] = total;
      total += count;
    }
  }
  first[n] = total;
  run_in_shares(m, shares, [&](std::size_t s, std::size_t from, std::size_t to) {
    std::vector<std::int32_t>& at = next[s];
    for (std::size_t q = from; q < to; ++q) place(q, at[key(q)]++);
  });
  return first;
}

Stars make_stars(const double* x, const double* y, std::size_t n, const std::int32_t* v0,
                 const std::int32_t* v1, const std::int32_t* v2, std::size_t nt,
                 const Numbering& num, double* area) {
  const std::size_t shares = shares_for(3 * nt);
  Stars s;
  s.pt.resize(n);
  for (std::size_t k = 0; k < n; ++k) s.pt[num.rank[k]] = {x[k], y[k]};
  s.tri = uninitialised<Triangle>(nt);
  group_by_key(
      nt, n, shares, [&](std::size_t t) { return num.rank[v0[t]]; },
      [&](std::size_t t, std::int32_t at) {
        const std::int32_t a = num.rank[v0[t]], b = num.rank[v1[t]], c = num.rank[v2[t]];
        const auto &p0 = s.pt[a], &p1 = s.pt[b], &p2 = s.pt[c];
        area[t] =
            ((p1[0] - p0[0]) * (p2[1] - p0[1]) - (p1[1] - p0[1]) * (p2[0] - p0[0])) / 2;
        s.tri[at] = Triangle{{a, b, c}, area[t]};
      });
  s.triangle = uninitialised<std::int32_t>(3 * nt);
  s.first = group_by_key(
      3 * nt, n, shares, [&](std::size_t q) { return s.tri[q / 3].c[q % 3]; },
      [&](std::size_t q, std::int32_t at) {
        s.triangle[at] = static_cast<std::int32_t>(q / 3);
      });
  return s;
}

// Writes the entries of `col`, rows in the working numbering and sorted, as
// column j of `c`.
void put_working(const std::vector<Entry>& col, Columns& c, std::size_t j) {
  const std::int32_t at = c.start[j];
  for (std::size_t q = 0; q < col.size(); ++q) {
    c.row[at + q] = col[q].row;
    c.value[at + q] = col[q].value;
  }
}

// Renames the rows of `col` from the working numbering to the given one, and
// sorts them again.
template <class E>
void renumber_rows(std::vector<E>& col, const Numbering& num) {
  for (E& e : col) e.row = num.old[e.row];
  sort_by_row(col);
}

// The mass and stiffness matrices, each column assembled from its vertex's
// star: both in the given numbering, with the lumped mass of every working
// vertex, and the stiffness matrix in the working numbering (g1, for the
// products) if `working`, else its column starts only.
Columns assemble(const Stars& s, std::size_t n, std::size_t nt, const Numbering& num,
                 bool working, Marks& marks, ResultArrays& out,
                 std::vector<double>& lumped) {
  const std::size_t shares = shares_for(3 * nt);
  // Column j holds the distinct corners of j's triangles.
  std::vector<std::int32_t> count(n);
  marks.prepare(shares);
  run_in_shares(n, shares, [&](std::size_t share, std::size_t from, std::size_t to) {
    std::vector<std::int32_t>& seen = marks.cleared(share);
    for (std::size_t j = from; j < to; ++j) {
      std::int32_t size = 0;
      for (std::int32_t q = s.first[j]; q < s.first[j + 1]; ++q)
        for (const std::int32_t i : s.tri[s.triangle[q]].c)
          if (seen[i] != static_cast<std::int32_t>(j)) {
            seen[i] = static_cast<std::int32_t>(j);
            ++size;
          }
      count[j] = size;
    }
  });
  Columns g1 = working_columns(count, working);
  const GivenColumns given = given_columns(out, "c1", count, num, {"c1_x", "g1_x"});
  Staging staging = make_staging(given, count, num, shares);
  lumped.assign(n, 0.0);
  run_in_shares(n, shares, [&](std::size_t share, std::size_t from, std::size_t to) {
    // slot[i] is row i's entry in the current column, if it is at least the
    // column's start.
    std::vector<std::int32_t>& slot = marks.cleared(share);
    std::vector<MassEntry> col;
    for (std::size_t j = from; j < to; ++j) {
      const std::int32_t begin = g1.start[j];
      col.clear();
      for (std::int32_t q = s.first[j]; q < s.first[j + 1]; ++q) {
        const Triangle& t = s.tri[s.triangle[q]];
        // Edge vectors opposite each corner.
        double ex[3], ey[3];
        for (int k = 0; k < 3; ++k) {
          const auto &a = s.pt[t.c[(k + 1) % 3]], &b = s.pt[t.c[(k + 2) % 3]];
          ex[k] = b[0] - a[0];
          ey[k] = b[1] - a[1];
        }
        const int cj = t.c[0] == static_cast<std::int32_t>(j)   ? 0
                       : t.c[1] == static_cast<std::int32_t>(j) ? 1
                                                                : 2;
        const double scale = 1 / (4 * t.area);
        for (int ci = 0; ci < 3; ++ci) {
          const std::int32_t i = t.c[ci];
          const double mass = ci == cj ? t.area / 6 : t.area / 12;
          const double stiff = (ex[ci] * ex[cj] + ey[ci] * ey[cj]) * scale;
          if (slot[i] < begin) {
            slot[i] = begin + static_cast<std::int32_t>(col.size());
            col.push_back({i, mass, stiff});
          } else {
            MassEntry& e = col[static_cast<std::size_t>(slot[i] - begin)];
            e.mass += mass;
            e.stiffness += stiff;
          }
        }
      }
      sort_by_row(col);
      // The lumped mass is the row sum, taken along the working numbering:
      // the matrix is symmetric, so this is the column's sum in that order.
      double sum = 0;
      for (const MassEntry& e : col) sum += e.mass;
      if (working) {
        for (std::size_t q = 0; q < col.size(); ++q) {
          g1.row[begin + q] = col[q].row;
          g1.value[begin + q] = col[q].stiffness;
        }
      }
      lumped[j] = sum;
      renumber_rows(col, num);
      const std::int32_t at =
          stage(staging, share, num.old[j], static_cast<std::int32_t>(col.size()));
      for (std::size_t q = 0; q < col.size(); ++q) {
        given.row[at + q] = col[q].row;
        given.value[0][at + q] = col[q].mass;
        given.value[1][at + q] = col[q].stiffness;
      }
    }
  });
  unstage(staging, given, shares);
  return g1;
}

// The product a * diag(d) * b of working matrices by Gustavson's method,
// written as "<name>" in the given numbering, and returned in the working
// one if `keep`. Entries are summed in the order of b's rows; a term whose
// factor d[k] * b[k, j] is 0 adds no entry.
Columns product(const Columns& a, const std::vector<double>& d, const Columns& b,
                bool keep, const std::string& name, const Numbering& num, Marks& marks,
                ResultArrays& out) {
  const std::size_t n = b.start.size() - 1;
  const std::size_t shares = shares_for(static_cast<std::size_t>(a.start[n]));
  // The pattern first, to place every column where it belongs.
  std::vector<std::int32_t> count(n);
  marks.prepare(shares);
  run_in_shares(n, shares, [&](std::size_t share, std::size_t from, std::size_t to) {
    std::vector<std::int32_t>& seen = marks.cleared(share);
    for (std::size_t j = from; j < to; ++j) {
      std::int32_t size = 0;
      for (std::int32_t q = b.start[j]; q < b.start[j + 1]; ++q) {
        const std::int32_t k = b.row[q];
        if (d[k] * b.value[q] == 0) continue;
        for (std::int32_t p = a.start[k]; p < a.start[k + 1]; ++p) {
          const std::int32_t i = a.row[p];
          if (seen[i] != static_cast<std::int32_t>(j)) {
            seen[i] = static_cast<std::int32_t>(j);
            ++size;
          }
        }
      }
      count[j] = size;
    }
  });
  Columns c;
  if (keep) c = working_columns(count);
  const GivenColumns given = given_columns(out, name, count, num, {name + "_x"});
  Staging staging = make_staging(given, count, num, shares);
  run_in_shares(n, shares, [&](std::size_t share, std::size_t from, std::size_t to) {
    // slot[i] is row i's entry in the current column if at least `begin`, the
    // entries the share has made before it.
    std::vector<std::int32_t>& slot = marks.cleared(share);
    std::vector<Entry> col;
    std::int32_t begin = 0;
    for (std::size_t j = from; j < to; ++j) {
      col.clear();
      for (std::int32_t q = b.start[j]; q < b.start[j + 1]; ++q) {
        const std::int32_t k = b.row[q];
        const double bk = d[k] * b.value[q];
        if (bk == 0) continue;
        for (std::int32_t p = a.start[k]; p < a.start[k + 1]; ++p) {
          const std::int32_t i = a.row[p];
          if (slot[i] < begin) {
            slot[i] = begin + static_cast<std::int32_t>(col.size());
            col.push_back({i, a.value[p] * bk});
          } else {
            col[static_cast<std::size_t>(slot[i] - begin)].value += a.value[p] * bk;
          }
        }
      }
      begin += static_cast<std::int32_t>(col.size());
      if (keep) {
        sort_by_row(col);
        put_working(col, c, j);
      }
      renumber_rows(col, num);
      const std::int32_t at =
          stage(staging, share, num.old[j], static_cast<std::int32_t>(col.size()));
      for (std::size_t q = 0; q < col.size(); ++q) {
        given.row[at + q] = col[q].row;
        given.value[0][at + q] = col[q].value;
      }
    }
  });
  unstage(staging, given, shares);
  return c;
}

}  // namespace

void fem_matrices(const double* x, const double* y, std::size_t n, const std::int32_t* v0,
                  const std::int32_t* v1, const std::int32_t* v2, std::size_t nt,
                  int order, ResultArrays& out) {
  const Numbering num = plane_order(x, y, n);
  const Stars stars = make_stars(x, y, n, v0, v1, v2, nt, num, out.doubles("ta", nt));
  std::vector<double> lumped;
  Marks marks(n);
  const Columns g1 = assemble(stars, n, nt, num, order > 1, marks, out, lumped);
  double* va = out.doubles("va", n);
  for (std::size_t k = 0; k < n; ++k) va[k] = lumped[num.rank[k]];
  std::vector<double> inverse(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) inverse[k] = lumped[k] > 0 ? 1 / lumped[k] : 0;
  Columns g;
  for (int k = 2; k <= order; ++k)
    g = product(g1, inverse, k == 2 ? g1 : g, k < order, "g" + std::to_string(k), num,
                marks, out);
}
