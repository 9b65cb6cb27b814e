// Shortest-path depths over the faces, from the unbounded outside inwards, and
// the fills that mark regions of faces.
#include "mesh/domain.h"

#include "mesh/read_pace.h"
#include "mesh/shares.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t UNREACHED = 2147483647;
constexpr std::int32_t NO_REGION = -1;

// What a time stamp stands for in the face container.
enum SlotKind : std::uint8_t { SLOT_FREE = 0, SLOT_FINITE = 1, SLOT_INFINITE = 2 };

// A constrained edge between the regions of its two faces, seen from one side.
struct Border {
  std::int32_t from, to;  // time stamps of the faces, then their regions
  std::int32_t counted;   // cost of crossing it in the counted mode
  std::int32_t distinct;  // cost of crossing it in the distinct mode
  bool hull;              // carries a hull constraint: the outside stops here
};

// Union-find over time stamps, shared by threads: an entry is only ever
// replaced by a smaller stamp of its set, by compare-and-swap, so that
// parent[i] <= i always holds and the root of a set is its smallest stamp,
// whichever thread joined what first.
std::int32_t load(const std::int32_t* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }

bool replace(std::int32_t* p, std::int32_t expected, std::int32_t desired) {
  return __atomic_compare_exchange_n(p, &expected, desired, false, __ATOMIC_RELAXED,
                                     __ATOMIC_RELAXED);
}

std::int32_t find_root(std::int32_t* parent, std::int32_t i) {
  for (;;) {
    const std::int32_t up = load(parent + i);
    if (up == i) return i;
    const std::int32_t next = load(parent + up);
    if (next != up) replace(parent + i, up, next);  // halves the path
    i = up;
  }
}

