// The refinement sources that instantiate the triangulation's and the
// mesher's templates, compiled as one unit for the reason given in
// mesh/unit.cpp. A new source of this folder that includes mesh/mesh.h or
// mesh/types.h is added here; one that does not is listed in src/Makevars.in.
// Names in anonymous namespaces must differ between the files of one unit.

#include "refine/criteria.cpp"
#include "refine/face_test.cpp"
#include "refine/short_constraint.cpp"
#include "refine/edge_test.cpp"
#include "refine/kept_edges.cpp"
#include "refine/diagnosis.cpp"
#include "refine/face_queue.cpp"
#include "refine/face_bounds.cpp"
#include "refine/face_zone.cpp"
#include "refine/mesher.cpp"
#include "refine/domain_setup.cpp"
#include "refine/region_setup.cpp"
#include "refine/conform.cpp"
#include "refine/smooth.cpp"
#include "refine/driver.cpp"
#include "refine/engine_state.cpp"
#include "refine/small_feature.cpp"

// One of the explicit instantiations of the triangulation classes, for the
// reason given in output/unit.cpp.
#include "mesh/instances_triangulation.cpp"
