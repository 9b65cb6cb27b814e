// Mesh construction, lookups and the numbered constraint registry.
#include "mesh/mesh.h"

#include "mesh/fault_hook.h"

#include <cstdarg>
#include <cstdio>

void fail(const char* fmt, ...) {
  char buf[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof(buf), fmt, args);
  va_end(args);
  throw MeshError(buf);
}

std::uint64_t ConstraintNumbers::of(const Constraint_id& c) const {
  auto it = number.find(c.vl_ptr());
  // Unnumbered ids (the empty id) sort last, together.
  return it == number.end() ? UINT64_MAX : it->second;
}

Mesh::Mesh(std::vector<std::string> names) : attr_names(std::move(names)) {
  attr_values.resize(attr_names.size());
}

void ensure_editable(const Mesh& mesh) {
  if (mesh.locked) fail("the mesh is being refined and cannot be changed now");
}

void drop_mesher(Mesh& mesh) { mesh.mesher.reset(); }

Vertex_handle vertex_of_id(const Mesh& mesh, std::int64_t id) {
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
  for (const Constraint_id& c : mesh.segment_registry) {
    if (c != Constraint_id()) return true;
  }
  return false;
}

// The ends of a constraint are the ends of its vertex list, never skipped.
Vertex_handle constraint_first(const Mesh&, const Constraint_id& c) {
  return c.vl_ptr()->front().vertex();
}

Vertex_handle constraint_last(const Mesh&, const Constraint_id& c) {
  return c.vl_ptr()->back().vertex();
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
