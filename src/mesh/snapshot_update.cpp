// Bringing a carried snapshot up to date with the faces a refinement run changed.
#include "mesh/snapshot_update.h"

#include "mesh/stamp_table.h"

#include <algorithm>

namespace {

using SVertex = CDT::Vertex_handle;
using SFace = CDT::Face_handle;

// How far ahead of a pass over the changed faces their records, and what the
// records lead to, are requested: the faces lie scattered in memory, and a
// pass that fetches each only when it gets there waits on every one.
constexpr std::size_t AHEAD = 16;

// Requests the copy of a face of the mesh, and its table entry, ahead of use.
void request_twin(const std::vector<SFace>& twin, Face_handle f, bool copy) {
  const std::size_t t = f->time_stamp();
  if (t >= twin.size()) return;
  if (copy && twin[t] != SFace()) {
    __builtin_prefetch(&*twin[t]);
  } else {
    __builtin_prefetch(&twin[t]);
  }
}

}  // namespace

RunChanges run_changes(const Mesh& mesh, std::size_t first_new,
                       const std::vector<Vertex_handle>& split) {
  RunChanges c;
  c.first_new = first_new;
  const std::size_t slots = mesh.vertex_by_id.size();
  for (std::size_t slot = first_new; slot < slots; ++slot) {
    if (mesh.vertex_by_id[slot] == Vertex_handle()) {
      c.complete = false;
    } else {
      c.movers.push_back(mesh.vertex_by_id[slot]);
    }
  }
  c.movers.insert(c.movers.end(), split.begin(), split.end());
  c.moved.assign(slots + 1, 0);
  for (Vertex_handle v : c.movers) c.moved[v->info().id] = 1;
  std::vector<unsigned char> circled(slots + 1, 0);  // split at twice
  const std::size_t n_movers = c.movers.size();
  for (std::size_t k = 0; k < n_movers; ++k) {
    if (k + 2 * AHEAD < n_movers) __builtin_prefetch(&*c.movers[k + 2 * AHEAD]->face());
    if (k + AHEAD < n_movers) {
      const Face_handle ahead = c.movers[k + AHEAD]->face();
      for (int i = 0; i < 3; ++i) {
        __builtin_prefetch(&*ahead->neighbor(i));
        __builtin_prefetch(&ahead->vertex(i)->info());
      }
    }
    const Vertex_handle v = c.movers[k];
    const std::int32_t id = v->info().id;
    if (circled[id]) continue;
    circled[id] = 1;
    auto fc = mesh.cdt.incident_faces(v), done = fc;
    do {
      bool first = true;
      for (int i = 0; i < 3 && first; ++i) {
        const Vertex_handle u = fc->vertex(i);
        first = u == v || !c.moved[u->info().id] || u->info().id > id;
      }
      if (first) c.faces.push_back(fc);
    } while (++fc != done);
  }
  return c;
}

bool start_carrying(CarriedSnapshot& carried, Snapshot& snapshot, std::size_t slots) {
  // The copies are found by the stamps of their originals.
  if (!snapshot.valid || !snapshot.stamps_of_mesh) return false;
  const CDT& s = snapshot.copy;
  std::vector<SVertex> by_id(slots + 1);
  by_id[0] = s.infinite_vertex();
  for (auto v = s.finite_vertices_begin(); v != s.finite_vertices_end(); ++v) {
    const auto id = static_cast<std::size_t>(v->info().id);
    if (id == 0 || id > slots) return false;
    by_id[id] = v;
  }
  // A copy keeps the time stamps of the faces it copies: each copy is found
  // by its original's stamp.
  std::vector<SFace> twin;
  for (auto f = s.all_faces_begin(); f != s.all_faces_end(); ++f) {
    SFace& copy = stamp_entry(twin, f->time_stamp());
    if (copy != SFace()) return false;
    copy = f;
  }
  carried.snapshot.by_id.swap(by_id);
  carried.snapshot.twin.swap(twin);
  carried.snapshot.copy.swap(snapshot.copy);
  carried.snapshot.valid = true;
  snapshot.valid = false;
  return true;
}

