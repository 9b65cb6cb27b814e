// The code that instantiates CGAL's triangulation and mesher templates,
// compiled as one unit: every unit that includes them spends most of its
// compile time on the same instantiations, so one unit builds the library in
// a fraction of the time that one unit per source file takes. The sources stay
// one concern per file; a new one is added here, in its folder's group.
// Names in anonymous namespaces must therefore differ between these files.

#include "bindings/routines.cpp"
#include "bindings/progress.cpp"
#include "bindings/handle.cpp"
#include "bindings/r_call.cpp"
#include "bindings/size_function.cpp"
#include "bindings/persist.cpp"

#include "mesh/mesh.cpp"
#include "mesh/errors.cpp"
#include "mesh/editing.cpp"
#include "mesh/constraint_numbers.cpp"
#include "mesh/ids.cpp"
#include "mesh/interpolate.cpp"
#include "mesh/snapshot_update.cpp"
#include "mesh/points.cpp"
#include "mesh/segments.cpp"
#include "mesh/removal.cpp"
#include "mesh/fault_hook.cpp"
#include "mesh/guard.cpp"
#include "mesh/rebuild.cpp"
#include "mesh/crossings.cpp"
#include "mesh/nearest.cpp"
#include "mesh/domain.cpp"
#include "mesh/state_format.cpp"
#include "mesh/state.cpp"
#include "mesh/state_read.cpp"

#include "refine/sizing.cpp"
#include "refine/criteria.cpp"
#include "refine/face_test.cpp"
#include "refine/short_constraint.cpp"
#include "refine/edge_test.cpp"
#include "refine/diagnosis.cpp"
#include "refine/face_queue.cpp"
#include "refine/face_bounds.cpp"
#include "refine/mesher.cpp"
#include "refine/domain_setup.cpp"
#include "refine/driver.cpp"
#include "refine/interrupt.cpp"

#include "output/frame.cpp"
#include "output/tables.cpp"
#include "output/counts.cpp"
