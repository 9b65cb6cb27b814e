// Building a mesh from its saved state: the containers slot by slot, with the
// same free lists and time stamps, then the constraint hierarchy and the ids.
#include "mesh/state.h"

#include "mesh/mesh.h"  // for Mesh

#include "mesh/state_format.h"
#include "mesh/storage_access.h"

#include <unordered_set>

namespace {

namespace ra = storage_access;

void expect_sound(bool ok) {
  if (!ok) state_damaged();
}

// A container rebuilt with every slot where it was: all slots are made in
// storage order, given their elements and stamps, and the free ones are then
// erased from the end of the saved free list to its head, so that the list
// comes out in the saved order.
template <typename Container>
class SlotStore {
 public:
  using pointer = typename Container::pointer;
  static constexpr bool stamped = ra::Stamped<typename Container::value_type>::value;

  // Reads the storage of a container whose used elements each take at least
  // `element_bytes` of the body, which bounds the slots to make.
  SlotStore(StateReader& r, Container& c, std::size_t element_bytes) : c_(c) {
    const auto n = r.get<std::uint64_t>();
    counter_ = r.get<std::uint64_t>();
    stamps_ = r.stamps();
    free_ = r.integers<std::uint32_t>(1);
    expect_sound(n < NO_SLOT && free_.size() <= n &&
                 (n - free_.size()) <= r.remaining() / element_bytes &&
                 stamps_.size() == (stamped ? n : 0));
    used_.assign(n, 1);
    for (std::uint32_t f : free_) {
      expect_sound(f < n && used_[f] == 1);
      used_[f] = 0;
    }
    if constexpr (stamped) {
      for (std::size_t i = 0; i < n; ++i) {
        expect_sound(stamps_[i] == UINT64_MAX ? used_[i] == 0 : stamps_[i] < counter_);
      }
    }
    c_.clear();
    slots_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) slots_.push_back(&*c_.emplace());
    for (std::size_t i = 0; i < n; ++i) {
      if (used_[i]) {
        in_use_.push_back(slots_[i]);
        used_slots_.push_back(static_cast<std::uint32_t>(i));
      }
    }
  }

  // The used slots in storage order, which is the order of their elements.
  const std::vector<pointer>& used() const { return in_use_; }
  // The slot numbers of the used slots, in the same order.
  const std::vector<std::uint32_t>& used_slots() const { return used_slots_; }
  std::size_t size() const { return slots_.size(); }
  // The element of a saved reference, or null for none.
  pointer at(std::uint32_t slot) const {
    if (slot == NO_SLOT) return nullptr;
    expect_sound(slot < slots_.size() && used_[slot]);
    return slots_[slot];
  }
  void finish() {
    if constexpr (stamped) {
      for (std::size_t i = 0; i < slots_.size(); ++i)
        slots_[i]->set_time_stamp(stamps_[i]);
    }
    for (auto f = free_.rbegin(); f != free_.rend(); ++f) {
      c_.erase(Container::s_iterator_to(*slots_[*f]));
    }
    ra::stamp_counter(c_) = counter_;
  }

 private:
  Container& c_;
  std::uint64_t counter_ = 0;
  std::vector<std::uint8_t> used_;
  std::vector<std::uint64_t> stamps_;
  std::vector<std::uint32_t> free_, used_slots_;
  std::vector<pointer> slots_, in_use_;
};

template <typename Handle, typename Store>
Handle handle_at(const Store& store, std::uint32_t slot) {
  auto* p = store.at(slot);
  return p == nullptr ? Handle() : Handle(p);
}

bool read_flag(StateReader& r) {
  const auto b = r.get<std::uint8_t>();
  expect_sound(b <= 1);
  return b != 0;
}

