// Mesh construction and lookups by id.
#include "mesh/mesh.h"
#include "mesh/mesh_ref.h"

// Each attribute gets an empty column; number_batch later lengthens the columns together with
// vertex_by_id.
Mesh::Mesh(std::vector<std::string> names) : attr_names(std::move(names)) {
  edits = next_edit_stamp();
  // Sized from the member because `names` has already been moved from.
  attr_values.resize(attr_names.size());
}

// Defined here, where Mesh is complete; mesh_ref.h only declares it.
void MeshDelete::operator()(Mesh* mesh) const noexcept { delete mesh; }

MeshPtr make_mesh(std::vector<std::string> names) {
  return MeshPtr(new Mesh(std::move(names)));
}

const std::vector<std::string>& attribute_names(const Mesh& mesh) {
  return mesh.attr_names;
}

Vertex_handle vertex_of_id(const Mesh& mesh, std::int64_t id) {
  // With 5 slots, ids 1 to 5 pass, while 0 and 6 give the null handle, as a removed id does.
  if (id < 1 || id > static_cast<std::int64_t>(mesh.vertex_by_id.size())) {
    return Vertex_handle();
  }
  return mesh.vertex_by_id[id - 1];
}

bool segment_is_live(const Mesh& mesh, std::int64_t s) {
  return s >= 1 && s <= static_cast<std::int64_t>(mesh.segment_registry.size()) &&
         mesh.segment_registry[s - 1] != Constraint_id();
}

bool has_live_segment(const Mesh& mesh) {
  // Removal empties slots without shrinking the registry, so its size alone cannot answer.
  for (const Constraint_id& c : mesh.segment_registry) {
    if (c != Constraint_id()) return true;
  }
  return false;
}

// The ends of a constraint are the ends of its vertex list, never skipped.
Vertex_handle constraint_first(const Mesh&, const Constraint_id& c) {
  // The id must not be empty, so callers skip emptied registry slots first.
  return c.vl_ptr()->front().vertex();
}

Vertex_handle constraint_last(const Mesh&, const Constraint_id& c) {
  return c.vl_ptr()->back().vertex();
}
