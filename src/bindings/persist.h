// Meshes that R can serialize: the state routines and the keeper object that
// carries a mesh through R's serialization.
#pragma once

#include "cpp11/R.hpp"  // for SEXP

#include <R_ext/Rdynload.h>  // for DllInfo

// Registers the keeper's class with R; called once when the library loads.
void register_keeper_class(DllInfo* dll);

// The whole state of the mesh: a list of the saved bytes (`state`, a raw
// vector) and its R sizing function (`size_fn`, or NULL). Drops the mesh's
// refinement engine, as an edit does. A state read back in the same process
// (a copy) is faster left uncompressed (`compress` false).
SEXP vora_save_cpp(SEXP handle, bool compress);
// A new mesh built from a state that vora_save_cpp made.
SEXP vora_load_cpp(SEXP state, SEXP size_fn);
// The keeper of a handle: an object for an attribute of the handle, which R
// serializes as the mesh's state and which rebuilds the mesh behind the
// restored handle when R reads it back.
SEXP vora_keeper_cpp(SEXP handle);
// The environment in which readers keep what they derive from the mesh: held
// by the handle's keeper, which R does not write, so that it never travels
// with the mesh; NULL for a handle without a keeper.
SEXP vora_reader_cache_cpp(SEXP handle);

extern "C" {
SEXP _vorabel_vora_save_cpp(SEXP handle, SEXP compress);
SEXP _vorabel_vora_load_cpp(SEXP state, SEXP size_fn);
SEXP _vorabel_vora_keeper_cpp(SEXP handle);
SEXP _vorabel_vora_reader_cache_cpp(SEXP handle);
}