// The mesh's own fields before the triangulation: names, criteria, status.
void read_settings(StateReader& r, Mesh& mesh, bool& had_function) {
  Criteria& cr = mesh.criteria;
  cr.aspect_bound = r.get<double>();
  cr.min_edge_sq = r.get<double>();
  cr.sizing->max_area = r.get<double>();
  cr.sizing->grid_x = r.doubles();
  cr.sizing->grid_y = r.doubles();
  cr.sizing->grid_z = r.doubles();
  expect_sound(cr.sizing->grid_z.size() ==
               cr.sizing->grid_x.size() * cr.sizing->grid_y.size());
  had_function = read_flag(r);
  if (r.format() >= 2) {
    cr.sizing->max_edge_sq = r.get<double>();
    const auto regions = r.doubles();
    expect_sound(regions.size() % 4 == 0);
    for (std::size_t i = 0; i < regions.size(); i += 4) {
      cr.sizing->region_bounds.push_back(
          {regions[i], regions[i + 1], regions[i + 2], regions[i + 3]});
    }
  }
  if (r.format() >= 3) {
    cr.sizing->keep_segments = r.get<std::int32_t>();
    expect_sound(cr.sizing->keep_segments >= 0 && cr.sizing->keep_segments <= 3);
    cr.sizing->kept_segments = r.column<std::int32_t>();
  }
  mesh.criteria_set = read_flag(r);
  mesh.min_edge_length = r.get<double>();
  mesh.domain_mode = r.get<std::int32_t>();
  const auto seeds = r.doubles();
  expect_sound(seeds.size() % 2 == 0);
  for (std::size_t i = 0; i < seeds.size(); i += 2) {
    mesh.seeds.emplace_back(seeds[i], seeds[i + 1]);
  }
  mesh.refined = read_flag(r);
  for (std::int32_t* v : {&mesh.n_bad, &mesh.n_short_edges, &mesh.n_sharp_corner,
                          &mesh.n_circumcenter_outside, &mesh.n_inserted}) {
    *v = r.get<std::int32_t>();
  }
  mesh.budget_hit = read_flag(r);
  mesh.stalled = read_flag(r);
  mesh.removed_ids = r.get<std::uint64_t>();
}

// The neighbours of the faces of a two-dimensional triangulation, from the
// vertex slots of the faces (three per face): every edge has two faces that
// run it in opposite directions, so the face beyond edge i of f (from vertex
// ccw(i) to vertex cw(i)) is the one that runs from cw(i) to ccw(i). It is
// sought among the faces of an end of the edge other than the infinite
// vertex, which has many. Gives the position of each neighbour, three per face.
std::vector<std::uint32_t> join_neighbours(const std::vector<std::uint32_t>& corners,
                                           std::size_t vertex_slots,
                                           std::uint32_t infinite) {
  // The corners of every vertex side by side: face, next and previous vertex.
  struct Corner {
    std::uint32_t face, next, prev;
  };
  const std::size_t nf = corners.size() / 3;
  std::vector<std::uint32_t> first(vertex_slots + 1, 0);
  for (std::uint32_t v : corners) {
    expect_sound(v < vertex_slots);
    ++first[v + 1];
  }
  for (std::size_t v = 0; v < vertex_slots; ++v) first[v + 1] += first[v];
  std::vector<Corner> around(corners.size());
  {
    std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
    for (std::size_t k = 0; k < nf; ++k) {
      for (int c = 0; c < 3; ++c) {
        around[fill[corners[3 * k + c]]++] = {static_cast<std::uint32_t>(k),
                                              corners[3 * k + (c + 1) % 3],
                                              corners[3 * k + (c + 2) % 3]};
      }
    }
  }
  std::vector<std::uint32_t> next(corners.size(), NO_SLOT);
  for (std::size_t k = 0; k < nf; ++k) {
    for (int i = 0; i < 3; ++i) {
      if (next[3 * k + i] != NO_SLOT) continue;
      const std::uint32_t from = corners[3 * k + Triangulation::cw(i)];
      const std::uint32_t to = corners[3 * k + Triangulation::ccw(i)];
      const bool by_from = from != infinite;
      const std::uint32_t at = by_from ? from : to, other = by_from ? to : from;
      std::uint32_t found = NO_SLOT;
      for (std::uint32_t j = first[at]; j < first[at + 1]; ++j) {
        if ((by_from ? around[j].next : around[j].prev) == other) {
          expect_sound(found == NO_SLOT);
          found = around[j].face;
        }
      }
      expect_sound(found != NO_SLOT);
      next[3 * k + i] = found;
      // The edge seen from the other face leads back here.
      for (int c = 0; c < 3; ++c) {
        if (corners[3 * found + c] != from && corners[3 * found + c] != to) {
          expect_sound(next[3 * found + c] == NO_SLOT ||
                       next[3 * found + c] == static_cast<std::uint32_t>(k));
          next[3 * found + c] = static_cast<std::uint32_t>(k);
        }
      }
    }
  }
  return next;
}

class Rebuild {
 public:
  Rebuild(StateReader& r, Mesh& mesh) : r_(r), mesh_(mesh), t_(mesh.cdt) {}

  void triangulation();
  void constraints();
  void ids();

 private:
  Vertex_handle vertex(std::uint32_t slot) const {
    return handle_at<Vertex_handle>(*vs_, slot);
  }
  Constraint_id constraint(std::uint32_t k) const {
    if (k == NO_SLOT) return Constraint_id();
    expect_sound(k < lists_.size());
    return Constraint_id(lists_[k]);
  }

  StateReader& r_;
  Mesh& mesh_;
  Triangulation& t_;
  std::unique_ptr<SlotStore<ra::Vertices>> vs_;
  std::vector<ra::Vertex_list*> lists_;
};

