// Numbering the constraints the mesh makes, as it makes and removes them.
#include "mesh/constraint_numbers.h"

#include "mesh/fault_hook.h"
#include "mesh/mesh.h"

std::uint64_t ConstraintNumbers::of(const Constraint_id& c) const {
  auto it = number.find(c.vl_ptr());
  // Unnumbered ids (the empty id) sort last, together.
  return it == number.end() ? UINT64_MAX : it->second;
}

namespace {

Constraint_id numbered(Mesh& mesh, Constraint_id c) {
  mesh.constraint_numbers.number[c.vl_ptr()] = mesh.constraint_numbers.next++;
  return c;
}

}  // namespace

Constraint_id insert_numbered_constraint(Mesh& mesh, Vertex_handle a, Vertex_handle b) {
  test_fault_point(mesh);
  return numbered(mesh, mesh.cdt.insert_segment(a, b));
}

Constraint_id insert_numbered_polyline(Mesh& mesh, const std::vector<Vertex_handle>& vs) {
  test_fault_point(mesh);
  return numbered(mesh, mesh.cdt.insert_along(vs));
}

std::vector<Vertex_handle> constraint_vertices(const Mesh& mesh, const Constraint_id& c) {
  return std::vector<Vertex_handle>(mesh.cdt.vertices_in_constraint_begin(c),
                                    mesh.cdt.vertices_in_constraint_end(c));
}

void remove_numbered_constraint(Mesh& mesh, const Constraint_id& c) {
  const void* key = c.vl_ptr();
  test_fault_point(mesh);
  mesh.cdt.remove_constraint(c);
  // The vertex list is gone; its address may be reused by the next constraint.
  mesh.constraint_numbers.number.erase(key);
}
