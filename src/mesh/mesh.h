// The mesh: a constrained Delaunay triangulation with ids, attributes and segments.
#pragma once

#include "mesh/constraint_numbers.h"  // for ConstraintNumbers, ConstraintMap, ConstraintSet
#include "mesh/editing.h"             // for ensure_editable, drop_mesher
#include "mesh/engine.h"              // for Engine
#include "mesh/errors.h"              // for MeshError, fail
#include "mesh/sizing.h"              // for Sizing
#include "mesh/types.h"               // for Triangulation, Vertex_handle, Constraint_id

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mesh;

// Origin codes of vertex ids.
enum Origin : std::int32_t { ORIGIN_INPUT = 0, ORIGIN_CROSSING = 1, ORIGIN_STEINER = 2 };

// The refinement criteria, copied into every refinement engine.
struct Criteria {
  double aspect_bound = 0.0;    // squared sine of the minimum angle; 0 = none
  double min_edge_sq = 0.0;     // squared minimum edge length; 0 = none
  const Mesh* owner = nullptr;  // the mesh whose triangulation the criteria inspect
  std::shared_ptr<Sizing> sizing = std::make_shared<Sizing>();
};

struct Mesh {
  Triangulation cdt;
  ConstraintNumbers constraint_numbers;
  std::vector<Vertex_handle> vertex_by_id;  // slot id-1; null once removed
  std::vector<std::int32_t> origin_by_id;
  std::vector<std::string> attr_names;           // UTF-8
  std::vector<std::vector<double>> attr_values;  // column c, row id-1
  std::vector<Constraint_id> segment_registry;   // slot s-1; empty once removed
  ConstraintMap<std::int32_t> segment_of_constraint{&constraint_numbers};
  ConstraintSet hull_constraints{&constraint_numbers};
  Criteria criteria;
  bool criteria_set = false;
  double min_edge_length = 0.0;
  std::int32_t domain_mode = 1;
  std::vector<Point> seeds;
  bool refined = false;
  std::int32_t n_bad = 0;
  std::int32_t n_short_edges = 0;
  std::int32_t n_sharp_corner = 0;
  std::int32_t n_circumcenter_outside = 0;
  std::int32_t n_inserted = 0;
  bool budget_hit = false;
  bool stalled = false;
  // Set while a refinement run works on the mesh and may call code outside
  // the core, which must not change the mesh under it.
  bool locked = false;
  std::size_t removed_ids = 0;  // slots of vertex_by_id emptied by removals
  std::unique_ptr<Engine> mesher;
  // Stamped anew by every call that may change the mesh (note_edit), from a
  // count shared by all meshes, so that what readers derive can be kept for
  // as long as the mesh stays the same.
  std::uint64_t edits = 0;
  // What the readers derived from the current state (their own type), or
  // null; dropped by note_edit.
  std::shared_ptr<void> reader_cache;

  explicit Mesh(std::vector<std::string> names);
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
};

// The live vertex of an id, or a null handle.
Vertex_handle vertex_of_id(const Mesh& mesh, std::int64_t id);
// Whether segment s names a live segment.
bool segment_is_live(const Mesh& mesh, std::int64_t s);
// Whether any input segment is live.
bool has_live_segment(const Mesh& mesh);
// First and last vertex of a constraint's vertex list.
Vertex_handle constraint_first(const Mesh& mesh, const Constraint_id& c);
Vertex_handle constraint_last(const Mesh& mesh, const Constraint_id& c);
