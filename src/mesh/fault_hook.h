// Test hook only: forces a CGAL failure at a chosen point of a routine.
#pragma once

#include "mesh/mesh.h"  // for Mesh

// TEST HOOK, not a setting: reads the environment variable VORABEL_TEST_FAULT
// at the start of a routine that changes the mesh. "N" makes the Nth
// triangulation change of that routine fail before it starts, as a CGAL
// failure would; "N:break" first damages the triangulation (one face turned
// clockwise), as a failure in the middle of a change could; "N:long" fails
// with a message of 9026 characters, "N:unknown" throws something that is no
// std::exception. Unset, empty or
// not a positive number: no fault. The package's tests use it to reach the
// failure paths; nothing else reads it.
void arm_test_fault();

// Called before each change of the triangulation that CGAL may fail part-way.
void test_fault_point(Mesh& mesh);

// TEST HOOK, not a setting: true when the environment variable
// VORABEL_TEST_FULL_PASS is set and not empty. Then every refinement run
// diagnoses the whole domain and copies the whole triangulation into its
// snapshot, as the first run of an engine does, instead of carrying them
// over from the run before; the package's tests compare the two ways.
bool test_full_pass();
