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
