// The state routines, and the keeper: an R object of a class of this package
// whose serialization hooks carry a mesh through saveRDS(), serialize() and
// whatever uses them (parallel workers, caches, pipelines).
#include "bindings/persist.h"

#include "cpp11/declarations.hpp"  // for BEGIN_CPP11, END_CPP11
#include "cpp11/list.hpp"          // for cpp11::writable::list
#include "cpp11/raws.hpp"          // for cpp11::raws

#include "bindings/handle.h"
#include "bindings/size_function.h"
#include "mesh/editing.h"  // for ensure_editable
#include "mesh/errors.h"   // for MeshError
#include "mesh/state.h"

#include <R_ext/Altrep.h>

#include <cstring>

namespace {

R_altrep_class_t keeper_class;

// The mesh of a state list's bytes; the handle owns it when given, else a
// new handle is made.
SEXP load_into(SEXP handle, SEXP state, SEXP size_fn) {
  bool had_function = false;
  MeshPtr mesh =
      read_state(RAW(state), static_cast<std::size_t>(Rf_xlength(state)), had_function);
  if (had_function) {
    if (!Rf_isFunction(size_fn)) {
      throw MeshError("the saved mesh lacks the sizing function it was refined with");
    }
    restore_size_function(*mesh, r_size_function(size_fn));
  }
  if (handle == R_NilValue) return make_handle(std::move(mesh));
  adopt_mesh(handle, std::move(mesh));
  return handle;
}

// A keeper has no elements of its own: R sees an empty raw vector.
R_xlen_t keeper_length(SEXP) { return 0; }

void* keeper_dataptr(SEXP, Rboolean) {
  static Rbyte none = 0;
  return &none;
}

const void* keeper_dataptr_or_null(SEXP x) { return keeper_dataptr(x, FALSE); }

// A duplicate shares the handle and what readers keep for it.
SEXP keeper_duplicate(SEXP x, Rboolean) {
  return R_new_altrep(keeper_class, R_altrep_data1(x), R_altrep_data2(x));
}

// What R writes for a keeper: the mesh's state, its sizing function, the
// handle (which R has written already, so this is a reference to it that
// reading resolves to the restored handle) and the package's namespace
// (reading it loads the package, which registers this class, before R looks
// the class up). A handle without a mesh is written as an empty raw vector.
SEXP keeper_state(SEXP x) {
  BEGIN_CPP11
  SEXP handle = R_altrep_data1(x);
  if (TYPEOF(handle) != EXTPTRSXP || R_ExternalPtrAddr(handle) == nullptr) return nullptr;
  cpp11::list saved(vora_save_cpp(handle, true));
  cpp11::writable::list out(4);
  out[0] = saved[0];
  out[1] = saved[1];
  out[2] = handle;
  out[3] = cpp11::safe[R_FindNamespace](cpp11::as_sexp("vorabel"));
  return out;
  END_CPP11
}

SEXP keeper_unserialize(SEXP, SEXP state) {
  BEGIN_CPP11
  if (TYPEOF(state) != VECSXP || Rf_xlength(state) != 4 ||
      TYPEOF(VECTOR_ELT(state, 0)) != RAWSXP ||
      TYPEOF(VECTOR_ELT(state, 2)) != EXTPTRSXP) {
    throw MeshError("the data are not a mesh saved by vorabel");
  }
  SEXP handle = VECTOR_ELT(state, 2);
  // A handle read back twice (its keeper was serialized on its own as well)
  // is rebuilt once.
  if (R_ExternalPtrAddr(handle) == nullptr) {
    load_into(handle, VECTOR_ELT(state, 0), VECTOR_ELT(state, 1));
  }
  return cpp11::safe[R_new_altrep](keeper_class, handle, R_NilValue);
  END_CPP11
}

}  // namespace

void register_keeper_class(DllInfo* dll) {
  keeper_class = R_make_altraw_class("vora_mesh_keeper", "vorabel", dll);
  R_set_altrep_Length_method(keeper_class, keeper_length);
  R_set_altvec_Dataptr_method(keeper_class, keeper_dataptr);
  R_set_altvec_Dataptr_or_null_method(keeper_class, keeper_dataptr_or_null);
  R_set_altrep_Duplicate_method(keeper_class, keeper_duplicate);
  R_set_altrep_Serialized_state_method(keeper_class, keeper_state);
  R_set_altrep_Unserialize_method(keeper_class, keeper_unserialize);
}

SEXP vora_save_cpp(SEXP handle, bool compress) {
  Mesh& mesh = resolve_handle(handle);
  ensure_editable(mesh);
  const std::vector<unsigned char> bytes = write_state(mesh, compress);
  cpp11::writable::raws state(static_cast<R_xlen_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(RAW(state), bytes.data(), bytes.size());
  cpp11::writable::list out({state, r_function_of(size_function_of(mesh))});
  out.names() = {"state", "size_fn"};
  return out;
}

SEXP vora_load_cpp(SEXP state, SEXP size_fn) {
  return load_into(R_NilValue, state, size_fn);
}

SEXP vora_keeper_cpp(SEXP handle) {
  resolve_handle(handle);
  return cpp11::safe[R_new_altrep](keeper_class, handle, R_NilValue);
}

SEXP vora_reader_cache_cpp(SEXP handle) {
  SEXP keeper = Rf_getAttrib(handle, cpp11::safe[Rf_install]("vora_keeper"));
  if (ALTREP(keeper) == 0 || !R_altrep_inherits(keeper, keeper_class)) return R_NilValue;
  if (R_altrep_data2(keeper) == R_NilValue) {
    cpp11::sexp env(cpp11::safe[R_NewEnv](R_EmptyEnv, FALSE, 29));
    R_set_altrep_data2(keeper, env);
  }
  return R_altrep_data2(keeper);
}

extern "C" {

SEXP _vorabel_vora_save_cpp(SEXP handle, SEXP compress) {
  BEGIN_CPP11
  return vora_save_cpp(handle, cpp11::as_cpp<bool>(compress));
  END_CPP11
}

SEXP _vorabel_vora_load_cpp(SEXP state, SEXP size_fn) {
  BEGIN_CPP11
  cpp11::raws bytes(state);
  return vora_load_cpp(bytes, size_fn);
  END_CPP11
}

SEXP _vorabel_vora_keeper_cpp(SEXP handle) {
  BEGIN_CPP11
  return vora_keeper_cpp(handle);
  END_CPP11
}

SEXP _vorabel_vora_reader_cache_cpp(SEXP handle) {
  BEGIN_CPP11
  return vora_reader_cache_cpp(handle);
  END_CPP11
}

}  // extern "C"
