// The faces of a domain numbered as the triangles table numbers them.
#include "output/domain_index.h"

#include "mesh/domain.h"
#include "mesh/stamp_table.h"

#include <memory>

namespace {

// What the readers keep of one state of a mesh: an index per rule asked for.
struct ReaderCache {
  std::uint64_t edits = 0;
  std::vector<std::unique_ptr<DomainIndex>> domains;
};

// The faces of the rule's domain in the triangles table's order: the finite
// faces in the triangulation's face order that the rule selects by their
// counted depth.
std::unique_ptr<DomainIndex> build_index(const Mesh& mesh, std::int32_t which) {
  auto index = std::make_unique<DomainIndex>();
  index->which = which;
  index->vertices = vertex_rows(mesh);
  const Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() != 2) return index;
  const bool any_segment = has_live_segment(mesh);
  std::unique_ptr<ConstrainedEdges> edges;
  std::unique_ptr<FaceDepths> depths;
  if (!depths_all_zero(mesh)) {
    edges = std::make_unique<ConstrainedEdges>(mesh);
    depths = std::make_unique<FaceDepths>(mesh, *edges, false);
  }
  index->row_of_stamp.assign(cdt.tds().faces().capacity(), 0);
  index->face_of_row.reserve(cdt.number_of_faces());
  std::int32_t n = 0;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    const int label = depths ? depths->counted(f) : 0;
    if (!label_selected(label, which, any_segment)) continue;
    for (int i = 0; i < 3; ++i) {
      if (index->vertices(f->vertex(i)) == 0) fail_vertex_without_id();
    }
    stamp_entry(index->row_of_stamp, f->time_stamp(), 0) = ++n;
    index->face_of_row.push_back(f);
  }
  return index;
}

}  // namespace

DomainIndex& domain_index(Mesh& mesh, std::int32_t which) {
  auto cache = std::static_pointer_cast<ReaderCache>(mesh.reader_cache);
  if (!cache || cache->edits != mesh.edits) {
    cache = std::make_shared<ReaderCache>();
    cache->edits = mesh.edits;
    mesh.reader_cache = cache;
  }
  for (const auto& d : cache->domains) {
    if (d->which == which) return *d;
  }
  cache->domains.push_back(build_index(mesh, which));
  return *cache->domains.back();
}
