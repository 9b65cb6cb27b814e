// The editing guard: what every change of a mesh's input does first.
#pragma once

#include <cstdint>  // for std::uint64_t

struct Mesh;

// Refuses to change a mesh whose refinement run is under way.
void ensure_editable(const Mesh& mesh);
// Destroys the refinement engine, if any.
void drop_mesher(Mesh& mesh);
// Records that the mesh may have changed: advances its edit count and drops
// what readers derived from the old state.
// A stamp that no mesh of the process has had before.
std::uint64_t next_edit_stamp();

void note_edit(Mesh& mesh);

// A call that may change the mesh, noted when it starts and again when it
// ends, however it ends: a failure may have rebuilt the triangulation, and
// code that the call runs (a sizing function, a progress bar) may read the
// mesh while it changes.
class EditScope {
 public:
  explicit EditScope(Mesh& mesh);
  ~EditScope();
  EditScope(const EditScope&) = delete;
  EditScope& operator=(const EditScope&) = delete;

 private:
  Mesh& mesh_;
};