void unite(std::int32_t* parent, std::int32_t a, std::int32_t b) {
  for (;;) {
    a = find_root(parent, a);
    b = find_root(parent, b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    // The larger root goes below the smaller, unless another thread moved it.
    if (replace(parent + b, b, a)) return;
  }
}

// The first face of the container at or after slot `slot` (the end past the
// last): where a share of the container's slots starts.
Triangulation::All_faces_iterator face_at_slot(const Triangulation& cdt,
                                               std::size_t slot) {
  auto& faces = cdt.tds().faces();
  for (; slot < faces.capacity(); ++slot) {
    if (faces.is_used(slot)) return faces.iterator_to(faces[slot]);
  }
  return cdt.all_faces_end();
}

// What one share of the faces found: its borders and infinite faces in the
// faces' order, how many faces it holds, and the largest stamp it met when
// one did not fit the tables.
struct ShareFound {
  std::vector<Border> borders;
  std::vector<std::int32_t> infinite_faces;
  std::size_t faces = 0;
  std::size_t outgrown = 0;
};

// The borders of each region, grouped by the region they leave: those of
// region r are at first[r] .. first[r + 1] - 1 of `by_region`.
struct RegionGraph {
  std::vector<std::int32_t> first;
  std::vector<Border> by_region;
};

RegionGraph group_borders(std::size_t regions, const std::vector<Border>& borders) {
  RegionGraph g;
  g.first.assign(regions + 1, 0);
  for (const Border& b : borders) ++g.first[b.from + 1];
  std::partial_sum(g.first.begin(), g.first.end(), g.first.begin());
  std::vector<std::int32_t> next(g.first.begin(), g.first.end() - 1);
  g.by_region.resize(borders.size());
  for (const Border& b : borders) g.by_region[next[b.from]++] = b;
  return g;
}

// Shortest paths with small integer costs, most of them 0, from the start
// regions (depth 0): regions wait in a bucket per tentative depth, and one
// whose depth has since become smaller is stale and skipped.
std::vector<std::int32_t> region_depths(const RegionGraph& g,
                                        const std::vector<std::int32_t>& starts,
                                        std::int32_t Border::*cost) {
  std::vector<std::int32_t> depth(g.first.size() - 1, UNREACHED);
  std::vector<std::vector<std::int32_t>> buckets(1);
  for (std::int32_t r : starts) {
    depth[r] = 0;
    buckets[0].push_back(r);
  }
  for (std::size_t d = 0; d < buckets.size(); ++d) {
    while (!buckets[d].empty()) {
      const std::int32_t r = buckets[d].back();
      buckets[d].pop_back();
      if (depth[r] != static_cast<std::int32_t>(d)) continue;
      for (std::int32_t k = g.first[r]; k < g.first[r + 1]; ++k) {
        const Border& b = g.by_region[k];
        const std::int32_t c = static_cast<std::int32_t>(d) + b.*cost;
        if (c >= depth[b.to]) continue;
        depth[b.to] = c;
        if (static_cast<std::size_t>(c) >= buckets.size()) buckets.resize(c + 1);
        buckets[c].push_back(b.to);
      }
    }
  }
  return depth;
}

// The regions that the outside reaches from the start regions without
// crossing an edge that carries a hull constraint.
std::vector<bool> outside_regions(const RegionGraph& g,
                                  const std::vector<std::int32_t>& starts) {
  std::vector<bool> reached(g.first.size() - 1, false);
  std::vector<std::int32_t> front(starts);
  for (std::int32_t r : starts) reached[r] = true;
  while (!front.empty()) {
    const std::int32_t r = front.back();
    front.pop_back();
    for (std::int32_t k = g.first[r]; k < g.first[r + 1]; ++k) {
      const Border& b = g.by_region[k];
      if (b.hull || reached[b.to]) continue;
      reached[b.to] = true;
      front.push_back(b.to);
    }
  }
  return reached;
}

// Grows a region of faces from the faces on `front`, which belong to it: the
// neighbour across edge i of a member f is offered to `join` when
// `crosses(f, i)` allows, and `join` makes it a member, returning false when
// it was one already. Which faces end in the region does not depend on the
// order in which they are reached.
template <class Crosses, class Join>
void flood_faces(std::vector<Face_handle>& front, Crosses crosses, Join join) {
  while (!front.empty()) {
    Face_handle f = front.back();
    front.pop_back();
    for (int i = 0; i < 3; ++i) {
      Face_handle n = f->neighbor(i);
      if (crosses(f, i) && join(n)) front.push_back(n);
    }
  }
}

}  // namespace

