// Conforming Delaunay and Gabriel meshes by CGAL's conformer.
#include "refine/conform.h"

#include "mesh/guard.h"
#include "mesh/ids.h"
#include "mesh/mesh.h"

#include <CGAL/Triangulation_conformer_2.h>

std::int32_t conform(Mesh& mesh, bool gabriel) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  if (mesh.cdt.dimension() < 2) return 0;
  Snapshot snapshot;
  take_snapshot(mesh, snapshot);
  try {
    if (gabriel) {
      CGAL::make_conforming_Gabriel_2(mesh.cdt);
    } else {
      CGAL::make_conforming_Delaunay_2(mesh.cdt);
    }
  } catch (...) {
    // The vertices inserted so far are numbered as a completed call would
    // number them; a broken triangulation is rebuilt.
    settle_failure(mesh, snapshot, ORIGIN_STEINER);
  }
  return assign_missing_ids(mesh, snapshot, ORIGIN_STEINER);
}
