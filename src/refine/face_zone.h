// The conflict zone of a bad face's refinement point, in storage kept between
// insertions.
#pragma once

#include "mesh/types.h"  // for Triangulation, Face_handle, Edge, Point

#include <utility>
#include <vector>

// What CGAL's face level collects for the circumcenter p of a bad face
// (Refine_faces_base::conflicts_zone_impl): where p lies, the faces in
// conflict with it and the edges around them, each edge given from the face
// outside. The zone's vectors keep their storage, so that collecting a zone
// allocates nothing once they have grown; CGAL's zone holds two lists.
struct FaceZone {
  Triangulation::Locate_type locate_type = Triangulation::OUTSIDE_AFFINE_HULL;
  Face_handle fh;  // the face p lies in, as located from the bad face
  int i = 0;       // with locate_type EDGE or VERTEX, the edge or vertex of fh
  std::vector<Face_handle> faces;
  std::vector<Edge> boundary_edges;
};

// Collects the zone of p, the refinement point of the bad face f, exactly as
// CGAL's face level does, face for face and edge for edge in the same order:
// p located from f, then the faces in conflict reached across unconstrained
// edges, depth first. CGAL locates p twice from f (in the zone and again in
// get_conflicts_and_boundary), with the same answer; this locates it once.
// `stack` is scratch storage.
void collect_face_zone(const Triangulation& tr, const Point& p, Face_handle f,
                       FaceZone& zone, std::vector<std::pair<Face_handle, int>>& stack);
