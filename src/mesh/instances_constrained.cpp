// The one instantiation of the constrained and the constrained Delaunay
// triangulation, which mesh/types.h declares for every other unit.
#include "mesh/types.h"

template class CGAL::Constrained_triangulation_2<K, TDS, CGAL::Exact_predicates_tag>;
template class CGAL::Constrained_Delaunay_triangulation_2<K, TDS,
                                                          CGAL::Exact_predicates_tag>;
