// Each reader routine: resolve the handle, read through the domain index.
#include "bindings/reader_routines.h"

#include "bindings/handle.h"
#include "output/adjacency.h"
#include "output/dual.h"
#include "output/lacking.h"
#include "output/locate.h"
#include "output/quality.h"
#include "output/region_table.h"
#include "output/sf_geometry.h"

namespace {

// The map borrows the R vector's storage without copying it, so `rows` must stay protected for as
// long as the map is read. A zero-length vector gives a count of 0, which stands for every row.
RowMap row_map(const cpp11::integers& rows) {
  return RowMap{INTEGER(static_cast<SEXP>(rows)), static_cast<std::size_t>(rows.size())};
}

std::vector<Located> located_points(Mesh& mesh, int which, const cpp11::integers& rows,
                                    const cpp11::doubles& x, const cpp11::doubles& y) {
  DomainIndex& index = domain_index(mesh, which);
  // The shorter vector sets the number of points, so neither is read past its end: 5 values of x
  // with 3 of y make 3 points.
  const std::size_t n = static_cast<std::size_t>(std::min(x.size(), y.size()));
  return locate_points(mesh, index, row_map(rows), REAL(static_cast<SEXP>(x)),
                       REAL(static_cast<SEXP>(y)), n);
}

}  // namespace

double vora_edits_cpp(SEXP handle) {
  // A double reaches past R's 32-bit integers and holds whole counts exactly up to 2^53.
  return static_cast<double>(resolve_handle(handle).edits);
}

SEXP vora_locate_cpp(SEXP handle, int which, cpp11::integers rows, cpp11::doubles x,
                     cpp11::doubles y) {
  Mesh& mesh = resolve_handle(handle);
  return located_list(located_points(mesh, which, rows, x, y));
}

SEXP vora_basis_cpp(SEXP handle, int which, cpp11::integers rows, cpp11::doubles x,
                    cpp11::doubles y) {
  Mesh& mesh = resolve_handle(handle);
  const std::vector<Located> located = located_points(mesh, which, rows, x, y);
  // The vertex count is taken from the same domain that located_points() searched, because a
  // vertex that no point touches leaves no trace in `located`.
  return basis_columns(located, domain_index(mesh, which).vertices.count);
}

SEXP vora_interpolate_cpp(SEXP handle, int which, cpp11::integers rows, cpp11::doubles x,
                          cpp11::doubles y, cpp11::list values) {
  Mesh& mesh = resolve_handle(handle);
  return interpolated_columns(located_points(mesh, which, rows, x, y), values);
}

SEXP vora_neighbours_cpp(SEXP handle, int which, cpp11::integers rows, int vertices) {
  Mesh& mesh = resolve_handle(handle);
  // Any nonzero `vertices` asks for the vertex adjacency, NA_INTEGER included, since R stores it
  // as a nonzero int.
  return domain_adjacency(domain_index(mesh, which), row_map(rows), vertices != 0);
}

SEXP vora_region_rows_cpp(SEXP handle, cpp11::integers drop) {
  return region_rows(resolve_handle(handle), INTEGER(static_cast<SEXP>(drop)),
                     static_cast<std::size_t>(drop.size()));
}

SEXP vora_quality_cpp(SEXP handle, int which, cpp11::integers rows) {
  Mesh& mesh = resolve_handle(handle);
  return domain_quality(domain_index(mesh, which), row_map(rows));
}

SEXP vora_quality_summary_cpp(SEXP handle, int which, cpp11::integers rows,
                              double asked) {
  Mesh& mesh = resolve_handle(handle);
  return domain_quality_summary(domain_index(mesh, which), row_map(rows), asked);
}

SEXP vora_dual_cpp(SEXP handle, int which, cpp11::integers rows, SEXP crs) {
  Mesh& mesh = resolve_handle(handle);
  return domain_dual(mesh, domain_index(mesh, which), row_map(rows), crs);
}

SEXP vora_lacking_cpp(SEXP handle) { return lacking_values(resolve_handle(handle)); }

SEXP vora_sf_features_cpp(cpp11::doubles x, cpp11::doubles y, cpp11::list corners,
                          SEXP crs) {
  std::vector<cpp11::integers> ends;
  // Wrapping checks the type: a corner vector that is not integer throws here, before any lengths
  // are compared.
  for (SEXP c : corners) ends.emplace_back(c);
  // This check also guards ends[0] below, as an empty list stops here.
  if (ends.size() != 2 && ends.size() != 3)
    cpp11::stop("two or three corner vectors expected");
  // Feature i takes element i of every vector, so the lengths must agree: c(1, 2) with c(2, 3)
  // gives the edges 1-2 and 2-3.
  for (const cpp11::integers& e : ends) {
    if (e.size() != ends[0].size()) cpp11::stop("corner vectors of different lengths");
  }
  return sf_features(x, y, ends, crs);
}
