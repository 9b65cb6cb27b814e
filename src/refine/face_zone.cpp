// The conflict zone of a bad face's refinement point.
#include "refine/face_zone.h"

void collect_face_zone(const Triangulation& tr, const Point& p, Face_handle f,
                       FaceZone& zone, std::vector<std::pair<Face_handle, int>>& stack) {
  zone.faces.clear();
  zone.boundary_edges.clear();
  zone.fh = tr.locate(p, zone.locate_type, zone.i, f);
  if (zone.locate_type == Triangulation::OUTSIDE_AFFINE_HULL ||
      zone.locate_type == Triangulation::VERTEX)
    return;
  zone.faces.push_back(zone.fh);
  // CGAL's propagate_conflicts from the edges 0, 1, 2 of fh in turn: across
  // edge i of face g lies the neighbour n; a constrained edge or a neighbour
  // out of conflict ends the walk there with the edge seen from n, a neighbour
  // in conflict joins the zone and the walk goes on across its edges ccw and
  // then cw of the one it was entered by. The stack holds the edges still to
  // cross, the next on top.
  stack.clear();
  for (int i = 2; i >= 0; --i) stack.emplace_back(zone.fh, i);
  while (!stack.empty()) {
    const Face_handle g = stack.back().first;
    const int i = stack.back().second;
    stack.pop_back();
    const Face_handle n = g->neighbor(i);
    const int j = n->index(g);
    if (g->is_constrained(i) || !tr.test_conflict(p, n)) {
      zone.boundary_edges.emplace_back(n, j);
    } else {
      zone.faces.push_back(n);
      stack.emplace_back(n, Triangulation::cw(j));
      stack.emplace_back(n, Triangulation::ccw(j));
    }
  }
}
