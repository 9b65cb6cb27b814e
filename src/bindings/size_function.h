// The R sizing function of a refinement request, as the core's SizeFunction.
#pragma once

#include "cpp11/R.hpp"    // for SEXP
#include "mesh/sizing.h"  // for SizeFunction

#include <memory>

// The R function fn as an area bound fn(x, y), evaluated in R's global
// environment under unwind protection; null for R's NULL. The result keeps
// the function protected from R's collector for as long as it lives.
std::unique_ptr<SizeFunction> r_size_function(SEXP fn);
// The R function behind a SizeFunction made by r_size_function, or R's NULL.
SEXP r_function_of(const SizeFunction* f);
