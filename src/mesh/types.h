// CGAL types of the mesh: kernel, vertex and face records, the triangulation.
#pragma once

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>  // for Epick
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cstdint>

// Vertex info: the vertex id, 0 until the vertex has been given one.
struct Vid {
  std::int32_t id = 0;
};

using K = CGAL::Epick;
using Point = K::Point_2;
using Vb0 = CGAL::Delaunay_mesh_vertex_base_2<K>;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<Vid, K, Vb0>;
using Fb0 = CGAL::Triangulation_face_base_with_info_2<int, K>;
using Fb1 = CGAL::Constrained_triangulation_face_base_2<K, Fb0>;
using Fb = CGAL::Delaunay_mesh_face_base_2<K, Fb1>;
using TDS = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT_base =
    CGAL::Constrained_Delaunay_triangulation_2<K, TDS, CGAL::Exact_predicates_tag>;
using CDT = CGAL::Constrained_triangulation_plus_2<CDT_base>;

using Vertex_handle = CDT::Vertex_handle;
using Face_handle = CDT::Face_handle;
using Edge = CDT::Edge;
using Constraint_id = CDT::Constraint_id;
