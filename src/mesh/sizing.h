// The area-bound field of refinement: global bound, regular grid, R function.
#pragma once

#include "cpp11/protect.hpp"  // for cpp11::preserved, SEXP

#include <vector>

class SizingCall;

// Shared by the mesh's criteria and every refinement engine built from them.
// While it lives it keeps the R sizing function protected from collection.
struct Sizing {
  double max_area = -1.0;  // a value not greater than 0 (or NaN) means none
  std::vector<double> grid_x;
  std::vector<double> grid_y;
  std::vector<double> grid_z;  // x varies fastest: grid_z[j * nx + i]
  bool has_fn = false;
  SEXP fn = R_NilValue;
  SEXP fn_token = R_NilValue;
  // The call of the R function that the refinement run under way evaluates;
  // null outside a run. Set and cleared by the run (SizingCallScope).
  SizingCall* call = nullptr;

  Sizing() = default;
  Sizing(const Sizing&) = delete;
  Sizing& operator=(const Sizing&) = delete;
  ~Sizing() { cpp11::preserved.release(fn_token); }

  // Stores the R function and protects it for the life of this record.
  void set_function(SEXP f) {
    cpp11::preserved.release(fn_token);
    fn_token = cpp11::preserved.insert(f);
    fn = f;
    has_fn = true;
  }
};
