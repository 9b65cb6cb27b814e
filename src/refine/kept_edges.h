// Constrained edges that refinement must not split.
#pragma once

#include "mesh/mesh.h"  // for Mesh, Triangulation, Vertex_handle, Point

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>

// Which constrained edges a refinement keeps whole.
enum class KeepSegments : std::int32_t {
  NONE = 0,
  ALL = 1,       // every constrained edge
  BOUNDARY = 2,  // those between the domain and the rest of the plane
  LISTED = 3     // those of the listed input segments
};

// The kept constrained edges of an engine, by their ends. The ends of a kept
// edge stay while the engine lives: refinement never splits it.
class KeptEdges {
 public:
  explicit KeptEdges(bool all) : all_(all) {}
  void add(Vertex_handle a, Vertex_handle b) { edges_.insert(key(a, b)); }
  // Whether the constrained edge a-b is kept.
  bool contains(Vertex_handle a, Vertex_handle b) const {
    return all_ || edges_.count(key(a, b)) != 0;
  }

 private:
  using Key = std::pair<const void*, const void*>;
  struct Hash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.first) * 31 + std::hash<const void*>()(k.second);
    }
  };
  static Key key(Vertex_handle a, Vertex_handle b) {
    const void* p = &*a;
    const void* q = &*b;
    return std::less<const void*>()(p, q) ? Key(p, q) : Key(q, p);
  }
  bool all_;
  // Looked up only, never walked: nothing depends on the addresses' order.
  std::unordered_set<Key, Hash> edges_;
};

// Whether the running engine keeps the constrained edge a-b whole. The
// engine builds its edge test without arguments, so the kept edges reach it
// through here, like the minimum edge (edge_test.h); set for a run by
// KeptEdgesScope.
bool is_kept(Vertex_handle a, Vertex_handle b);

// Publishes the kept edges of the mesh's sizing record for the length of a
// run, and the outer run's again at its end.
class KeptEdgesScope {
 public:
  explicit KeptEdgesScope(const Mesh& mesh);
  ~KeptEdgesScope();
  KeptEdgesScope(const KeptEdgesScope&) = delete;
  KeptEdgesScope& operator=(const KeptEdgesScope&) = delete;

 private:
  const Mesh* outer_;
};

// Builds the kept edges that the mesh's sizing record asks for, when the
// engine is built: the domain marks must be current. None when it asks for
// none.
void build_kept_edges(Mesh& mesh);
