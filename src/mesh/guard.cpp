// Settling a failed call: ids for every vertex, and a sound triangulation.
#include "mesh/guard.h"

#include "mesh/ids.h"
#include "mesh/rebuild.h"

#include <exception>
#include <string>

void settle_failure(Mesh& mesh, const Snapshot& snapshot, std::int32_t origin) {
  const std::exception_ptr failure = std::current_exception();
  // A callback's failure leaves from code that refinement calls between CGAL's
  // changes, and the mesh's own refusals come before any change: neither can
  // leave the triangulation half-changed.
  bool from_cgal = false;
  std::string message;
  try {
    throw;
  } catch (const CallbackFailure&) {
  } catch (const MeshError&) {
  } catch (const std::exception& e) {
    from_cgal = true;
    message = e.what();
  } catch (...) {
    from_cgal = true;
    message = "C++ error (unknown cause)";
  }
  try {
    assign_missing_ids(mesh, snapshot, origin);
  } catch (...) {
    // Out of memory at worst; the failure below is the one to report.
  }
  if (from_cgal && !triangulation_is_sound(mesh)) {
    rebuild_mesh(mesh);
    throw MeshError("the mesh was rebuilt after a failed operation: " + message);
  }
  std::rethrow_exception(failure);
}
