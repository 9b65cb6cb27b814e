// The output sources that read the triangulation, compiled as one unit for
// the reason given in mesh/unit.cpp. A new source of this folder that
// includes mesh/mesh.h or mesh/types.h is added here; one that does not is
// listed in src/Makevars.in.
// Names in anonymous namespaces must differ between the files of one unit.

#include "output/tables.cpp"
#include "output/counts.cpp"
#include "output/region_table.cpp"
#include "output/rows.cpp"
#include "output/domain_index.cpp"
#include "output/locate.cpp"
#include "output/adjacency.cpp"
#include "output/quality.cpp"
#include "output/lacking.cpp"
#include "output/dual.cpp"

// The reader routines work on the domain index of these sources, with the
// triangulation's types, and compile with them rather than pay for CGAL's
// headers in a unit of their own.
#include "bindings/reader_routines.cpp"

// The explicit instantiations of the triangulation classes but the plain
// triangulation's (that one is in refine/unit.cpp): the instantiations share
// the units of the other folders, so that the three units take about as
// long to compile and no unit parses CGAL's headers only for them.
#include "mesh/instances_tds.cpp"
#include "mesh/instances_constrained.cpp"