FaceDepths::FaceDepths(const Mesh& mesh, const ConstrainedEdges& edges, bool distinct) {
  const Triangulation& cdt = mesh.cdt;
  // Time stamps are handed out once per slot of the face container, so they
  // stay below its capacity; a larger one makes the tables grow and the
  // pass run again.
  std::vector<std::int32_t> parent;
  std::vector<std::uint8_t> kind;
  const Vertex_handle inf = cdt.infinite_vertex();
  const std::size_t capacity = cdt.tds().faces().capacity();
  std::size_t threads = read_threads(cdt.tds().number_of_faces());
  std::vector<ShareFound> found;
  // One pass over the faces in memory order joins the faces across
  // unconstrained edges and collects the constrained edges, each once, as
  // borders both ways; contiguous shares of the container's slots go to
  // threads of their own (nothing here calls R or changes the mesh).
  const auto share_pass = [&](std::size_t share, std::size_t from, std::size_t to) {
    ShareFound& mine = found[share];
    std::int32_t* up = parent.data();
    const std::size_t size = parent.size();
    const auto end = threads == 1 ? cdt.all_faces_end() : face_at_slot(cdt, to);
    const auto begin = threads == 1 ? cdt.all_faces_begin() : face_at_slot(cdt, from);
    // Two requests run ahead of the pass: the faces across the edges of the
    // face far ahead, and the union-find entries of those of the face
    // halfway there, whose stamps have arrived by then.
    auto far = begin, near = begin;
    for (std::size_t k = 0; k < 2 * FACES_AHEAD && far != end; ++k) {
      if (k == FACES_AHEAD) near = far;
      ++far;
    }
    for (auto f = begin; f != end; ++f) {
      if (far != end) {
        for (int i = 0; i < 3; ++i) __builtin_prefetch(&far->neighbor(i)->time_stamp_);
        ++far;
      }
      if (near != end) {
        for (int i = 0; i < 3; ++i) {
          const std::size_t t = near->neighbor(i)->time_stamp();
          if (t < size) __builtin_prefetch(up + t);
        }
        ++near;
      }
      ++mine.faces;
      const std::size_t s = f->time_stamp();
      if (s >= size) {
        mine.outgrown = std::max(mine.outgrown, s);
        continue;
      }
      const bool infinite = f->has_vertex(inf);
      kind[s] = infinite ? SLOT_INFINITE : SLOT_FINITE;
      if (infinite) mine.infinite_faces.push_back(static_cast<std::int32_t>(s));
      for (int i = 0; i < 3; ++i) {
        const std::size_t t = f->neighbor(i)->time_stamp();
        if (t >= size) {
          mine.outgrown = std::max(mine.outgrown, t);
          continue;
        }
        if (t <= s) continue;
        const auto a32 = static_cast<std::int32_t>(s), b32 = static_cast<std::int32_t>(t);
        if (!f->is_constrained(i)) {
          unite(up, a32, b32);
          continue;
        }
        Vertex_handle a = f->vertex(Triangulation::ccw(i)),
                      b = f->vertex(Triangulation::cw(i));
        const EdgeConstraints* e = edges.find(a, b);
        const std::int32_t inputs = e ? e->inputs : 0, once = inputs > 0 ? 1 : 0;
        const bool hull = e && e->hull != 0;
        mine.borders.push_back({a32, b32, inputs, once, hull});
        mine.borders.push_back({b32, a32, inputs, once, hull});
      }
    }
  };
  std::size_t size = capacity;
  for (;;) {
    parent.resize(size);
    std::iota(parent.begin(), parent.end(), 0);
    kind.assign(size, SLOT_FREE);
    found.assign(threads, ShareFound());
    run_in_shares(capacity, threads, share_pass);
    std::size_t faces = 0, outgrown = 0;
    for (const ShareFound& f : found) {
      faces += f.faces;
      outgrown = std::max(outgrown, f.outgrown);
    }
    // Shares that do not add up to the container (its slots laid out
    // otherwise than its blocks promise) are read again in one pass.
    if (faces != cdt.tds().number_of_faces()) {
      threads = 1;
    } else if (outgrown >= size) {
      size = outgrown + 1;
    } else {
      break;
    }
  }
  std::vector<Border> borders;
  std::vector<std::int32_t> infinite_faces;
  for (const ShareFound& f : found) {
    borders.insert(borders.end(), f.borders.begin(), f.borders.end());
    infinite_faces.insert(infinite_faces.end(), f.infinite_faces.begin(),
                          f.infinite_faces.end());
  }
  // Regions numbered in stamp order: since parent[i] <= i, the root of i has
  // its number when i is reached.
  std::int32_t regions = 0;
  for (std::size_t i = 0; i < parent.size(); ++i) {
    if (kind[i] == SLOT_FREE) {
      parent[i] = NO_REGION;
    } else {
      parent[i] =
          parent[i] == static_cast<std::int32_t>(i) ? regions++ : parent[parent[i]];
    }
  }
  for (Border& b : borders) {
    b.from = parent[b.from];
    b.to = parent[b.to];
  }
  const RegionGraph graph = group_borders(regions, borders);
  std::vector<std::int32_t> starts;
  {
    std::vector<bool> is_start(regions, false);
    for (std::int32_t s : infinite_faces) {
      const std::int32_t r = parent[s];
      if (!is_start[r]) starts.push_back(r);
      is_start[r] = true;
    }
  }
  std::vector<bool> outside;
  if (!mesh.hull_constraints.empty()) outside = outside_regions(graph, starts);
  auto by_stamp = [&](const std::vector<std::int32_t>& depth) {
    std::vector<std::int32_t> out(parent.size(), 0);
    for (std::size_t i = 0; i < parent.size(); ++i) {
      if (kind[i] == SLOT_FREE) continue;
      const std::int32_t r = parent[i];
      out[i] = kind[i] == SLOT_FINITE && !outside.empty() && outside[r] ? -1 : depth[r];
    }
    return out;
  };
  counted_ = by_stamp(region_depths(graph, starts, &Border::counted));
  if (distinct) distinct_ = by_stamp(region_depths(graph, starts, &Border::distinct));
  finite_.assign(kind.size(), false);
  for (std::size_t i = 0; i < kind.size(); ++i) finite_[i] = kind[i] == SLOT_FINITE;
  region_ = std::move(parent);
  region_count_ = regions;
}

