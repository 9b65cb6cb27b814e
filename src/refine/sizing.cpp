// Area bounds: the smallest of the global bound, the grid value and the R function.
#include "refine/sizing.h"

#include "refine/r_call.h"  // for protected_r_call, eval_protected

#include "cpp11/as.hpp"  // for cpp11::as_cpp

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The value of the nearest grid node, NaN when the point falls off the grid.
double grid_value(const Sizing& s, double x, double y) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::size_t nx = s.grid_x.size(), ny = s.grid_y.size();
  if (nx == 0 || ny == 0) return nan;
  const double dx = nx == 1 ? 1.0 : (s.grid_x[nx - 1] - s.grid_x[0]) / (nx - 1);
  const double dy = ny == 1 ? 1.0 : (s.grid_y[ny - 1] - s.grid_y[0]) / (ny - 1);
  const double fi = std::floor((x - s.grid_x[0]) / dx + 0.5);
  const double fj = std::floor((y - s.grid_y[0]) / dy + 0.5);
  if (std::isnan(fi) || std::isnan(fj) || fi < 0 || fj < 0 ||
      fi >= static_cast<double>(nx) || fj >= static_cast<double>(ny)) {
    return nan;
  }
  const double index = fj * static_cast<double>(nx) + fi;
  if (index >= static_cast<double>(s.grid_z.size())) return nan;
  return s.grid_z[static_cast<std::size_t>(index)];
}

struct Build {
  SEXP fn;
  SEXP call;
  SEXP keep;
};

// Allocates the call fn(0, 0) and protects it; runs under unwind protection.
SEXP build_call(void* data) {
  auto* b = static_cast<Build*>(data);
  SEXP x = PROTECT(Rf_ScalarReal(0));
  SEXP y = PROTECT(Rf_ScalarReal(0));
  b->call = PROTECT(Rf_lang3(b->fn, x, y));
  b->keep = cpp11::preserved.insert(b->call);
  UNPROTECT(3);
  return R_NilValue;
}

}  // namespace

bool has_size_bound(const Sizing& s) {
  return s.max_area > 0 || !s.grid_z.empty() || s.has_fn;
}

double area_bound_at(const Sizing& s, double x, double y) {
  double t = s.max_area > 0 ? s.max_area : std::numeric_limits<double>::infinity();
  if (!s.grid_z.empty()) {
    const double v = grid_value(s, x, y);
    if (!std::isnan(v) && v > 0) t = std::min(t, v);
  }
  if (s.has_fn) {
    double v;
    if (s.call != nullptr) {
      v = (*s.call)(x, y);
    } else {
      SizingCall once(s.fn);
      v = once(x, y);
    }
    if (!std::isnan(v) && v > 0) t = std::min(t, v);
  }
  return t;
}

SizingCall::SizingCall(SEXP fn) : fn_(fn) { build(); }

SizingCall::~SizingCall() { cpp11::preserved.release(keep_); }

void SizingCall::build() {
  Build b{fn_, R_NilValue, R_NilValue};
  protected_r_call(build_call, &b);
  cpp11::preserved.release(keep_);
  call_ = b.call;
  keep_ = b.keep;
}

double SizingCall::operator()(double x, double y) {
  SEXP xs = CADR(call_), ys = CADDR(call_);
  REAL(xs)[0] = x;
  REAL(ys)[0] = y;
  SEXP result = eval_protected(call_);
  // Read the result before anything can allocate: nothing protects it now.
  const double v = cpp11::as_cpp<double>(result);
  // The preserve list holds the call once and the call each scalar once; any
  // further reference was taken by the function, which must not see them
  // change: the next evaluation gets fresh objects.
  if (MAYBE_SHARED(call_) || MAYBE_SHARED(xs) || MAYBE_SHARED(ys)) build();
  return v;
}

SizingCallScope::SizingCallScope(Sizing& sizing) : sizing_(sizing), outer_(sizing.call) {
  if (sizing.has_fn) {
    own_ = new SizingCall(sizing.fn);
    sizing.call = own_;
  }
}

SizingCallScope::~SizingCallScope() {
  sizing_.call = outer_;
  delete own_;
}
