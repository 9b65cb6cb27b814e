// The editing guard of a mesh.
#include "mesh/editing.h"

#include "mesh/mesh.h"

void ensure_editable(const Mesh& mesh) {
  if (mesh.locked) fail("the mesh is being refined and cannot be changed now");
}

void drop_mesher(Mesh& mesh) { mesh.mesher.reset(); }

std::uint64_t next_edit_stamp() {
  // One count for all meshes of the process: no two states of any two meshes
  // (a copy, a reloaded mesh, a new one) share a stamp.
  static std::uint64_t last = 0;
  return ++last;
}

void note_edit(Mesh& mesh) {
  mesh.edits = next_edit_stamp();
  mesh.reader_cache.reset();
}

EditScope::EditScope(Mesh& mesh) : mesh_(mesh) { note_edit(mesh_); }

EditScope::~EditScope() { note_edit(mesh_); }