bool update_carried(CarriedSnapshot& carried, const Mesh& mesh,
                    const RunChanges& changes) {
  const Triangulation& cdt = mesh.cdt;
  CDT& s = carried.snapshot.copy;
  const std::size_t first_new = changes.first_new;
  const std::size_t slots = mesh.vertex_by_id.size();
  if (!carried.snapshot.valid || !changes.complete || cdt.dimension() != 2 ||
      s.dimension() != 2 || carried.snapshot.by_id.size() != first_new + 1)
    return false;
  const std::size_t added = slots - first_new;
  if (s.number_of_vertices() + added != cdt.number_of_vertices()) return false;
  // A copy lists the vertices in the mesh's order: the new ones must be the
  // last in it, as they are unless they filled the places of removed ones.
  {
    auto v = cdt.finite_vertices_end();
    for (std::size_t k = 0; k < added; ++k) {
      --v;
      if (static_cast<std::size_t>(v->info().id) <= first_new) return false;
    }
  }
  const std::vector<Face_handle>& faces = changes.faces;

  // Faces keep their slots, and a slot its time stamp, while the engine
  // lives: a changed face either took the place of an old face, whose copy
  // it overwrites, or is new. Every other face is as it was, and so is its
  // copy, except for the neighbours on the changed side. From here on a
  // failure leaves the carried snapshot unusable.
  auto& tds = s.tds();
  std::vector<SVertex>& by_id = carried.snapshot.by_id;
  std::vector<SFace>& twin = carried.snapshot.twin;
  for (std::size_t slot = first_new; slot < slots; ++slot) {
    const Vertex_handle v = mesh.vertex_by_id[slot];
    SVertex c = tds.create_vertex();
    c->set_point(v->point());
    c->set_sizing_info(v->sizing_info());
    c->info() = v->info();
    by_id.push_back(c);
  }
  const auto copy_of = [&](Vertex_handle v) { return by_id[v->info().id]; };
  const auto copy_at = [&](std::size_t stamp) {
    return stamp < twin.size() ? twin[stamp] : SFace();
  };
  // One pass writes each changed face's copy and its sides. Adjacency is
  // mutual: each changed face also sets its side in the copy of its
  // neighbour, which for an unchanged neighbour is the only update; a side
  // towards a new face whose copy does not exist yet is set when that face
  // comes, and a vertex whose face is such a face gets it after the pass.
  // What the pass reads is requested in stages ahead of it.
  std::size_t made = 0;
  std::vector<unsigned char> anchored(slots + 1, 0);
  std::vector<std::size_t> awaited;
  std::vector<Vertex_handle> unanchored;
  const std::size_t n_faces = faces.size();
  for (std::size_t k = 0; k < n_faces; ++k) {
    if (k + 2 * AHEAD < n_faces) __builtin_prefetch(&*faces[k + 2 * AHEAD]);
    if (k + AHEAD < n_faces) {
      const Face_handle ahead = faces[k + AHEAD];
      request_twin(twin, ahead, false);
      for (int i = 0; i < 3; ++i) {
        __builtin_prefetch(&*ahead->vertex(i));
        __builtin_prefetch(&*ahead->neighbor(i));
      }
    }
    if (k + AHEAD / 2 < n_faces) {
      const Face_handle ahead = faces[k + AHEAD / 2];
      request_twin(twin, ahead, true);
      for (int i = 0; i < 3; ++i) {
        const Vertex_handle v = ahead->vertex(i);
        __builtin_prefetch(&by_id[static_cast<std::size_t>(v->info().id)]);
        __builtin_prefetch(&*v->face());
        request_twin(twin, ahead->neighbor(i), false);
      }
    }
    if (k + AHEAD / 4 < n_faces) {
      const Face_handle ahead = faces[k + AHEAD / 4];
      for (int i = 0; i < 3; ++i) {
        request_twin(twin, ahead->neighbor(i), true);
        request_twin(twin, ahead->vertex(i)->face(), false);
      }
    }
    const Face_handle f = faces[k];
    SFace c = stamp_entry(twin, f->time_stamp());
    if (c == SFace()) {
      c = twin[f->time_stamp()] = tds.create_face();
      ++made;
    }
    c->set_vertices(copy_of(f->vertex(0)), copy_of(f->vertex(1)), copy_of(f->vertex(2)));
    for (int i = 0; i < 3; ++i) c->set_constraint(i, f->is_constrained(i));
    c->info() = f->info();
    c->set_in_domain(f->is_in_domain());
    for (int i = 0; i < 3; ++i) {
      const Face_handle n = f->neighbor(i);
      const SFace d = copy_at(n->time_stamp());
      if (d == SFace()) {
        awaited.push_back(n->time_stamp());
        continue;
      }
      c->set_neighbor(i, d);
      d->set_neighbor(n->index(f), c);
    }
    for (int i = 0; i < 3; ++i) {
      const Vertex_handle v = f->vertex(i);
      if (anchored[v->info().id]) continue;
      anchored[v->info().id] = 1;
      const SFace d = copy_at(v->face()->time_stamp());
      if (d == SFace()) {
        unanchored.push_back(v);
      } else {
        copy_of(v)->set_face(d);
      }
    }
  }
  // A side still awaited names a face that neither had a copy nor changed.
  for (std::size_t stamp : awaited)
    if (copy_at(stamp) == SFace()) return false;
  for (Vertex_handle v : unanchored) {
    const SFace d = copy_at(v->face()->time_stamp());
    if (d == SFace()) return false;
    copy_of(v)->set_face(d);
  }
  // Each inserted vertex added two faces; a split at an old vertex none.
  return made == 2 * added && tds.number_of_faces() == cdt.tds().number_of_faces();
}
