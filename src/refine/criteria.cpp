// Storing the refinement criteria of a request in the mesh.
#include "refine/criteria.h"

#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;

}  // namespace

void store_criteria(Mesh& mesh, double min_angle, double max_area, double min_edge,
                    std::unique_ptr<SizeFunction> size_fn, std::vector<double> grid_x,
                    std::vector<double> grid_y, std::vector<double> grid_z,
                    std::int32_t domain_mode, const double* seed_x, const double* seed_y,
                    std::size_t n_seeds) {
  mesh.criteria_set = true;
  mesh.domain_mode = domain_mode;
  mesh.min_edge_length = min_edge;
  mesh.seeds.clear();
  for (std::size_t i = 0; i < n_seeds; ++i) mesh.seeds.emplace_back(seed_x[i], seed_y[i]);
  // The bound is a squared sine, so faces are compared without computing angles: 30 degrees gives
  // 0.5 * 0.5 = 0.25. With a bound of 0, the test aspect_bound > sine_sq holds for no face.
  if (min_angle > 0) {
    const double s = std::sin((min_angle * PI) / 180);
    mesh.criteria.aspect_bound = s * s;
  } else {
    mesh.criteria.aspect_bound = 0;
  }
  // Squared to compare with squared edge lengths; zero or a negative length turns the limit off.
  mesh.criteria.min_edge_sq = min_edge > 0 ? min_edge * min_edge : 0;
  // A new object is filled and then swapped in, so another holder of the previous pointer keeps
  // its sizing unchanged.
  auto sizing = std::make_shared<Sizing>();
  sizing->max_area = max_area;
  // An empty grid_z means no grid: grid_x and grid_y are then ignored.
  if (!grid_z.empty()) {
    sizing->grid_x = std::move(grid_x);
    sizing->grid_y = std::move(grid_y);
    sizing->grid_z = std::move(grid_z);
  }
  sizing->set_function(std::move(size_fn));
  mesh.criteria.sizing = std::move(sizing);
}
