// The R handle of a mesh: an external pointer owning the Mesh.
#pragma once

#include "cpp11/protect.hpp"   // for cpp11::safe, cpp11::stop (before CGAL)
#include "cpp11/r_vector.hpp"  // for cpp11::type_error
#include "mesh/mesh_ref.h"     // for Mesh, MeshPtr

// Wraps the mesh in a new handle, which owns it from then on.
SEXP make_handle(MeshPtr mesh);

// Makes a handle that R restored without its address (a null external
// pointer) own the mesh, as make_handle would.
void adopt_mesh(SEXP handle, MeshPtr mesh);

// The mesh behind a handle argument, or a failure with the handle messages.
Mesh& resolve_handle(SEXP handle);

// The handle's finalizer: destroys the mesh once and clears the address.
void release_mesh(SEXP handle);
