// The geometries of sf's simple features built in bulk: one R object per
// feature made natively, where building them in R costs seconds per million.
#pragma once

#include "cpp11/doubles.hpp"   // for cpp11::doubles
#include "cpp11/integers.hpp"  // for cpp11::integers
#include "cpp11/sexp.hpp"      // for cpp11::sexp

// One closed POLYGON sfg per entry of the corner rows (1-based rows of x and
// y): a list holding one 4 x 2 ring matrix, class c("XY", "POLYGON", "sfg").
// With `c` empty, one LINESTRING sfg (a 2 x 2 matrix) per entry of `a`, `b`.
cpp11::sexp sf_features(const cpp11::doubles& x, const cpp11::doubles& y,
                        const cpp11::integers& a, const cpp11::integers& b,
                        const cpp11::integers& c);
