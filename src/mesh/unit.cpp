// The mesh sources that instantiate the triangulation's templates, compiled
// as one unit: each unit that includes the triangulation spends most of its
// compile time on CGAL's headers and on the same instantiations, so these
// sources share one. A new source of this folder that includes mesh/mesh.h or
// mesh/types.h is added here; one that does not is listed in src/Makevars.in.
// Names in anonymous namespaces must differ between the files of one unit.

#include "mesh/mesh.cpp"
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
#include "mesh/face_regions.cpp"
#include "mesh/state.cpp"
#include "mesh/state_read.cpp"