std::size_t FaceDepths::count_selected(std::int32_t rule, bool any_segment) const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < counted_.size(); ++i) {
    if (finite_[i] && label_selected(counted_[i], rule, any_segment)) ++n;
  }
  return n;
}

ConstrainedEdges::ConstrainedEdges(const Mesh& mesh) {
  const Triangulation& cdt = mesh.cdt;
  edges_.reserve(cdt.number_of_subconstraints());
  for (auto sc = cdt.subconstraints_begin(); sc != cdt.subconstraints_end(); ++sc) {
    EdgeConstraints e;
    for (auto& context : *sc->second) {
      const Constraint_id c = context.id();
      if (mesh.hull_constraints.count(c)) {
        ++e.hull;
        continue;
      }
      ++e.inputs;
      auto it = mesh.segment_of_constraint.find(c);
      if (it != mesh.segment_of_constraint.end() && it->second < e.min_segment) {
        e.min_segment = it->second;
      }
    }
    overlap_ = overlap_ || e.inputs > 1;
    edges_.emplace_back(key(sc->first.first, sc->first.second), e);
  }
  std::sort(edges_.begin(), edges_.end(),
            [](const std::pair<Key, EdgeConstraints>& a,
               const std::pair<Key, EdgeConstraints>& b) { return a.first < b.first; });
}

int count_hull_constraints(const Mesh& mesh, Vertex_handle a, Vertex_handle b) {
  if (mesh.hull_constraints.empty()) return 0;
  if (!mesh.cdt.is_subconstraint(a, b)) return 0;
  int n = 0;
  for (auto ctx = mesh.cdt.contexts_begin(a, b); ctx != mesh.cdt.contexts_end(a, b);
       ++ctx) {
    if (mesh.hull_constraints.count(ctx->id())) ++n;
  }
  return n;
}

bool depths_all_zero(const Mesh& mesh) {
  return mesh.segment_of_constraint.empty() && mesh.hull_constraints.empty();
}

void compute_depths(Mesh& mesh, DepthMode mode) {
  Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() < 2) return;
  if (depths_all_zero(mesh)) {
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info() = 0;
    return;
  }
  const FaceDepths depths(mesh, ConstrainedEdges(mesh), mode == DEPTH_DISTINCT);
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) {
    f->info() = mode == DEPTH_DISTINCT ? depths.distinct(f) : depths.counted(f);
  }
}

void label_face_depths(Mesh& mesh) { compute_depths(mesh, DEPTH_COUNTED); }

bool face_selected(const Triangulation& cdt, Face_handle f, std::int32_t rule,
                   bool any_segment) {
  return !cdt.is_infinite(f) && label_selected(f->info(), rule, any_segment);
}

void propagate_mark(Face_handle f, bool mark) {
  f->set_in_domain(mark);
  std::vector<Face_handle> front{f};
  flood_faces(
      front, [](Face_handle g, int i) { return !g->is_constrained(i); },
      [mark](Face_handle n) {
        if (n->is_in_domain() == mark) return false;
        n->set_in_domain(mark);
        return true;
      });
}
