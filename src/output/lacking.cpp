// Counting the vertices that lack attribute values.
#include "output/lacking.h"

#include "mesh/mesh.h"
#include "output/frame.h"

#include <cmath>
#include <vector>

// Passes once over the vertex ids, testing each live vertex against every attribute column, and
// returns the tallies as a named R list.
cpp11::sexp lacking_values(const Mesh& mesh) {
  const std::size_t columns = mesh.attr_values.size();
  std::vector<int> lacks(columns, 0);
  int n = 0, total = 0;
  for (std::size_t k = 0; k < mesh.vertex_by_id.size(); ++k) {
    if (mesh.vertex_by_id[k] == Vertex_handle()) continue;
    ++total;
    bool any = false;
    for (std::size_t c = 0; c < columns; ++c) {
      // R's NA for doubles is itself a NaN, so this test catches both.
      if (!std::isnan(mesh.attr_values[c][k])) continue;
      any = true;
      lacks[c] = 1;
    }
    // Adds at most 1 per vertex: one that lacks two attributes still counts once.
    n += any;
  }
  cpp11::sexp attributes =
      cpp11::safe[Rf_allocVector](LGLSXP, static_cast<R_xlen_t>(columns));
  std::copy(lacks.begin(), lacks.end(), LOGICAL(attributes));
  return make_named_list({{"n", cpp11::safe[Rf_ScalarInteger](n)},
                          {"total", cpp11::safe[Rf_ScalarInteger](total)},
                          {"attributes", attributes}});
}
