// The kept constrained edges of a refinement and their publication to the
// engine's edge test.
#include "refine/kept_edges.h"

#include "mesh/constraint_numbers.h"

#include <memory>
#include <vector>

namespace {

// The mesh whose run is going on, null outside runs.
const Mesh* running = nullptr;

}  // namespace

bool is_kept(Vertex_handle a, Vertex_handle b) {
  // Outside a run no edge counts as kept, whatever the mesh's sizing record holds.
  if (running == nullptr) return false;
  const KeptEdges* kept = running->criteria.sizing->kept_edges.get();
  return kept != nullptr && kept->contains(a, b);
}

KeptEdgesScope::KeptEdgesScope(const Mesh& mesh) : outer_(running) { running = &mesh; }

KeptEdgesScope::~KeptEdgesScope() { running = outer_; }

void build_kept_edges(Mesh& mesh) {
  Sizing& sizing = *mesh.criteria.sizing;
  const auto mode = static_cast<KeepSegments>(sizing.keep_segments);
  if (mode == KeepSegments::NONE) {
    sizing.kept_edges.reset();
    return;
  }
  // For ALL the set stays empty and contains() answers true for any pair, so is_kept must be asked
  // about constrained edges only.
  auto kept = std::make_shared<KeptEdges>(mode == KeepSegments::ALL);
  const Triangulation& cdt = mesh.cdt;
  if (mode == KeepSegments::BOUNDARY) {
    for (auto e = cdt.finite_edges_begin(); e != cdt.finite_edges_end(); ++e) {
      if (!e->first->is_constrained(e->second)) continue;
      const Face_handle f = e->first, g = f->neighbor(e->second);
      // An infinite face counts as outside whatever its mark, so a constrained hull edge is kept
      // when its finite face is in the domain.
      const bool in_f = !cdt.is_infinite(f) && f->is_in_domain();
      const bool in_g = !cdt.is_infinite(g) && g->is_in_domain();
      if (in_f != in_g)
        kept->add(f->vertex(Triangulation::cw(e->second)),
                  f->vertex(Triangulation::ccw(e->second)));
    }
  } else if (mode == KeepSegments::LISTED) {
    for (const std::int32_t s : sizing.kept_segments) {
      if (!segment_is_live(mesh, s)) continue;
      // Segment numbers start at 1: segment 3 is registry entry 2.
      const std::vector<Vertex_handle> chain = constraint_vertices(
          mesh, mesh.segment_registry[static_cast<std::size_t>(s) - 1]);
      // A chain v0, v1, v2 gives the edges v0-v1 and v1-v2; a chain of fewer than two vertices
      // gives none.
      for (std::size_t k = 1; k < chain.size(); ++k) kept->add(chain[k - 1], chain[k]);
    }
  }
  sizing.kept_edges = std::move(kept);
}
