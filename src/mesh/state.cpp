// Writing a mesh's whole state, its triangulation's storage included, and
// building the same mesh from it.
#include "mesh/state.h"

#include "mesh/mesh.h"  // for Mesh

#include "mesh/state_format.h"
#include "mesh/storage_access.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace {

namespace sa = storage_access;

// The slots of a container in storage order (the order of iteration), with
// the free ones; every block has a boundary element at either end.
template <typename Container>
class Slots {
  using pointer = typename Container::pointer;
  struct Block {
    pointer first;
    std::size_t size, offset;
  };

 public:
  explicit Slots(Container& c) {
    for (const auto& b : sa::blocks(c)) {
      blocks_.push_back({b.first + 1, b.second - 2, size_});
      size_ += b.second - 2;
    }
    if (size_ >= NO_SLOT) throw MeshError("the mesh is too large to be saved");
    by_address_ = blocks_;
    std::sort(by_address_.begin(), by_address_.end(), [](const Block& a, const Block& b) {
      return std::less<pointer>()(a.first, b.first);
    });
    for (const Block& b : by_address_)
      starts_.push_back(reinterpret_cast<std::uintptr_t>(b.first));
  }
  std::size_t size() const { return size_; }
  template <typename F>
  void each(F&& f) const {
    for (const Block& b : blocks_) {
      for (std::size_t i = 0; i < b.size; ++i) f(b.offset + i, b.first + i);
    }
  }
  // The used slots with their numbers, in storage order.
  template <typename F>
  void each_used(const Container& c, F&& f) const {
    each([&](std::size_t i, pointer p) {
      if (c.is_used(Container::s_iterator_to(*p))) f(static_cast<std::uint32_t>(i), p);
    });
  }
  // The slot of an element: the last block that starts at or before it, found
  // without branches (a save looks up every corner of every face).
  std::uint32_t of(const typename Container::value_type* p) const {
    const auto key = reinterpret_cast<std::uintptr_t>(p);
    std::size_t at = 0, n = starts_.size();
    while (n > 1) {
      const std::size_t half = n / 2;
      at = starts_[at + half] <= key ? at + half : at;
      n -= half;
    }
    const Block& b = by_address_[at];
    return static_cast<std::uint32_t>(b.offset + static_cast<std::size_t>(p - b.first));
  }
  template <typename Handle>
  std::uint32_t of_handle(Handle h) const {
    return h == Handle() ? NO_SLOT : of(&*h);
  }

 private:
  std::vector<Block> blocks_, by_address_;
  std::vector<std::uintptr_t> starts_;
  std::size_t size_ = 0;
};

// What every container's storage needs besides its elements: the number of
// slots, the time stamp of every slot (kept by a slot for good once it was
// used; the engine and the readers order faces by them), the next stamp and
// the free list.
template <typename Container>
void write_storage(StateWriter& w, Container& c, const Slots<Container>& slots) {
  const std::size_t n = slots.size();
  constexpr bool stamped = sa::Stamped<typename Container::value_type>::value;
  std::vector<std::uint64_t> stamps(stamped ? n : 0);
  if constexpr (stamped) {
    slots.each([&](std::size_t i, typename Container::pointer p) {
      stamps[i] = p->time_stamp();
    });
  }
  w.put<std::uint64_t>(n);
  w.put<std::uint64_t>(sa::stamp_counter(c).load());
  w.packed(stamps, 1);
  std::vector<std::uint32_t> free;
  for (auto p = sa::free_list(c); p != nullptr; p = sa::next_free<Container>(p)) {
    free.push_back(slots.of(p));
  }
  w.packed(free, 1);
}

std::vector<const void*> ordered_constraints(Mesh& mesh) {
  std::vector<const void*> order;
  for (const Constraint_id& c : sa::constraint_set(sa::hierarchy(mesh.cdt))) {
    order.push_back(c.vl_ptr());
  }
  // By creation number; a constraint without one (none is expected) last.
  std::stable_sort(order.begin(), order.end(), [&](const void* a, const void* b) {
    const auto na = mesh.constraint_numbers.number.find(a);
    const auto nb = mesh.constraint_numbers.number.find(b);
    const auto end = mesh.constraint_numbers.number.end();
    return (na == end ? UINT64_MAX : na->second) < (nb == end ? UINT64_MAX : nb->second);
  });
  return order;
}

}  // namespace

