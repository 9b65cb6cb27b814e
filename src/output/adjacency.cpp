// Triangle neighbours and vertex adjacency read from the triangulation.
#include "output/adjacency.h"

#include "output/frame.h"
#include "mesh/shares.h"
#include "mesh/read_pace.h"

#include <algorithm>

namespace {

// An edge from vertex row `from` to vertex row `to`, 1-based.
struct DirectedEdge {
  std::int32_t from, to;
};

// The row after the map of every face by time stamp, 0 for a face outside
// the domain: one read per face across an edge instead of two. The rows of
// the index grow with the stamps, so the map is read in order.
std::vector<std::int32_t> mapped_rows(const DomainIndex& index, const RowMap& remap) {
  std::vector<std::int32_t> out(index.row_of_stamp.size());
  for (std::size_t s = 0; s < out.size(); ++s) out[s] = remap(index.row_of_stamp[s]);
  return out;
}

std::int32_t row_of(const std::vector<std::int32_t>& mapped, Face_handle f) {
  const std::size_t s = f->time_stamp();
  return s < mapped.size() ? mapped[s] : 0;
}

// The symmetric adjacency of the edges, each given once from each side,
// compressed by column (the column of an entry is its `to`).
cpp11::sexp adjacency_columns(const std::vector<std::vector<DirectedEdge>>& shares,
                              std::int32_t nv) {
  std::vector<std::int64_t> count(static_cast<std::size_t>(nv) + 1, 0);
  for (const auto& edges : shares) {
    for (const DirectedEdge& e : edges) ++count[static_cast<std::size_t>(e.to)];
  }
  ColumnArrays out = column_arrays(std::move(count));
  for (const auto& edges : shares) {
    for (const DirectedEdge& e : edges) {
      out.rows[out.next[static_cast<std::size_t>(e.to) - 1]++] = e.from - 1;
    }
  }
  // Each column's rows ascending, as the matrix class requires.
  const int* start = INTEGER(VECTOR_ELT(out.list, 1));
  for (std::int32_t j = 0; j < nv; ++j)
    std::sort(out.rows + start[j], out.rows + start[j + 1]);
  std::fill(out.vals, out.vals + out.next.back(), 1.0);
  return out.list;
}

}  // namespace

cpp11::sexp domain_adjacency(const DomainIndex& index, const RowMap& remap,
                             bool vertices) {
  const std::vector<std::int32_t> mapped = mapped_rows(index, remap);
  const std::size_t n_base = index.face_of_row.size();
  std::int32_t kept = 0;
  for (std::size_t k = 0; k < n_base; ++k) kept = std::max(kept, remap(k + 1));
  std::vector<cpp11::sexp> across;
  int* n[3];
  for (int i = 0; i < 3; ++i) {
    across.push_back(cpp11::safe[Rf_allocVector](INTSXP, kept));
    n[i] = INTEGER(across.back());
    std::fill(n[i], n[i] + kept, NA_INTEGER);
  }
  const std::size_t threads = read_threads(n_base);
  std::vector<std::vector<DirectedEdge>> edges(threads);
  // Each share of the rows writes its own rows of the columns and its own
  // edges; nothing here calls R.
  run_in_shares(
      n_base, threads, [&](std::size_t share, std::size_t from, std::size_t to) {
        std::vector<DirectedEdge>& mine = edges[share];
        if (vertices) mine.reserve((to - from) * 3 + 64);
        for (std::size_t k = from; k < to; ++k) {
          if (k + FACES_AHEAD < to) {
            const Face_handle g = index.face_of_row[k + FACES_AHEAD];
            for (int i = 0; i < 3; ++i) {
              __builtin_prefetch(&g->neighbor(i)->time_stamp_);
              if (vertices) __builtin_prefetch(&g->vertex(i)->info());
            }
          }
          if (k + FACES_AHEAD / 2 < to) {
            const Face_handle g = index.face_of_row[k + FACES_AHEAD / 2];
            for (int i = 0; i < 3; ++i) {
              const std::size_t s = g->neighbor(i)->time_stamp();
              if (s < mapped.size()) __builtin_prefetch(&mapped[s]);
            }
          }
          const std::int32_t row = remap(static_cast<std::int32_t>(k) + 1);
          if (row == 0) continue;
          const Face_handle f = index.face_of_row[k];
          for (int i = 0; i < 3; ++i) {
            const std::int32_t other = row_of(mapped, f->neighbor(i));
            if (other > 0) n[i][row - 1] = other;
            if (!vertices) continue;
            // The edge opposite corner i, in the face's counterclockwise order;
            // an edge that no triangle of the domain holds from the other side
            // is added reversed as well.
            const std::int32_t a = index.vertices(f->vertex(Triangulation::ccw(i)));
            const std::int32_t b = index.vertices(f->vertex(Triangulation::cw(i)));
            mine.push_back({a, b});
            if (other == 0) mine.push_back({b, a});
          }
        }
      });
  std::vector<std::pair<std::string, cpp11::sexp>> cols{
      {"n0", across[0]}, {"n1", across[1]}, {"n2", across[2]}};
  if (!vertices) return make_named_list(cols);
  cpp11::sexp adj = adjacency_columns(edges, index.vertices.count);
  cols.emplace_back("vertices", adj);
  return make_named_list(cols);
}
