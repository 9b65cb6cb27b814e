// The one instantiation of the triangulation data structure and of the plain
// triangulation, which mesh/types.h declares for every other unit.
#include "mesh/types.h"

template class CGAL::Triangulation_data_structure_2<Vb, Fb>;
template class CGAL::Triangulation_2<K, TDS>;
