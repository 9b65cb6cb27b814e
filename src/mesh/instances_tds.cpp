// The one instantiation of the triangulation data structure, which
// mesh/types.h declares for every other unit.
#include "mesh/types.h"

template class CGAL::Triangulation_data_structure_2<Vb, Fb>;
