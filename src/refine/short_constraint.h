// Whether a face's refinement point lies beyond a short constrained edge.
#pragma once

#include "mesh/mesh.h"  // for Triangulation, Face_handle, Point

// The circumcenter of a finite face, as CGAL constructs it; false when the
// face is so flat that the construction's determinant rounds to zero or the
// result is not finite: such a face has no usable refinement point.
bool usable_circumcenter(Face_handle f, Point& c);

// Whether the circumcenter of f lies beyond a constrained edge shorter than
// the minimum edge length, seen from f.
bool crosses_short_constraint(const Triangulation& cdt, Face_handle f,
                              double min_edge_sq);
