// Bringing a carried snapshot up to date with the faces a refinement run changed.
#include "mesh/snapshot_update.h"

#include <unordered_map>
#include <unordered_set>

namespace {

using SVertex = CDT::Vertex_handle;
using SFace = CDT::Face_handle;

const void* addr(Face_handle f) { return &*f; }

// The snapshot's face on the left of the directed edge a->b, with the index
// of its vertex opposite the edge; a null face when there is none.
SFace face_left_of(const CDT& s, SVertex a, SVertex b, int& opposite) {
  auto fc = s.incident_faces(a), done = fc;
  do {
    const int ia = fc->index(a);
    if (fc->vertex(CDT::ccw(ia)) == b) {
      opposite = CDT::cw(ia);
      return fc;
    }
  } while (++fc != done);
  return SFace();
}

}  // namespace

std::vector<Face_handle> faces_around(const Triangulation& cdt,
                                      const std::vector<Vertex_handle>& movers,
                                      const std::vector<unsigned char>& moved) {
  std::vector<Face_handle> faces;
  std::vector<unsigned char> circled(moved.size(), 0);  // split at twice
  for (Vertex_handle v : movers) {
    const std::int32_t id = v->info().id;
    if (circled[id]) continue;
    circled[id] = 1;
    auto fc = cdt.incident_faces(v), done = fc;
    do {
      bool first = true;
      for (int i = 0; i < 3 && first; ++i) {
        const Vertex_handle u = fc->vertex(i);
        first = u == v || !moved[u->info().id] || u->info().id > id;
      }
      if (first) faces.push_back(fc);
    } while (++fc != done);
  }
  return faces;
}

bool start_carrying(CarriedSnapshot& carried, Snapshot& snapshot, std::size_t slots) {
  if (!snapshot.valid) return false;
  const CDT& s = snapshot.copy;
  std::vector<SVertex> by_id(slots + 1);
  by_id[0] = s.infinite_vertex();
  for (auto v = s.finite_vertices_begin(); v != s.finite_vertices_end(); ++v) {
    const auto id = static_cast<std::size_t>(v->info().id);
    if (id == 0 || id > slots) return false;
    by_id[id] = v;
  }
  carried.by_id.swap(by_id);
  carried.snapshot.copy.swap(snapshot.copy);
  carried.snapshot.valid = true;
  snapshot.valid = false;
  return true;
}