std::vector<unsigned char> write_state(Mesh& mesh, bool compress) {
  drop_mesher(mesh);
  StateWriter w;
  w.put<std::uint64_t>(mesh.attr_names.size());
  for (const std::string& s : mesh.attr_names) w.text(s);
  const Criteria& cr = mesh.criteria;
  w.put(cr.aspect_bound);
  w.put(cr.min_edge_sq);
  w.put(cr.sizing->max_area);
  w.doubles(cr.sizing->grid_x);
  w.doubles(cr.sizing->grid_y);
  w.doubles(cr.sizing->grid_z);
  w.put<std::uint8_t>(cr.sizing->has_fn);
  // The edge bound and the region bounds; the engine's map of the regions is
  // built from them and the faces when the next run builds the engine.
  w.put(cr.sizing->max_edge_sq);
  std::vector<double> regions;
  for (const RegionBound& b : cr.sizing->region_bounds) {
    regions.insert(regions.end(), {b.x, b.y, b.max_area, b.max_edge_sq});
  }
  w.doubles(regions);
  // Which constrained edges refinement keeps whole.
  w.put(cr.sizing->keep_segments);
  w.column(cr.sizing->kept_segments);
  w.put<std::uint8_t>(mesh.criteria_set);
  w.put(mesh.min_edge_length);
  w.put(mesh.domain_mode);
  std::vector<double> seeds;
  for (const Point& p : mesh.seeds) {
    seeds.push_back(p.x());
    seeds.push_back(p.y());
  }
  w.doubles(seeds);
  w.put<std::uint8_t>(mesh.refined);
  for (std::int32_t v : {mesh.n_bad, mesh.n_short_edges, mesh.n_sharp_corner,
                         mesh.n_circumcenter_outside, mesh.n_inserted}) {
    w.put(v);
  }
  w.put<std::uint8_t>(mesh.budget_hit);
  w.put<std::uint8_t>(mesh.stalled);
  w.put<std::uint64_t>(mesh.removed_ids);

  Triangulation& t = mesh.cdt;
  auto& vs = t.tds().vertices();
  auto& fs = t.tds().faces();
  const Slots<sa::Vertices> vslots(vs);
  const Slots<sa::Faces> fslots(fs);
  w.put<std::int32_t>(t.dimension());
  w.put<std::uint32_t>(vslots.of_handle(t.infinite_vertex()));

  write_storage(w, vs, vslots);
  std::vector<double> vxy, vsize;
  std::vector<std::int32_t> vid;
  std::vector<std::uint32_t> vslot, face_of(vslots.size(), NO_SLOT);
  const std::size_t nv = vs.size(), nf = fs.size();
  vxy.reserve(2 * nv);
  vsize.reserve(nv);
  vid.reserve(nv);
  vslot.reserve(nv);
  vslots.each_used(vs, [&](std::uint32_t slot, sa::Vertices::pointer v) {
    vxy.push_back(v->point().x());
    vxy.push_back(v->point().y());
    vsize.push_back(v->sizing_info());
    vid.push_back(v->info().id);
    vslot.push_back(slot);
    face_of[slot] = fslots.of_handle(v->face());
  });

  // In two dimensions the neighbours follow from the vertices of the faces.
  const bool with_neighbours = t.dimension() < 2;
  std::vector<std::uint32_t> fvert, fnext;
  std::vector<std::uint8_t> fflags;
  std::vector<std::int32_t> flabel;
  fvert.reserve(3 * nf);
  fflags.reserve(nf);
  flabel.reserve(nf);
  // A vertex's face is given by its rank among the faces of the vertex in
  // storage order (1 for the first, 0 for none), a small number.
  std::vector<std::uint32_t> seen(vslots.size(), 0), rank(vslots.size(), 0);
  fslots.each_used(fs, [&](std::uint32_t slot, sa::Faces::pointer f) {
    std::uint8_t flags = f->is_in_domain() ? 8 : 0;
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t v = vslots.of_handle(f->vertex(i));
      fvert.push_back(v);
      if (v != NO_SLOT) {
        if (face_of[v] == slot) rank[v] = seen[v] + 1;
        ++seen[v];
      }
      if (with_neighbours) fnext.push_back(fslots.of_handle(f->neighbor(i)));
      if (f->is_constrained(i)) flags |= static_cast<std::uint8_t>(1 << i);
    }
    fflags.push_back(flags);
    flabel.push_back(f->info());
  });
  std::vector<std::uint32_t> vrank;
  for (std::uint32_t v : vslot) vrank.push_back(rank[v]);
  w.doubles(vxy);
  w.maybe_constant(vsize);
  w.packed(vid, 1);
  w.packed(vrank, 0);

  write_storage(w, fs, fslots);
  w.packed(fvert, 3);
  w.put<std::uint8_t>(with_neighbours);
  if (with_neighbours) w.packed(fnext, 3);
  w.column(fflags);
  w.packed(flabel, 1);

  // Constraints: vertex lists by creation number, with every node's place in
  // the views of the list; then the constraints through every constrained
  // edge, in the hierarchy's order of edges and of contexts.
  sa::Hierarchy& h = sa::hierarchy(t);
  const std::vector<const void*> order = ordered_constraints(mesh);
  std::unordered_map<const void*, std::uint32_t> constraint_index;
  std::unordered_map<const void*, std::uint32_t> node_place;  // node -> skip index
  w.put<std::uint64_t>(order.size());
  w.put<std::uint64_t>(mesh.constraint_numbers.next);
  for (std::size_t k = 0; k < order.size(); ++k) {
    auto* vl =
        const_cast<sa::Vertex_list*>(static_cast<const sa::Vertex_list*>(order[k]));
    constraint_index[vl] = static_cast<std::uint32_t>(k);
    const auto num = mesh.constraint_numbers.number.find(vl);
    w.put<std::uint64_t>(num == mesh.constraint_numbers.number.end() ? UINT64_MAX
                                                                     : num->second);
    std::uint32_t place = 0;
    for (auto it = vl->skip_begin(); it != vl->skip_end(); ++it)
      node_place[&*it] = place++;
    std::vector<std::uint32_t> nodes;
    std::vector<std::uint8_t> flags;
    for (auto it = vl->all_begin(); it != vl->all_end(); ++it) {
      nodes.push_back(vslots.of_handle(it->vertex()));
      flags.push_back(
          static_cast<std::uint8_t>((it->input ? 1 : 0) | (vl->is_skipped(it) ? 2 : 0)));
    }
    w.packed(nodes, 1);
    w.column(flags);
  }
  std::vector<std::uint32_t> edges, contexts;
  for (auto& entry : sa::sc_map(h)) {
    edges.push_back(vslots.of_handle(entry.first.first));
    edges.push_back(vslots.of_handle(entry.first.second));
    edges.push_back(static_cast<std::uint32_t>(entry.second->size()));
    for (sa::Context& ctx : *entry.second) {
      contexts.push_back(constraint_index.at(sa::enclosing(ctx)));
      const auto pos = sa::position(ctx);
      contexts.push_back(pos == sa::Vertex_it(sa::enclosing(ctx)->skip_end())
                             ? NO_SLOT
                             : node_place.at(&*pos.base()));
    }
  }
  w.packed(edges, 3);
  w.packed(contexts, 2);

  auto index_of = [&](const Constraint_id& c) {
    return c == Constraint_id() ? NO_SLOT : constraint_index.at(c.vl_ptr());
  };
  std::vector<std::uint32_t> registry, hull, ids;
  for (const Constraint_id& c : mesh.segment_registry) registry.push_back(index_of(c));
  for (const Constraint_id& c : mesh.hull_constraints) hull.push_back(index_of(c));
  for (Vertex_handle v : mesh.vertex_by_id) ids.push_back(vslots.of_handle(v));
  w.packed(registry, 1);
  w.packed(hull, 1);
  w.packed(ids, 1);
  w.packed(mesh.origin_by_id, 1);
  for (const auto& col : mesh.attr_values) w.doubles(col);
  return w.finish(compress);
}

const SizeFunction* size_function_of(const Mesh& mesh) {
  return mesh.criteria.sizing->fn.get();
}
