// Calling the R sizing function: one call object per run, refilled for every face.
#include "bindings/size_function.h"

#include "bindings/r_call.h"  // for protected_r_call, eval_protected, call_with_doubles

#include "cpp11/as.hpp"  // for cpp11::as_cpp

#include <vector>

namespace {

// One call `fn(x, y)` of the R sizing function, built once and evaluated for
// every face: the two argument scalars are refilled in place, and rebuilt only
// when the function kept a reference to them (or to the call itself).
class SizingCall {
 public:
  explicit SizingCall(SEXP fn) : fn_(fn) { build(); }
  ~SizingCall() { cpp11::preserved.release(keep_); }
  SizingCall(const SizingCall&) = delete;
  SizingCall& operator=(const SizingCall&) = delete;

  // The function's result at (x, y) as a double; "Expected single double
  // value" when it is not one number. R errors leave as RUnwind.
  double operator()(double x, double y);

 private:
  void build();
  SEXP fn_;
  SEXP call_ = R_NilValue;
  SEXP keep_ = R_NilValue;  // preserve-list token of call_
};

// Allocates the call fn(0, 0) and protects it.
void SizingCall::build() {
  SEXP call = R_NilValue, keep = R_NilValue;
  protected_r_call([&] {
    call = PROTECT(call_with_doubles(fn_, 0, 0));
    keep = cpp11::preserved.insert(call);
    UNPROTECT(1);
    return R_NilValue;
  });
  cpp11::preserved.release(keep_);
  call_ = call;
  keep_ = keep;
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

// The R function, protected while this lives, with the call object of each
// run in flight (the innermost last).
class RSizeFunction : public SizeFunction {
 public:
  explicit RSizeFunction(SEXP fn) : fn_(fn) {
    protected_r_call([&] {
      token_ = cpp11::preserved.insert(fn);
      return R_NilValue;
    });
  }
  ~RSizeFunction() override { cpp11::preserved.release(token_); }
  RSizeFunction(const RSizeFunction&) = delete;
  RSizeFunction& operator=(const RSizeFunction&) = delete;

  double operator()(double x, double y) override {
    if (!runs_.empty()) return (*runs_.back())(x, y);
    SizingCall once(fn_);
    return once(x, y);
  }
  void begin_run() override { runs_.push_back(std::make_unique<SizingCall>(fn_)); }
  void end_run() override { runs_.pop_back(); }
  SEXP function() const { return fn_; }

 private:
  SEXP fn_;
  SEXP token_ = R_NilValue;
  std::vector<std::unique_ptr<SizingCall>> runs_;
};

}  // namespace

std::unique_ptr<SizeFunction> r_size_function(SEXP fn) {
  if (fn == R_NilValue) return nullptr;
  return std::make_unique<RSizeFunction>(fn);
}

SEXP r_function_of(const SizeFunction* f) {
  const auto* r = dynamic_cast<const RSizeFunction*>(f);
  return r == nullptr ? R_NilValue : r->function();
}
