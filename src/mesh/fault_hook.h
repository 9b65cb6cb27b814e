// Test hook only: forces a CGAL failure at a chosen point of a routine.
#pragma once

#include "mesh/mesh.h"  // for Mesh

// Whether this build reads the test hooks' environment variables: only a
// build for tests, compiled with VORABEL_TEST_HOOKS defined (the Makefile's
// builds are); a release build reads no environment variable, and the hooks
// below are inert in it.
constexpr bool test_hooks_built() {
#ifdef VORABEL_TEST_HOOKS
  return true;
#else
  return false;
#endif
}

// TEST HOOK, not a setting: in a build for tests, reads the environment
// variable VORABEL_TEST_FAULT
// at the start of a routine that changes the mesh. "N" makes the Nth
// triangulation change of that routine fail before it starts, as a CGAL
// failure would; "N:break" first damages the triangulation (one face turned
// clockwise), as a failure in the middle of a change could; "N:unlink"
// first unsets a neighbour pointer, as a star of faces left half-built
// does; "N:long" fails
// with a message of 9026 characters, "N:unknown" throws something that is no
// std::exception. Unset, empty or
// not a positive number: no fault. The package's tests use it to reach the
// failure paths; nothing else reads it.
void arm_test_fault();

// Called before each change of the triangulation that CGAL may fail part-way.
void test_fault_point(Mesh& mesh);

// TEST HOOK, not a setting: in a build for tests, true when the environment
// variable VORABEL_TEST_FULL_PASS is set and not empty. Then every refinement run
// diagnoses the whole domain and copies the whole triangulation into its
// snapshot, as the first run of an engine does, instead of carrying them
// over from the run before; the package's tests compare the two ways.
bool test_full_pass();
