// What a call that fails part-way still owes the mesh before its failure leaves.
#pragma once

#include "mesh/fault_hook.h"   // for arm_test_fault
#include "mesh/interpolate.h"  // for Mesh, Snapshot

#include <cstdint>

// Finishes a failed call; only valid inside a catch block. Gives every vertex
// still without an id the next id with `origin` and values interpolated from
// the snapshot (when valid). After a failure that is neither a callback's
// nor one of the mesh's own refusals (a CGAL failure), checks the triangulation and,
// when it is broken, rebuilds it from the records and fails with "the mesh was
// rebuilt after a failed operation: " and the original message. Otherwise the
// original failure continues unchanged.
[[noreturn]] void settle_failure(Mesh& mesh, const Snapshot& snapshot,
                                 std::int32_t origin);

// Runs an edit's body. Should it fail, `number` first gives what the body
// already inserted its ids and values, as the edit itself would have; then
// settle_failure numbers any other vertex as a crossing.
// A mesh under refinement is refused before anything changes, and its run
// settles its own vertices: the body then runs unguarded.
template <typename Body, typename Number>
auto guard_edit(Mesh& mesh, Body&& body, Number&& number) -> decltype(body()) {
  if (mesh.locked) return body();
  arm_test_fault();
  try {
    return body();
  } catch (...) {
    try {
      number();
    } catch (...) {
      // The numbering failed too; the sweep below still gives every vertex an id.
    }
    Snapshot none;
    settle_failure(mesh, none, ORIGIN_CROSSING);
  }
}
