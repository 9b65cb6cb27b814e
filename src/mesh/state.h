// The whole state of a mesh as bytes, and a mesh built again from them.
#pragma once

#include "mesh/mesh_ref.h"  // for Mesh, MeshPtr

class SizeFunction;

#include <cstddef>
#include <memory>
#include <vector>

// The mesh as bytes: ids, origins, attributes, segments, criteria and status,
// and the triangulation with its storage, so that a mesh built from them
// continues exactly as this one would. The refinement engine is not saved: it
// is dropped here, as an edit drops it, and the next run builds it again on
// both meshes. An R sizing function is not part of the bytes; whether there
// is one is. Bytes that are read again in the same process (a copy) need not
// be compressed: `compress = false` stores the body as it is.
std::vector<unsigned char> write_state(Mesh& mesh, bool compress = true);

// A new mesh from the bytes of write_state; fails with the user's message when
// they are not such bytes, come from a newer format, are truncated or damaged.
// The mesh comes without a sizing function: `had_function` says whether the
// saved mesh had one, which the caller gives back.
MeshPtr read_state(const unsigned char* data, std::size_t n, bool& had_function);

// The sizing function a mesh was last refined with, or null.
const SizeFunction* size_function_of(const Mesh& mesh);

// Gives a mesh read by read_state the sizing function it was saved with.
void restore_size_function(Mesh& mesh, std::unique_ptr<SizeFunction> fn);
