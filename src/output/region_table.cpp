// The regions between constraints as R vectors, for the readers' holes and
// polygon domains.
#include "output/region_table.h"

#include "mesh/domain.h"
#include "mesh/face_regions.h"
#include "output/frame.h"

#include <vector>

cpp11::sexp region_table(Mesh& mesh, const double* x, const double* y, std::size_t n) {
  std::vector<std::int32_t> face, seed(n, -1);
  const Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() == 2) {
    label_face_depths(mesh);
    const std::vector<std::int32_t> regions = face_regions(mesh);
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
      if (f->info() >= 0) face.push_back(regions[f->time_stamp()]);
    }
    for (std::size_t i = 0; i < n; ++i)
      seed[i] = region_of_point(mesh, regions, Point(x[i], y[i]));
  }
  return make_named_list(
      {{"face", integer_column(face)}, {"seed", integer_column(seed)}});
}
