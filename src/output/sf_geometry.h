// The geometries of sf's simple features built in bulk: one R object per
// feature made natively, where building them in R costs seconds per million.
#pragma once

#include "cpp11/doubles.hpp"   // for cpp11::doubles
#include "cpp11/integers.hpp"  // for cpp11::integers
#include "cpp11/sexp.hpp"      // for cpp11::sexp

#include <vector>

// The sfc of one closed POLYGON per entry of three vectors of corner rows
// (1-based rows of x and y): each a list holding one 4 x 2 ring matrix,
// class c("XY", "POLYGON", "sfg"). Of two vectors, one LINESTRING (a 2 x 2
// matrix) per entry. The list carries the attributes sf::st_sfc() gives it:
// precision 0, the box of its points, `crs`, no empty features, its class.
cpp11::sexp sf_features(const cpp11::doubles& x, const cpp11::doubles& y,
                        const std::vector<cpp11::integers>& corners, SEXP crs);

// Sets on a list of features of one `type` ("POLYGON", ...) the attributes
// of an sfc, in sf's order: precision 0, `box` (xmin, ymin, xmax, ymax, NA
// when there is no point) as a bbox, `crs`, n_empty 0 and the class.
void set_sfc_attributes(SEXP features, const char* type, const double box[4], SEXP crs);

// The attributes that every feature of a bulk-built sfc shares: one pairlist
// for all, so that a feature costs R one object less (and R's collector one
// object less to trace) per attribute set. The features and matrices given
// these attributes are marked not mutable: R then copies one before changing
// anything of it, and the copy gets attributes of its own, so that a change
// to one feature never reaches the others.
SEXP shared_attributes(SEXP tag, SEXP value, SEXP rest = R_NilValue);
void give_shared_attributes(SEXP object, SEXP attributes, bool classed);

// The class c("XY", type, "sfg") of features of `type`, and the dim of a
// matrix of `rows` x 2 coordinates, as vectors R never changes in place.
cpp11::sexp sfg_class(const char* type);
SEXP matrix_dim(int rows);
