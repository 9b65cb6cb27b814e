// Point insertion in Hilbert order with ids handed out in input order.
#include "mesh/points.h"

#include "mesh/ids.h"

#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Reserves room for `size` entries, keeping growth geometric across calls.
template <typename T>
void make_room(std::vector<T>& v, std::size_t size) {
  if (v.capacity() < size) v.reserve(std::max(size, 2 * v.capacity()));
}

}  // namespace

std::vector<std::int32_t> add_points(Mesh& mesh, const double* x, std::size_t n,
                                     const double* y, std::size_t ny, MatrixView pa) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  const std::size_t k = mesh.attr_names.size();
  if (k > 0 && (pa.nrow != static_cast<std::int64_t>(n) ||
                pa.ncol != static_cast<std::int64_t>(k))) {
    fail("PA must have one row per point and %d columns", static_cast<int>(k));
  }
  if (ny < n) fail("y must have one value per x");

  // Each point travels with its input position, so that the sort moves
  // contiguous records rather than chasing indices.
  using Entry = std::pair<Point, std::size_t>;
  std::vector<Entry> order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (double v : {x[i], y[i]}) {
      if (std::isnan(v)) fail("missing coordinates are not allowed");
      if (std::isinf(v)) fail("infinite coordinates are not allowed");
    }
    order.emplace_back(Point(x[i], y[i]), i);
  }

  // The same input always gives the same insertion order: the shuffle before
  // the Hilbert sort is driven by a generator in its default state.
  using Traits = CGAL::Spatial_sort_traits_adapter_2<K, CGAL::First_of_pair_property_map<Entry>>;
  CGAL::spatial_sort(order.begin(), order.end(), Traits());

  std::vector<Vertex_handle> handles(n);
  Face_handle hint;
  for (const Entry& e : order) {
    Vertex_handle v = mesh.cdt.insert(e.first, hint);
    handles[e.second] = v;
    hint = v->face();
  }

  const std::size_t grown = mesh.vertex_by_id.size() + n;
  make_room(mesh.vertex_by_id, grown);
  make_room(mesh.origin_by_id, grown);
  for (auto& column : mesh.attr_values) make_room(column, grown);
  std::vector<std::int32_t> ids(n);
  for (std::size_t i = 0; i < n; ++i) {
    Vertex_handle v = handles[i];
    if (v->info().id == 0) {
      const std::int32_t id = assign_id(mesh, v, ORIGIN_INPUT);
      for (std::size_t c = 0; c < k; ++c) {
        mesh.attr_values[c][id - 1] = pa.data[i + c * n];
      }
    }
    ids[i] = v->info().id;
  }
  Snapshot none;
  assign_missing_ids(mesh, none, ORIGIN_CROSSING);
  return ids;
}
