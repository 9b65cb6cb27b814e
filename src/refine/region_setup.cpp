// Region bounds: from their points to the regions between constraints, to the faces.
#include "refine/region_setup.h"

#include "mesh/face_regions.h"
#include "mesh/stamp_table.h"
#include "refine/region_map.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

// Turns bounds given at single points into a map that can be asked at any point. The bound points
// are first matched to numbered regions and merged per region, then each finite face is added to a
// new map with its region's bounds. The old map is dropped at the start, so an early return leaves
// the sizing without one.
void build_region_map(Mesh& mesh) {
  Sizing& sizing = *mesh.criteria.sizing;
  sizing.region_map.reset();
  if (sizing.region_bounds.empty() || mesh.cdt.dimension() < 2) return;
  const double inf = std::numeric_limits<double>::infinity();
  const RegionMap::Bounds none{inf, inf};
  const std::vector<std::int32_t> regions = face_regions(mesh);
  std::vector<RegionMap::Bounds> by_region;
  for (const RegionBound& b : sizing.region_bounds) {
    const std::int32_t r = region_of_point(mesh, regions, Point(b.x, b.y));
    if (r <= 0) continue;
    RegionMap::Bounds& e = stamp_entry(by_region, static_cast<std::size_t>(r), none);
    // A bound that is zero, negative or NaN leaves the entry as it was.
    if (b.max_area > 0) e.max_area = std::min(e.max_area, b.max_area);
    if (b.max_edge_sq > 0) e.max_edge_sq = std::min(e.max_edge_sq, b.max_edge_sq);
  }
  auto map = std::make_shared<RegionMap>();
  for (auto f = mesh.cdt.finite_faces_begin(); f != mesh.cdt.finite_faces_end(); ++f) {
    const std::int32_t r = regions[f->time_stamp()];
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
      x[k] = f->vertex(k)->point().x();
      y[k] = f->vertex(k)->point().y();
    }
    const bool bounded = r > 0 && static_cast<std::size_t>(r) < by_region.size();
    // Unbounded faces go in too, so that a point in one finds its own triangle and not a bounded
    // neighbour in the same bucket.
    map->add(x, y, bounded ? by_region[static_cast<std::size_t>(r)] : none);
  }
  map->finish();
  sizing.region_map = std::move(map);
}
