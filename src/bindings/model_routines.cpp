// The package's own routines: resolve, call the core, hand back R values.
#include "bindings/model_routines.h"

#include "mesh/merge_points.h"
#include "output/frame.h"

#include <algorithm>

SEXP vora_merge_points_cpp(cpp11::doubles x, cpp11::doubles y, double cutoff) {
  const std::size_t n = static_cast<std::size_t>(std::min(x.size(), y.size()));
  std::vector<std::int32_t> into = merge_close_points(
      REAL(static_cast<SEXP>(x)), REAL(static_cast<SEXP>(y)), n, cutoff);
  for (auto& k : into) ++k;  // rows are 1-based in R
  return integer_column(into);
}
