// The editing guard of a mesh.
#include "mesh/editing.h"

#include "mesh/mesh.h"

void ensure_editable(const Mesh& mesh) {
  if (mesh.locked) fail("the mesh is being refined and cannot be changed now");
}

void drop_mesher(Mesh& mesh) { mesh.mesher.reset(); }

void note_edit(Mesh& mesh) {
  ++mesh.edits;
  mesh.reader_cache.reset();
}

EditScope::EditScope(Mesh& mesh) : mesh_(mesh) { note_edit(mesh_); }

EditScope::~EditScope() { note_edit(mesh_); }
