// Unwind protection per nesting depth, and the check for interrupts.
#include "bindings/r_call.h"

#include <R_ext/Utils.h>  // for R_CheckUserInterrupt

#include <csetjmp>
#include <new>
#include <vector>

namespace {

// Continuation tokens by nesting depth, each made once and kept for as long as
// R runs. A token holds the jump under way until the wrapper resumes it, so
// nested calls in flight must never share one.
std::vector<SEXP>& tokens() {
  static std::vector<SEXP> all;
  return all;
}

// Protected calls in flight on the stack.
std::size_t depth = 0;

void keep_token(void* out) {
  SEXP token = R_MakeUnwindCont();
  R_PreserveObject(token);
  *static_cast<SEXP*>(out) = token;
}

// The token for the current depth; made outside any R handler stack, so that
// an allocation failure cannot jump over native frames.
SEXP token_at(std::size_t level) {
  std::vector<SEXP>& all = tokens();
  while (all.size() <= level) {
    SEXP token = R_NilValue;
    if (!R_ToplevelExec(keep_token, &token)) throw std::bad_alloc();
    all.push_back(token);
  }
  return all[level];
}

void jump_back(void* buf, Rboolean jump) {
  // C frames cannot carry an exception: first return into the native frame
  // that started the call, which then throws.
  if (jump) std::longjmp(*static_cast<std::jmp_buf*>(buf), 1);
}

struct Eval {
  SEXP call;
};

SEXP eval_global(void* data) {
  return Rf_eval(static_cast<Eval*>(data)->call, R_GlobalEnv);
}

SEXP check_interrupt(void*) {
  R_CheckUserInterrupt();
  return R_NilValue;
}

}  // namespace

SEXP protected_r_call(SEXP (*fn)(void*), void* data) {
  SEXP token = token_at(depth);
  ++depth;
  std::jmp_buf buf;
  if (setjmp(buf)) {
    --depth;
    throw RUnwind(token);
  }
  SEXP result = R_UnwindProtect(fn, data, jump_back, &buf, token);
  --depth;
  // The token holds the result only while a jump may need it.
  SETCAR(token, R_NilValue);
  return result;
}

SEXP call_with_doubles(SEXP fn, double a, double b) {
  SEXP x = PROTECT(Rf_ScalarReal(a));
  SEXP y = PROTECT(Rf_ScalarReal(b));
  SEXP call = Rf_lang3(fn, x, y);
  UNPROTECT(2);
  return call;
}

SEXP eval_protected(SEXP call) {
  Eval e{call};
  return protected_r_call(eval_global, &e);
}

void check_r_interrupt() { protected_r_call(check_interrupt, nullptr); }