void Rebuild::triangulation() {
  const auto dimension = r_.get<std::int32_t>();
  expect_sound(dimension >= -1 && dimension <= 2);
  const auto infinite = r_.get<std::uint32_t>();

  // A vertex takes at least its point, id and face; a face its vertices,
  // flags and label (fewer bytes from format 3 on, where they are packed).
  const bool packed = r_.format() >= 3;
  vs_ = std::make_unique<SlotStore<ra::Vertices>>(r_, t_.tds().vertices(),
                                                  packed ? 18 : 24);
  const std::size_t nv = vs_->used().size();
  const auto vxy = r_.doubles();
  const auto vsize = r_.maybe_constant(nv);
  const auto vid = r_.integers<std::int32_t>(1);
  // The face of a vertex: its slot before format 3, its rank among the
  // vertex's faces in storage order from then on (1 for the first, 0 for none).
  const auto vface = r_.integers<std::uint32_t>(0);
  expect_sound(vxy.size() == 2 * nv && vsize.size() == nv && vid.size() == nv &&
               vface.size() == nv);

  SlotStore<ra::Faces> fs(r_, t_.tds().faces(), packed ? 5 : 17);
  const auto fvert = r_.integers<std::uint32_t>(3);
  const bool with_neighbours = read_flag(r_);
  expect_sound(with_neighbours == (dimension < 2));
  std::vector<std::uint32_t> fnext;
  if (with_neighbours) fnext = r_.integers<std::uint32_t>(3);
  const auto fflags = r_.column<std::uint8_t>();
  const auto flabel = r_.integers<std::int32_t>(1);
  const std::size_t nf = fs.used().size();
  expect_sound(fvert.size() == 3 * nf && fnext.size() == (with_neighbours ? 3 * nf : 0) &&
               fflags.size() == nf && flabel.size() == nf);

  for (std::size_t k = 0; k < nv; ++k) {
    auto* v = vs_->used()[k];
    v->set_point(Point(vxy[2 * k], vxy[2 * k + 1]));
    v->set_sizing_info(vsize[k]);
    v->info().id = vid[k];
    if (!packed) v->set_face(handle_at<Face_handle>(fs, vface[k]));
  }
  for (std::size_t k = 0; k < nf; ++k) {
    auto* f = fs.used()[k];
    expect_sound(fflags[k] < 16);
    for (int i = 0; i < 3; ++i) {
      f->set_vertex(i, vertex(fvert[3 * k + i]));
      if (with_neighbours)
        f->set_neighbor(i, handle_at<Face_handle>(fs, fnext[3 * k + i]));
      f->set_constraint(i, (fflags[k] >> i) & 1);
    }
    f->set_in_domain((fflags[k] & 8) != 0);
    f->info() = flabel[k];
  }
  if (packed) {
    std::vector<std::uint32_t> rank(vs_->size(), 0), seen(vs_->size(), 0);
    for (std::size_t k = 0; k < nv; ++k) rank[vs_->used_slots()[k]] = vface[k];
    for (std::size_t k = 0; k < nf; ++k) {
      for (int i = 0; i < 3; ++i) {
        const std::uint32_t v = fvert[3 * k + i];
        if (v >= vs_->size()) continue;  // refused with the face's vertices below
        if (++seen[v] == rank[v]) vs_->at(v)->set_face(Face_handle(fs.used()[k]));
      }
    }
    for (std::size_t k = 0; k < nv; ++k) {
      expect_sound(vface[k] <= seen[vs_->used_slots()[k]]);
    }
  }
  if (!with_neighbours) {
    const auto next = join_neighbours(fvert, vs_->size(), infinite);
    for (std::size_t k = 0; k < nf; ++k) {
      for (int i = 0; i < 3; ++i)
        fs.used()[k]->set_neighbor(i, Face_handle(fs.used()[next[3 * k + i]]));
    }
  }
  for (std::size_t k = 0; k < nv; ++k) {
    auto* v = vs_->used()[k];
    expect_sound(v->face() == Face_handle() || v->face()->has_vertex(Vertex_handle(v)));
  }
  vs_->finish();
  fs.finish();
  t_.tds().set_dimension(dimension);
  ra::infinite_vertex(t_) = vertex(infinite);
  expect_sound(t_.infinite_vertex() != Vertex_handle());
}

