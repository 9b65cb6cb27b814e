// Segment insertion: registry, crossing vertices and their averaged attributes.
#include "mesh/segments.h"

#include "mesh/guard.h"
#include "mesh/ids.h"
#include "mesh/mesh.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

std::uint64_t pair_key(std::int32_t a, std::int32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
         static_cast<std::uint32_t>(b);
}

// The live segments by their two end vertices, built on first need: a repeat
// of a segment is only possible where both ends already carry constraints.
class SegmentsByEnds {
 public:
  explicit SegmentsByEnds(const Mesh& mesh) : mesh_(mesh) {}

  // The most recent live segment between a and b, or 0.
  std::int32_t find(Vertex_handle a, Vertex_handle b) {
    if (!built_) {
      if (!mesh_.cdt.are_there_incident_constraints(a) ||
          !mesh_.cdt.are_there_incident_constraints(b)) {
        return 0;
      }
      build();
    }
    auto it = by_ends_.find(pair_key(a->info().id, b->info().id));
    return it == by_ends_.end() ? 0 : it->second;
  }

  void add(Vertex_handle a, Vertex_handle b, std::int32_t s) {
    if (built_) by_ends_[pair_key(a->info().id, b->info().id)] = s;
  }

 private:
  void build() {
    built_ = true;
    for (std::size_t s = 1; s <= mesh_.segment_registry.size(); ++s) {
      const Constraint_id& c = mesh_.segment_registry[s - 1];
      if (c == Constraint_id()) continue;
      add(constraint_first(mesh_, c), constraint_last(mesh_, c),
          static_cast<std::int32_t>(s));
    }
  }

  const Mesh& mesh_;
  bool built_ = false;
  std::unordered_map<std::uint64_t, std::int32_t> by_ends_;
};

// Inserts the constraint of a new segment from a to b. A repeat of a live
// segment runs along that segment's current vertex list, so both share every
// constrained edge and no crossing is computed twice.
Constraint_id insert_segment_constraint(Mesh& mesh, SegmentsByEnds& index,
                                        Vertex_handle a, Vertex_handle b) {
  const std::int32_t prior = index.find(a, b);
  if (prior == 0) return insert_numbered_constraint(mesh, a, b);
  std::vector<Vertex_handle> path =
      constraint_vertices(mesh, mesh.segment_registry[prior - 1]);
  if (path.front() != a) std::reverse(path.begin(), path.end());
  return insert_numbered_polyline(mesh, path);
}

// Replaces the values of the crossing vertices made since id n0 by the mean of
// the linear interpolations along every segment through them.
void average_crossing_attributes(Mesh& mesh, std::int32_t n0) {
  const std::size_t k = mesh.attr_values.size();
  std::map<std::int32_t, std::vector<double>> sums;
  std::map<std::int32_t, int> counts;
  for (const Constraint_id& c : mesh.segment_registry) {
    if (c == Constraint_id()) continue;
    Vertex_handle a = constraint_first(mesh, c), b = constraint_last(mesh, c);
    const double dx = b->point().x() - a->point().x();
    const double dy = b->point().y() - a->point().y();
    const double q = dx * dx + dy * dy;
    if (q == 0.0) continue;
    const std::int32_t ia = a->info().id, ib = b->info().id;
    for (auto it = mesh.cdt.vertices_in_constraint_begin(c);
         it != mesh.cdt.vertices_in_constraint_end(c); ++it) {
      Vertex_handle v = *it;
      const std::int32_t id = v->info().id;
      if (id <= n0 || mesh.origin_by_id[id - 1] != ORIGIN_CROSSING) continue;
      const double t = ((v->point().y() - a->point().y()) * dy) / q +
                       ((v->point().x() - a->point().x()) * dx) / q;
      auto& sum = sums[id];
      sum.resize(k, 0.0);
      for (std::size_t col = 0; col < k; ++col) {
        const auto& column = mesh.attr_values[col];
        sum[col] += column[ia - 1] * (1 - t) + column[ib - 1] * t;
      }
      ++counts[id];
    }
  }
  for (const auto& entry : sums) {
    const double n = counts[entry.first];
    for (std::size_t col = 0; col < k; ++col) {
      mesh.attr_values[col][entry.first - 1] = entry.second[col] / n;
    }
  }
}

}  // namespace

std::vector<std::int32_t> add_segments(Mesh& mesh, const int* from, std::size_t n,
                                       const int* to, std::size_t nto) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  if (nto < n) fail("to must have one value per from");
  Snapshot snapshot;
  take_snapshot(mesh, snapshot);
  const auto n0 = static_cast<std::int32_t>(mesh.vertex_by_id.size());
  for (std::size_t i = 0; i < n; ++i) {
    for (int id : {from[i], to[i]}) {
      if (vertex_of_id(mesh, id) == Vertex_handle())
        fail("vertex id %d is not in the mesh", id);
    }
  }
  std::vector<std::int32_t> result(n);
  SegmentsByEnds index(mesh);
  auto number_crossings = [&] {
    const std::int32_t created = assign_missing_ids(mesh, snapshot, ORIGIN_CROSSING);
    if (!mesh.attr_values.empty() && created > 0) average_crossing_attributes(mesh, n0);
  };
  // Should the triangulation fail part-way, the crossings made so far are
  // numbered and averaged along the segments already registered.
  guard_edit(
      mesh,
      [&] {
        for (std::size_t i = 0; i < n; ++i) {
          Vertex_handle a = vertex_of_id(mesh, from[i]), b = vertex_of_id(mesh, to[i]);
          if (a == b) {
            result[i] = NO_SEGMENT;
            continue;
          }
          Constraint_id c = insert_segment_constraint(mesh, index, a, b);
          mesh.segment_registry.push_back(c);
          const auto s = static_cast<std::int32_t>(mesh.segment_registry.size());
          mesh.segment_of_constraint[c] = s;
          index.add(a, b, s);
          result[i] = s;
        }
      },
      number_crossings);
  number_crossings();
  return result;
}
