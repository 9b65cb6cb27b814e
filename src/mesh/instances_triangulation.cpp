// The one instantiation of the plain triangulation, which mesh/types.h
// declares for every other unit.
#include "mesh/types.h"

template class CGAL::Triangulation_2<K, TDS>;
