// Regions of faces between constraints and the domain that seed points leave.
#include "mesh/face_regions.h"

#include "mesh/domain.h"
#include "mesh/stamp_table.h"

namespace {

constexpr std::int32_t UNSEEN = -1;

}  // namespace

// Floods each unnumbered face's region across unconstrained edges; the result is indexed by time
// stamp, with -1 where no face was met.
std::vector<std::int32_t> face_regions(const Mesh& mesh) {
  const Triangulation& cdt = mesh.cdt;
  std::vector<std::int32_t> region(cdt.tds().faces().capacity(), UNSEEN);
  if (cdt.dimension() < 2) return region;
  std::vector<bool> outside;
  std::vector<Face_handle> front;
  std::int32_t next = 0;
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) {
    if (stamp_entry(region, f->time_stamp(), UNSEEN) != UNSEEN) continue;
    const std::int32_t r = next++;
    bool out = false;
    region[f->time_stamp()] = r;
    front.push_back(f);
    while (!front.empty()) {
      Face_handle g = front.back();
      front.pop_back();
      // One infinite or negatively labelled face puts its whole region outside.
      out = out || cdt.is_infinite(g) || g->info() < 0;
      for (int i = 0; i < 3; ++i) {
        if (g->is_constrained(i)) continue;
        std::int32_t& e = stamp_entry(region, g->neighbor(i)->time_stamp(), UNSEEN);
        if (e != UNSEEN) continue;
        // Numbered when pushed, not when popped, so a face enters the front once.
        e = r;
        front.push_back(g->neighbor(i));
      }
    }
    outside.push_back(out);
  }
  // The outside becomes 0, the other regions 1, 2, ... in their order.
  std::vector<std::int32_t> number(outside.size());
  std::int32_t k = 0;
  // For example, outside flags true, false, true, false give the numbers 0, 1, 0, 2.
  for (std::size_t r = 0; r < outside.size(); ++r) number[r] = outside[r] ? 0 : ++k;
  for (std::int32_t& e : region) {
    if (e != UNSEEN) e = number[e];
  }
  return region;
}

// A point in an infinite or negatively labelled face gives -1, not the 0 those faces carry in the
// table.
std::int32_t region_of_point(const Mesh& mesh, const std::vector<std::int32_t>& regions,
                             const Point& p) {
  const Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() < 2) return -1;
  Face_handle f = cdt.locate(p);
  if (f == Face_handle() || cdt.is_infinite(f) || f->info() < 0) return -1;
  return f->time_stamp() < regions.size() ? regions[f->time_stamp()] : -1;
}

void mark_seed_domain(Mesh& mesh, const std::vector<Point>& seeds) {
  Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() < 2) return;
  // Must come first: both the region numbering and the point lookup test the labels for negative
  // depths.
  label_face_depths(mesh);
  const std::vector<std::int32_t> regions = face_regions(mesh);
  std::vector<char> filled;
  for (const Point& s : seeds) {
    const std::int32_t r = region_of_point(mesh, regions, s);
    // Seeds outside are dropped; two in one region set the same flag.
    if (r > 0) stamp_entry(filled, static_cast<std::size_t>(r), char(0)) = 1;
  }
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) {
    const std::int32_t r = regions[f->time_stamp()];
    // The table of flags may end before r; a region past its end holds no seed.
    const bool seeded = static_cast<std::size_t>(r) < filled.size() && filled[r] != 0;
    f->set_in_domain(!cdt.is_infinite(f) && r > 0 && !seeded);
  }
}
