// Simple feature geometries of triangles and edges, built in bulk.
#include "output/sf_geometry.h"

#include "cpp11/protect.hpp"  // for cpp11::safe, cpp11::unwind_protect

#include <array>

namespace {

// A class or dim vector shared by every feature: R never changes it in place.
cpp11::sexp shared_strings(const std::array<const char*, 3>& words) {
  cpp11::sexp out = cpp11::safe[Rf_allocVector](STRSXP, 3);
  for (int i = 0; i < 3; ++i) SET_STRING_ELT(out, i, cpp11::safe[Rf_mkChar](words[i]));
  MARK_NOT_MUTABLE(out);
  return out;
}

cpp11::sexp shared_dim(int rows) {
  cpp11::sexp out = cpp11::safe[Rf_allocVector](INTSXP, 2);
  INTEGER(out)[0] = rows;
  INTEGER(out)[1] = 2;
  MARK_NOT_MUTABLE(out);
  return out;
}

}  // namespace

cpp11::sexp sf_features(const cpp11::doubles& x, const cpp11::doubles& y,
                        const cpp11::integers& a, const cpp11::integers& b,
                        const cpp11::integers& c) {
  const bool polygons = c.size() > 0;
  const R_xlen_t n = a.size();
  const int rows = polygons ? 4 : 2;
  const double* px = REAL(static_cast<SEXP>(x));
  const double* py = REAL(static_cast<SEXP>(y));
  const int* ends[3] = {INTEGER(static_cast<SEXP>(a)), INTEGER(static_cast<SEXP>(b)),
                        polygons ? INTEGER(static_cast<SEXP>(c)) : nullptr};
  cpp11::sexp cls = shared_strings({"XY", polygons ? "POLYGON" : "LINESTRING", "sfg"});
  cpp11::sexp dim = shared_dim(rows);
  cpp11::sexp out = cpp11::safe[Rf_allocVector](VECSXP, n);
  // One guard for the whole loop rather than one per allocation, which would
  // cost more than the allocations: the loop calls nothing but R's API and
  // throws nothing, so an R error unwinds through the guard alone.
  cpp11::unwind_protect([&] {
    for (R_xlen_t k = 0; k < n; ++k) {
      SEXP m = Rf_allocVector(REALSXP, 2 * rows);
      SET_VECTOR_ELT(out, k, m);  // protected from here on as part of `out`
      double* coords = REAL(m);
      for (int r = 0; r < rows; ++r) {
        // A ring closes on its first corner.
        const int corner = polygons ? r % 3 : r;
        const R_xlen_t at = ends[corner][k] - 1;
        coords[r] = px[at];
        coords[rows + r] = py[at];
      }
      Rf_setAttrib(m, R_DimSymbol, dim);
      SEXP feature = m;
      if (polygons) {
        feature = Rf_allocVector(VECSXP, 1);
        SET_VECTOR_ELT(out, k, feature);
        SET_VECTOR_ELT(feature, 0, m);
      }
      Rf_setAttrib(feature, R_ClassSymbol, cls);
    }
  });
  return out;
}
