// How the readers pace their passes over the faces of a mesh.
#pragma once

#include <cstddef>

// How many faces ahead of a pass over faces in memory order the records
// they point to are requested: those reads are cache misses, and requested
// early they overlap instead of waiting for one another.
constexpr std::size_t FACES_AHEAD = 16;

// The threads of a pass over n faces: READ_THREADS (4) from 200,000 faces,
// else 1. The reads of faces and vertices scattered in memory and the
// measures are what takes the time, and such a pass changes nothing.
//
// TEST HOOK, not a setting: in a build for tests, the environment variable
// VORABEL_TEST_READ_THREADS set to a number from 1 to 64 gives that many
// threads for passes of any length, so that the package's tests compare the
// shared passes with single ones on small meshes; nothing else reads it.
std::size_t read_threads(std::size_t n);
