// Making, resolving and finalizing mesh handles.
#include "bindings/handle.h"

#include <unordered_set>

namespace {

// Addresses of the meshes that live handles own: an external pointer made by
// other code is never taken for a mesh.
std::unordered_set<const Mesh*>& live_meshes() {
  static std::unordered_set<const Mesh*> live;
  return live;
}

}  // namespace

SEXP make_handle(MeshPtr mesh) {
  SEXP handle = cpp11::safe[R_MakeExternalPtr](mesh.get(), R_NilValue, R_NilValue);
  SEXP token = cpp11::preserved.insert(handle);
  try {
    cpp11::safe[R_RegisterCFinalizerEx](handle, release_mesh, TRUE);
  } catch (...) {
    // The failure destroys the mesh along with its MeshPtr parameter, so the handle must stop
    // pointing at it first.
    R_ClearExternalPtr(handle);
    cpp11::preserved.release(token);
    throw;
  }
  live_meshes().insert(mesh.release());
  cpp11::preserved.release(token);
  return handle;
}

void adopt_mesh(SEXP handle, MeshPtr mesh) {
  cpp11::sexp held(handle);
  // Registering comes before the address is set: if it fails, the handle is still null and the
  // MeshPtr still owns the mesh.
  cpp11::safe[R_RegisterCFinalizerEx](handle, release_mesh, TRUE);
  R_SetExternalPtrAddr(handle, mesh.get());
  live_meshes().insert(mesh.release());
}

Mesh& resolve_handle(SEXP handle) {
  if (TYPEOF(handle) != EXTPTRSXP) throw cpp11::type_error(EXTPTRSXP, TYPEOF(handle));
  cpp11::sexp held(handle);
  auto* mesh = static_cast<Mesh*>(R_ExternalPtrAddr(held));
  if (mesh == nullptr)
    cpp11::stop("vorabel handle is no longer valid (was it saved and reloaded?)");
  // Only the address is looked up, so a foreign pointer is rejected without being read as a Mesh.
  if (live_meshes().count(mesh) == 0)
    cpp11::stop("external pointer is not a vorabel mesh handle");
  return *mesh;
}

void release_mesh(SEXP handle) {
  if (TYPEOF(handle) != EXTPTRSXP) return;
  auto* mesh = static_cast<Mesh*>(R_ExternalPtrAddr(handle));
  if (mesh == nullptr) return;
  // Clearing first makes a second call stop at the null test above instead of destroying the mesh
  // twice.
  R_ClearExternalPtr(handle);
  live_meshes().erase(mesh);
  MeshDelete()(mesh);
}