void Rebuild::constraints() {
  using Node = ra::Vertex_list::value_type;
  ra::Hierarchy& h = ra::hierarchy(t_);
  const std::size_t n = r_.count(16);
  mesh_.constraint_numbers.next = r_.get<std::uint64_t>();
  std::vector<std::vector<ra::Vertex_it>> places;
  for (std::size_t k = 0; k < n; ++k) {
    const auto number = r_.get<std::uint64_t>();
    const auto nodes = r_.integers<std::uint32_t>(1);
    const auto flags = r_.column<std::uint8_t>();
    expect_sound(nodes.size() == flags.size() && nodes.size() >= 2);
    std::vector<Vertex_handle> vh;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      expect_sound(flags[i] < 4 && nodes[i] != NO_SLOT);
      vh.push_back(vertex(nodes[i]));
    }
    // Owned by the hierarchy from here on, which frees it with the mesh.
    auto* vl = new ra::Vertex_list;
    ra::constraint_set(h).insert(Constraint_id(vl));
    lists_.push_back(vl);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      vl->push_back(Node(vh[i], (flags[i] & 1) != 0));
    }
    std::size_t i = 0;
    for (auto it = vl->all_begin(); it != vl->all_end(); ++i) {
      auto here = it++;
      if (flags[i] & 2) vl->skip(here);
    }
    places.emplace_back();
    for (auto it = vl->skip_begin(); it != vl->skip_end(); ++it) {
      places.back().emplace_back(it);
    }
    if (number != UINT64_MAX) {
      expect_sound(number < mesh_.constraint_numbers.next);
      mesh_.constraint_numbers.number[vl] = number;
    }
  }
  const auto edges = r_.integers<std::uint32_t>(3);
  const auto contexts = r_.integers<std::uint32_t>(2);
  expect_sound(edges.size() % 3 == 0);
  std::size_t c = 0;
  auto& map = ra::sc_map(h);
  for (std::size_t e = 0; e < edges.size(); e += 3) {
    const Vertex_handle a = vertex(edges[e]), b = vertex(edges[e + 1]);
    expect_sound(a != Vertex_handle() && b != Vertex_handle() && a != b);
    auto* list = new ra::Hierarchy::Context_list;
    if (!map.emplace(ra::Hierarchy::Edge(a, b), list).second) {
      delete list;
      state_damaged();
    }
    expect_sound(edges[e + 2] <= (contexts.size() - c) / 2);
    for (std::uint32_t j = 0; j < edges[e + 2]; ++j, c += 2) {
      const std::uint32_t k = contexts[c], at = contexts[c + 1];
      expect_sound(k < lists_.size() && (at == NO_SLOT || at < places[k].size()));
      ra::Context ctx;
      ra::enclosing(ctx) = lists_[k];
      ra::position(ctx) =
          at == NO_SLOT ? ra::Vertex_it(lists_[k]->skip_end()) : places[k][at];
      list->push_back(ctx);
    }
  }
  expect_sound(c == contexts.size());
}

void Rebuild::ids() {
  for (std::uint32_t k : r_.integers<std::uint32_t>(1)) {
    mesh_.segment_registry.push_back(constraint(k));
    if (k != NO_SLOT) {
      expect_sound(mesh_.segment_of_constraint.find(constraint(k)) ==
                   mesh_.segment_of_constraint.end());
      mesh_.segment_of_constraint[constraint(k)] =
          static_cast<std::int32_t>(mesh_.segment_registry.size());
    }
  }
  for (std::uint32_t k : r_.integers<std::uint32_t>(1)) {
    expect_sound(k != NO_SLOT);
    mesh_.hull_constraints.insert(constraint(k));
  }
  for (std::uint32_t slot : r_.integers<std::uint32_t>(1)) {
    const Vertex_handle v = vertex(slot);
    mesh_.vertex_by_id.push_back(v);
    expect_sound(v == Vertex_handle() ||
                 (v != t_.infinite_vertex() &&
                  v->info().id == static_cast<std::int64_t>(mesh_.vertex_by_id.size())));
  }
  mesh_.origin_by_id = r_.integers<std::int32_t>(1);
  expect_sound(mesh_.origin_by_id.size() == mesh_.vertex_by_id.size());
  for (auto& col : mesh_.attr_values) {
    col = r_.doubles();
    expect_sound(col.size() == mesh_.vertex_by_id.size());
  }
}

}  // namespace

MeshPtr read_state(const unsigned char* data, std::size_t n, bool& had_function) {
  StateReader r(data, n);
  std::vector<std::string> names(r.count(8));
  for (std::string& s : names) s = r.text();
  MeshPtr mesh = make_mesh(std::move(names));
  read_settings(r, *mesh, had_function);
  Rebuild rebuild(r, *mesh);
  rebuild.triangulation();
  rebuild.constraints();
  rebuild.ids();
  r.done();
  return mesh;
}

void restore_size_function(Mesh& mesh, std::unique_ptr<SizeFunction> fn) {
  mesh.criteria.sizing->set_function(std::move(fn));
}
