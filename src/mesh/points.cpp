// Point insertion in Hilbert order with ids handed out in input order.
#include "mesh/points.h"

#include "mesh/guard.h"
#include "mesh/ids.h"
#include "mesh/mesh.h"
#include "mesh/missing.h"  // for NA_DOUBLE

#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// A point with its input position, so that the sort moves contiguous records
// rather than chasing indices.
using PointEntry = std::pair<Point, std::size_t>;

// Refuses the batch, before anything changes, when the attribute matrix does
// not fit or a coordinate is missing or infinite (the first bad one counts).
void validate_points(const Mesh& mesh, const double* x, std::size_t n, const double* y,
                     std::size_t ny, MatrixView pa) {
  const std::size_t k_attr = mesh.attr_names.size();
  if (k_attr > 0 && (pa.nrow != static_cast<std::int64_t>(n) ||
                     pa.ncol != static_cast<std::int64_t>(k_attr))) {
    fail("PA must have one row per point and %d columns", static_cast<int>(k_attr));
  }
  if (ny < n) fail("y must have one value per x");
  if (n >= static_cast<std::size_t>(INT32_MAX)) fail("too many points for vertex ids");
  for (std::size_t i = 0; i < n; ++i) {
    for (double v : {x[i], y[i]}) {
      if (std::isnan(v)) fail("missing coordinates are not allowed");
      if (std::isinf(v)) fail("infinite coordinates are not allowed");
    }
  }
}

// The points in their insertion order. The same input always gives the same
// order: the shuffle before the Hilbert sort is driven by a generator in its
// default state.
std::vector<PointEntry> insertion_order(const double* x, const double* y, std::size_t n) {
  std::vector<PointEntry> order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) order.emplace_back(Point(x[i], y[i]), i);
  using Traits =
      CGAL::Spatial_sort_traits_adapter_2<K,
                                          CGAL::First_of_pair_property_map<PointEntry>>;
  CGAL::spatial_sort(order.begin(), order.end(), Traits());
  return order;
}

// A batch on its way in. Ids go in input order, and among points that fall on
// one vertex the first in input order gives it its id and attributes: a vertex
// without an id that this batch reaches is tagged with the smallest input
// position seen so far (as -(position + 1)), and only that position counts as
// creating it. The vertices a batch creates are found again by their tags;
// only the points that fall on a vertex already there keep their vertex.
struct PointBatch {
  PointBatch(const double* x, const double* y, std::size_t n)
      : order(insertion_order(x, y, n)), creates(n, 0), ids(n, 0) {}
  // The points in insertion order, given back once they are all inserted.
  std::vector<PointEntry> order;
  std::vector<unsigned char> creates;  // by input position
  std::vector<std::int32_t> ids;       // by input position
  // Points that fell on a vertex made before them (of this batch or older),
  // and a creating point that a smaller position replaced: position, vertex.
  std::vector<std::pair<std::size_t, Vertex_handle>> repeats;
  std::size_t tagged = 0;  // vertices carrying a tag
};

// Inserts the batch's points in sorted order, tagging the vertices they create.
void insert_batch(Mesh& mesh, PointBatch& batch) {
  const std::vector<PointEntry>& order = batch.order;
  Face_handle hint;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t pos = order[k].second;
    test_fault_point(mesh);
    Vertex_handle v = mesh.cdt.insert(order[k].first, hint);
    hint = v->face();
    std::int32_t& id = v->info().id;
    if (id == 0) {
      id = -static_cast<std::int32_t>(pos) - 1;
      batch.creates[pos] = 1;
      ++batch.tagged;
    } else if (id < 0 && pos < static_cast<std::size_t>(-id - 1)) {
      const auto replaced = static_cast<std::size_t>(-id - 1);
      batch.creates[replaced] = 0;
      batch.repeats.emplace_back(replaced, v);
      id = -static_cast<std::int32_t>(pos) - 1;
      batch.creates[pos] = 1;
    } else {
      batch.repeats.emplace_back(pos, v);
    }
  }
}

// Gives ids, in input order, to the vertices that the batch created so far,
// with their attribute rows; fills `ids` for the points inserted so far.
void number_batch(Mesh& mesh, PointBatch& batch, MatrixView pa) {
  const std::size_t n = batch.creates.size();
  const std::size_t k_attr = mesh.attr_names.size();
  const auto n0 = static_cast<std::int32_t>(mesh.vertex_by_id.size());
  std::int32_t next = n0;
  for (std::size_t i = 0; i < n; ++i) {
    if (batch.creates[i]) batch.ids[i] = ++next;
  }
  const auto total = static_cast<std::size_t>(next);
  reserve_ids(mesh, total);
  mesh.vertex_by_id.resize(total);
  mesh.origin_by_id.resize(total, ORIGIN_INPUT);
  for (auto& column : mesh.attr_values) column.resize(total, NA_DOUBLE);
  // The tagged vertices, from the end of the storage order, where new
  // vertices go unless they fill the places of removed ones: each takes its
  // creating position's id and attribute row.
  const auto first = mesh.cdt.finite_vertices_begin();
  for (auto v = mesh.cdt.finite_vertices_end(); batch.tagged > 0 && v != first;) {
    --v;
    std::int32_t& id = v->info().id;
    if (id >= 0) continue;
    const auto creator = static_cast<std::size_t>(-id - 1);
    id = batch.ids[creator];
    mesh.vertex_by_id[id - 1] = v;
    for (std::size_t c = 0; c < k_attr; ++c) {
      mesh.attr_values[c][id - 1] = pa.data[creator + c * n];
    }
    --batch.tagged;
  }
  for (const auto& [pos, v] : batch.repeats) batch.ids[pos] = v->info().id;
}

}  // namespace

std::vector<std::int32_t> add_points(Mesh& mesh, const double* x, std::size_t n,
                                     const double* y, std::size_t ny, MatrixView pa) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  validate_points(mesh, x, n, y, ny, pa);
  PointBatch batch(x, y, n);
  // Should the triangulation fail part-way, the points inserted so far are
  // numbered as if the batch had ended there.
  guard_edit(
      mesh, [&] { insert_batch(mesh, batch); }, [&] { number_batch(mesh, batch, pa); });
  // The sorted points go before the id records grow.
  std::vector<PointEntry>().swap(batch.order);
  number_batch(mesh, batch, pa);
  Snapshot none;
  assign_missing_ids(mesh, none, ORIGIN_CROSSING);
  return std::move(batch.ids);
}
