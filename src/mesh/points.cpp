// Point insertion in Hilbert order with ids handed out in input order.
#include "mesh/points.h"

#include "mesh/guard.h"
#include "mesh/ids.h"
#include "mesh/mesh.h"
#include "mesh/missing.h"  // for NA_DOUBLE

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
// creating it. Vertices are touched in insertion order, which is also their
// order in memory.
struct PointBatch {
  explicit PointBatch(std::vector<PointEntry> sorted)
      : order(std::move(sorted)),
        handles(order.size()),
        creates(order.size(), 0),
        ids(order.size(), 0) {}
  std::vector<PointEntry> order;
  std::vector<Vertex_handle> handles;  // in insertion order, beside `order`
  std::vector<unsigned char> creates;  // by input position
  std::vector<std::int32_t> ids;       // by input position
  std::size_t inserted = 0;            // points of `order` inserted so far
};

// Inserts the batch's points in sorted order, tagging the vertices they create.
void insert_batch(Mesh& mesh, PointBatch& batch) {
  const std::vector<PointEntry>& order = batch.order;
  Face_handle hint;
  for (std::size_t k = 0; k < order.size(); ++k, batch.inserted = k) {
    const std::size_t pos = order[k].second;
    test_fault_point(mesh);
    Vertex_handle v = mesh.cdt.insert(order[k].first, hint);
    batch.handles[k] = v;
    hint = v->face();
    std::int32_t& id = v->info().id;
    if (id == 0) {
      id = -static_cast<std::int32_t>(pos) - 1;
      batch.creates[pos] = 1;
    } else if (id < 0 && pos < static_cast<std::size_t>(-id - 1)) {
      batch.creates[-id - 1] = 0;
      id = -static_cast<std::int32_t>(pos) - 1;
      batch.creates[pos] = 1;
    }
  }
}

// Gives ids, in input order, to the vertices that the first `count` points of
// the insertion order created, with their attribute rows; fills `ids`.
void number_batch(Mesh& mesh, PointBatch& batch, MatrixView pa, std::size_t count) {
  const std::size_t n = batch.order.size();
  const std::size_t k_attr = mesh.attr_names.size();
  const auto n0 = static_cast<std::int32_t>(mesh.vertex_by_id.size());
  std::int32_t next = n0;
  for (std::size_t i = 0; i < n; ++i) {
    if (batch.creates[i]) batch.ids[i] = ++next;
  }
  const auto total = static_cast<std::size_t>(next);
  make_room(mesh.vertex_by_id, total);
  make_room(mesh.origin_by_id, total);
  mesh.vertex_by_id.resize(total);
  mesh.origin_by_id.resize(total, ORIGIN_INPUT);
  for (auto& column : mesh.attr_values) {
    make_room(column, total);
    column.resize(total, NA_DOUBLE);
  }
  // One pass in insertion order: a vertex still tagged with its creating
  // position takes that position's id and attribute row the first time any of
  // its points comes by, so later points on it read the id it has by then.
  for (std::size_t k = 0; k < count; ++k) {
    const Vertex_handle v = batch.handles[k];
    std::int32_t& id = v->info().id;
    if (id < 0) {
      const auto creator = static_cast<std::size_t>(-id - 1);
      id = batch.ids[creator];
      mesh.vertex_by_id[id - 1] = v;
      for (std::size_t c = 0; c < k_attr; ++c) {
        mesh.attr_values[c][id - 1] = pa.data[creator + c * n];
      }
    }
    batch.ids[batch.order[k].second] = id;
  }
}

}  // namespace

std::vector<std::int32_t> add_points(Mesh& mesh, const double* x, std::size_t n,
                                     const double* y, std::size_t ny, MatrixView pa) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  validate_points(mesh, x, n, y, ny, pa);
  PointBatch batch(insertion_order(x, y, n));
  // Should the triangulation fail part-way, the points inserted so far are
  // numbered as if the batch had ended there.
  guard_edit(
      mesh, [&] { insert_batch(mesh, batch); },
      [&] { number_batch(mesh, batch, pa, batch.inserted); });
  number_batch(mesh, batch, pa, n);
  Snapshot none;
  assign_missing_ids(mesh, none, ORIGIN_CROSSING);
  return batch.ids;
}
