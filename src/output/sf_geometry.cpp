// Simple feature geometries of triangles and edges, built in bulk.
#include "output/sf_geometry.h"

#include "cpp11/protect.hpp"  // for cpp11::safe, cpp11::unwind_protect

#include <algorithm>
#include <limits>

cpp11::sexp sfg_class(const char* type) {
  const char* words[3] = {"XY", type, "sfg"};
  cpp11::sexp out = cpp11::safe[Rf_allocVector](STRSXP, 3);
  for (int i = 0; i < 3; ++i) SET_STRING_ELT(out, i, cpp11::safe[Rf_mkChar](words[i]));
  MARK_NOT_MUTABLE(out);
  return out;
}

// Raw R API: callers run it under their own guard (or through cpp11::safe).
SEXP matrix_dim(int rows) {
  SEXP out = Rf_allocVector(INTSXP, 2);
  INTEGER(out)[0] = rows;
  INTEGER(out)[1] = 2;
  MARK_NOT_MUTABLE(out);
  return out;
}

SEXP shared_attributes(SEXP tag, SEXP value, SEXP rest) {
  SEXP out = Rf_cons(value, rest);
  SET_TAG(out, tag);
  MARK_NOT_MUTABLE(out);
  return out;
}

void give_shared_attributes(SEXP object, SEXP attributes, bool classed) {
  SET_ATTRIB(object, attributes);
  if (classed) SET_OBJECT(object, 1);
  MARK_NOT_MUTABLE(object);
}

void set_sfc_attributes(SEXP features, const char* type, const double box[4], SEXP crs) {
  cpp11::sexp bbox = cpp11::safe[Rf_allocVector](REALSXP, 4);
  cpp11::sexp names = cpp11::safe[Rf_allocVector](STRSXP, 4);
  const char* sides[4] = {"xmin", "ymin", "xmax", "ymax"};
  for (int i = 0; i < 4; ++i) {
    REAL(bbox)[i] = box[i];
    SET_STRING_ELT(names, i, cpp11::safe[Rf_mkChar](sides[i]));
  }
  cpp11::safe[Rf_setAttrib](bbox, R_NamesSymbol, names);
  cpp11::safe[Rf_setAttrib](bbox, R_ClassSymbol, cpp11::safe[Rf_mkString]("bbox"));
  const std::string sfc_type = std::string("sfc_") + type;
  cpp11::sexp cls = cpp11::safe[Rf_allocVector](STRSXP, 2);
  SET_STRING_ELT(cls, 0, cpp11::safe[Rf_mkChar](sfc_type.c_str()));
  SET_STRING_ELT(cls, 1, cpp11::safe[Rf_mkChar]("sfc"));
  cpp11::safe[Rf_setAttrib](features, cpp11::safe[Rf_install]("precision"),
                            cpp11::safe[Rf_ScalarReal](0));
  cpp11::safe[Rf_setAttrib](features, cpp11::safe[Rf_install]("bbox"), bbox);
  cpp11::safe[Rf_setAttrib](features, cpp11::safe[Rf_install]("crs"), crs);
  cpp11::safe[Rf_setAttrib](features, cpp11::safe[Rf_install]("n_empty"),
                            cpp11::safe[Rf_ScalarInteger](0));
  cpp11::safe[Rf_setAttrib](features, R_ClassSymbol, cls);
}

cpp11::sexp sf_features(const cpp11::doubles& x, const cpp11::doubles& y,
                        const std::vector<cpp11::integers>& corners, SEXP crs) {
  const bool polygons = corners.size() == 3;
  const R_xlen_t n = corners[0].size();
  const int rows = polygons ? 4 : 2;
  const double* px = REAL(static_cast<SEXP>(x));
  const double* py = REAL(static_cast<SEXP>(y));
  const int* ends[3] = {INTEGER(static_cast<SEXP>(corners[0])),
                        INTEGER(static_cast<SEXP>(corners[1])),
                        polygons ? INTEGER(static_cast<SEXP>(corners[2])) : nullptr};
  const char* type = polygons ? "POLYGON" : "LINESTRING";
  cpp11::sexp cls = sfg_class(type);
  cpp11::sexp dim = cpp11::safe[matrix_dim](rows);
  // A polygon's matrix has its dim, the polygon its class; a line is its
  // matrix, with dim and then class.
  cpp11::sexp class_attribute =
      cpp11::safe[shared_attributes](R_ClassSymbol, cls, R_NilValue);
  cpp11::sexp matrix_attributes = cpp11::safe[shared_attributes](
      R_DimSymbol, dim, polygons ? R_NilValue : static_cast<SEXP>(class_attribute));
  SEXP feature_attributes = polygons ? class_attribute : matrix_attributes;
  cpp11::sexp out = cpp11::safe[Rf_allocVector](VECSXP, n);
  // The box of the corners, taken in R's order (every first corner, then
  // every second ...), so that of a 0 and a -0 the same one is kept.
  const double inf = std::numeric_limits<double>::infinity();
  double box[4] = {inf, inf, -inf, -inf};
  for (int corner = 0; corner < (polygons ? 3 : 2); ++corner) {
    for (R_xlen_t k = 0; k < n; ++k) {
      const R_xlen_t at = ends[corner][k] - 1;
      if (px[at] < box[0]) box[0] = px[at];
      if (py[at] < box[1]) box[1] = py[at];
      if (px[at] > box[2]) box[2] = px[at];
      if (py[at] > box[3]) box[3] = py[at];
    }
  }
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
      give_shared_attributes(m, matrix_attributes, !polygons);
      if (polygons) {
        SEXP feature = Rf_allocVector(VECSXP, 1);
        SET_VECTOR_ELT(out, k, feature);
        SET_VECTOR_ELT(feature, 0, m);
        give_shared_attributes(feature, feature_attributes, true);
      }
    }
  });
  if (n == 0) std::fill(box, box + 4, NA_REAL);
  set_sfc_attributes(out, type, box, crs);
  return out;
}