bool update_carried(CarriedSnapshot& carried, const Mesh& mesh, std::size_t first_new,
                    const std::vector<Vertex_handle>& split) {
  const Triangulation& cdt = mesh.cdt;
  CDT& s = carried.snapshot.copy;
  const std::size_t slots = mesh.vertex_by_id.size();
  if (!carried.snapshot.valid || cdt.dimension() != 2 || s.dimension() != 2 ||
      carried.by_id.size() != first_new + 1)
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
  std::vector<Vertex_handle> movers(split);
  for (std::size_t slot = first_new; slot < slots; ++slot) {
    if (mesh.vertex_by_id[slot] == Vertex_handle()) return false;
    movers.push_back(mesh.vertex_by_id[slot]);
  }
  std::vector<unsigned char> moved(slots + 1, 0);
  for (Vertex_handle v : movers) moved[v->info().id] = 1;
  const std::vector<Face_handle> faces = faces_around(cdt, movers, moved);
  // Patching costs several times more per face than copying does: when the
  // run changed much of the mesh, a fresh copy is the cheaper way.
  if (8 * faces.size() > s.tds().number_of_faces()) return false;
  std::unordered_map<const void*, std::size_t> index_of;  // the changed faces
  index_of.reserve(2 * faces.size());
  for (std::size_t k = 0; k < faces.size(); ++k) index_of.emplace(addr(faces[k]), k);
  const std::vector<SVertex>& by_id = carried.by_id;
  const auto old_vertex = [&](Vertex_handle v) { return by_id[v->info().id]; };

  // The edges between changed and unchanged faces are edges of the snapshot:
  // their unchanged side is in it. The old faces on their changed side are
  // those to replace.
  struct Rim {
    std::size_t face;
    int i;
    SFace outer;
    int outer_i;
  };
  std::vector<Rim> rims;
  std::unordered_set<const void*> rim_edges;  // old face address * 4 + index
  std::unordered_map<const void*, SFace> outer_of;
  std::vector<SFace> stack;
  for (std::size_t k = 0; k < faces.size(); ++k) {
    for (int i = 0; i < 3; ++i) {
      const Face_handle n = faces[k]->neighbor(i);
      if (index_of.count(addr(n))) continue;
      const Vertex_handle a = faces[k]->vertex(Triangulation::ccw(i));
      const Vertex_handle b = faces[k]->vertex(Triangulation::cw(i));
      if (static_cast<std::size_t>(a->info().id) > first_new ||
          static_cast<std::size_t>(b->info().id) > first_new)
        return false;
      int j;
      const SFace inner = face_left_of(s, old_vertex(a), old_vertex(b), j);
      if (inner == SFace()) return false;
      const SFace outer = inner->neighbor(j);
      rims.push_back({k, i, outer, s.tds().mirror_index(inner, j)});
      rim_edges.insert(static_cast<const char*>(addr(inner)) + j);
      outer_of.emplace(addr(n), outer);
      stack.push_back(inner);
    }
  }
  std::unordered_set<const void*> doomed;
  std::vector<SFace> old_faces;
  // With no unchanged face left, every old face goes.
  if (rims.empty()) {
    for (auto f = s.all_faces_begin(); f != s.all_faces_end(); ++f) stack.push_back(f);
  }
  while (!stack.empty()) {
    const SFace f = stack.back();
    stack.pop_back();
    if (!doomed.insert(addr(f)).second) continue;
    old_faces.push_back(f);
    for (int j = 0; j < 3; ++j) {
      if (!rim_edges.count(static_cast<const char*>(addr(f)) + j))
        stack.push_back(f->neighbor(j));
    }
  }
  // Each inserted vertex added two faces; a split at an old vertex none.
  if (old_faces.size() + 2 * added != faces.size()) return false;
  // The face of every vertex of a changed face, as the mesh has it.
  struct Anchor {
    Vertex_handle v;
    bool fresh;         // a face made below, by index; else an old one
    std::size_t index;  // into faces
    SFace old_face;
  };
  std::vector<Anchor> anchors;
  std::vector<unsigned char> anchored(slots + 1, 0);
  for (Face_handle f : faces) {
    for (int i = 0; i < 3; ++i) {
      const Vertex_handle v = f->vertex(i);
      if (anchored[v->info().id]) continue;
      anchored[v->info().id] = 1;
      const Face_handle at = v->face();
      Anchor a{v, false, 0, SFace()};
      auto fresh = index_of.find(addr(at));
      if (fresh != index_of.end()) {
        a.fresh = true;
        a.index = fresh->second;
      } else {
        auto it = outer_of.find(addr(at));
        if (it != outer_of.end()) {
          a.old_face = it->second;
        } else {
          // Untouched by the run: the old vertex already names its copy.
          if (static_cast<std::size_t>(v->info().id) > first_new) return false;
          a.old_face = old_vertex(v)->face();
          if (doomed.count(addr(a.old_face))) return false;
        }
      }
      anchors.push_back(a);
    }
  }

  // From here on nothing fails.
  auto& tds = s.tds();
  for (std::size_t slot = first_new; slot < slots; ++slot) {
    const Vertex_handle v = mesh.vertex_by_id[slot];
    SVertex c = tds.create_vertex();
    c->set_point(v->point());
    c->set_sizing_info(v->sizing_info());
    c->info() = v->info();
    carried.by_id.push_back(c);
  }
  std::vector<SFace> made(faces.size());
  for (std::size_t k = 0; k < faces.size(); ++k) {
    const Face_handle f = faces[k];
    SFace c =
        tds.create_face(by_id[f->vertex(0)->info().id], by_id[f->vertex(1)->info().id],
                        by_id[f->vertex(2)->info().id]);
    for (int i = 0; i < 3; ++i) c->set_constraint(i, f->is_constrained(i));
    c->info() = f->info();
    c->set_in_domain(f->is_in_domain());
    made[k] = c;
  }
  for (std::size_t k = 0; k < faces.size(); ++k) {
    for (int i = 0; i < 3; ++i) {
      auto it = index_of.find(addr(faces[k]->neighbor(i)));
      if (it != index_of.end()) made[k]->set_neighbor(i, made[it->second]);
    }
  }
  for (const Rim& r : rims) {
    made[r.face]->set_neighbor(r.i, r.outer);
    r.outer->set_neighbor(r.outer_i, made[r.face]);
  }
  for (const Anchor& a : anchors) {
    by_id[a.v->info().id]->set_face(a.fresh ? made[a.index] : a.old_face);
  }
  for (SFace f : old_faces) tds.delete_face(f);
  return true;
}
