// Triangle neighbours and vertex adjacency read from the triangulation.
#include "output/adjacency.h"

#include "output/frame.h"

#include <algorithm>

namespace {

// An edge from vertex row `from` to vertex row `to`, 1-based.
struct DirectedEdge {
  std::int32_t from, to;
};

// The symmetric adjacency of the edges, each given once from each side,
// compressed by column (the column of an entry is its `to`).
cpp11::sexp adjacency_columns(const std::vector<DirectedEdge>& edges, std::int32_t nv) {
  std::vector<std::int64_t> count(static_cast<std::size_t>(nv) + 1, 0);
  for (const DirectedEdge& e : edges) ++count[static_cast<std::size_t>(e.to)];
  ColumnArrays out = column_arrays(std::move(count));
  for (const DirectedEdge& e : edges) {
    out.rows[out.next[static_cast<std::size_t>(e.to) - 1]++] = e.from - 1;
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
  std::int32_t kept = 0;
  const auto n_base = static_cast<std::int32_t>(index.face_of_row.size());
  for (std::int32_t r = 1; r <= n_base; ++r) kept = std::max(kept, remap(r));
  std::vector<cpp11::sexp> across;
  int* n[3];
  for (int i = 0; i < 3; ++i) {
    across.push_back(cpp11::safe[Rf_allocVector](INTSXP, kept));
    n[i] = INTEGER(across.back());
    std::fill(n[i], n[i] + kept, NA_INTEGER);
  }
  std::vector<DirectedEdge> edges;
  if (vertices) edges.reserve(static_cast<std::size_t>(kept) * 3 + 64);
  for (std::int32_t r = 1; r <= n_base; ++r) {
    const std::int32_t row = remap(r);
    if (row == 0) continue;
    const Face_handle f = index.face_of_row[static_cast<std::size_t>(r) - 1];
    for (int i = 0; i < 3; ++i) {
      const std::int32_t other = remap(index.row(f->neighbor(i)));
      if (other > 0) n[i][row - 1] = other;
      if (!vertices) continue;
      // The edge opposite corner i, in the face's counterclockwise order; an
      // edge that no triangle of the domain holds from the other side is
      // added reversed as well.
      const std::int32_t a = index.vertices(f->vertex(Triangulation::ccw(i)));
      const std::int32_t b = index.vertices(f->vertex(Triangulation::cw(i)));
      edges.push_back({a, b});
      if (other == 0) edges.push_back({b, a});
    }
  }
  std::vector<std::pair<std::string, cpp11::sexp>> cols{
      {"n0", across[0]}, {"n1", across[1]}, {"n2", across[2]}};
  if (!vertices) return make_named_list(cols);
  cpp11::sexp adj = adjacency_columns(edges, index.vertices.count);
  cols.emplace_back("vertices", adj);
  return make_named_list(cols);
}
