// The mesh as code outside the triangulation sees it: made, destroyed and
// passed on by reference, its fields never touched. Including it costs none
// of the triangulation's headers.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct Mesh;

// Destroys a mesh; the owner of a mesh made by make_mesh.
struct MeshDelete {
  void operator()(Mesh* mesh) const noexcept;
};
using MeshPtr = std::unique_ptr<Mesh, MeshDelete>;

// An empty mesh with the attribute names (UTF-8).
MeshPtr make_mesh(std::vector<std::string> names);

// The attribute names of a mesh.
const std::vector<std::string>& attribute_names(const Mesh& mesh);
