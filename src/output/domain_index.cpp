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

// The regions of the depths renumbered as face_regions() numbers them: in
// the order of the faces where each is first met, the region that holds an
// infinite face or a face outside the hull constraints 0, the others from 1.
// Those others hold only faces of the index of rule 0 `all`, whose rows are
// in the faces' order, so that they are numbered from its rows' stamps
// without reading the faces.
std::vector<std::int32_t> numbered_regions(const Triangulation& cdt,
                                           const DomainIndex& all,
                                           const FaceDepths* depths) {
  std::vector<std::int32_t> out(cdt.tds().faces().capacity(), -1);
  if (!depths) {
    // Without constraints every face is of the region the outside reaches.
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
      stamp_entry(out, f->time_stamp(), -1) = 0;
    return out;
  }
  const auto regions = static_cast<std::size_t>(depths->region_count());
  std::vector<char> outside(regions, 0);
  for (std::size_t s = 0; s < depths->slots(); ++s) {
    const std::int32_t r = depths->region_at(s);
    if (r < 0) continue;  // no face
    if (!depths->finite_at(s) || depths->counted_at(s) < 0)
      outside[static_cast<std::size_t>(r)] = 1;
  }
  std::vector<std::int32_t> number(regions, -1);
  std::int32_t n = 0;
  for (std::size_t r = 0; r < regions; ++r) {
    if (outside[r]) number[r] = 0;
  }
  for (const std::int32_t s : all.stamp_of_row) {
    std::int32_t& k =
        number[static_cast<std::size_t>(depths->region_at(static_cast<std::size_t>(s)))];
    if (k < 0) k = ++n;
  }
  if (out.size() < depths->slots()) out.resize(depths->slots(), -1);
  for (std::size_t s = 0; s < depths->slots(); ++s) {
    const std::int32_t r = depths->region_at(s);
    if (r >= 0) out[s] = number[static_cast<std::size_t>(r)];
  }
  return out;
}

// The faces of the rule's domain in the triangles table's order: the finite
// faces in the triangulation's face order that the rule selects by their
// counted depth, from the depths of the current state (null when every face
// has depth 0).
std::unique_ptr<DomainIndex> index_of_depths(const Mesh& mesh, std::int32_t which,
                                             std::unique_ptr<FaceDepths> kept) {
  const FaceDepths* depths = kept.get();
  auto index = std::make_unique<DomainIndex>();
  index->which = which;
  index->vertices = vertex_rows(mesh);
  const Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() != 2) return index;
  const bool any_segment = has_live_segment(mesh);
  // Every vertex has a row, checked in one pass over the vertices in memory
  // order rather than at the corners of the faces, whose vertices lie
  // anywhere in memory.
  for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
    if (index->vertices(v) == 0) fail_vertex_without_id();
  }
  index->row_of_stamp.assign(cdt.tds().faces().capacity(), 0);
  index->face_of_row.reserve(cdt.number_of_faces());
  index->stamp_of_row.reserve(cdt.number_of_faces());
  std::int32_t n = 0;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    const int label = depths ? depths->counted(f) : 0;
    if (!label_selected(label, which, any_segment)) continue;
    stamp_entry(index->row_of_stamp, f->time_stamp(), 0) = ++n;
    index->face_of_row.push_back(f);
    index->stamp_of_row.push_back(static_cast<std::int32_t>(f->time_stamp()));
  }
  if (which == 0) index->depths = std::move(kept);
  return index;
}

std::unique_ptr<DomainIndex> build_index(const Mesh& mesh, std::int32_t which) {
  std::unique_ptr<ConstrainedEdges> edges;
  std::unique_ptr<FaceDepths> depths;
  if (mesh.cdt.dimension() == 2 && !depths_all_zero(mesh)) {
    edges = std::make_unique<ConstrainedEdges>(mesh);
    depths = std::make_unique<FaceDepths>(mesh, *edges, false);
  }
  return index_of_depths(mesh, which, std::move(depths));
}

// What is kept of the mesh's current state, emptied after an edit.
ReaderCache& reader_cache(Mesh& mesh) {
  auto cache = std::static_pointer_cast<ReaderCache>(mesh.reader_cache);
  if (!cache || cache->edits != mesh.edits) {
    cache = std::make_shared<ReaderCache>();
    cache->edits = mesh.edits;
    mesh.reader_cache = cache;
  }
  return *cache;
}

}  // namespace

DomainIndex& domain_index(Mesh& mesh, std::int32_t which) {
  ReaderCache* cache = &reader_cache(mesh);
  for (const auto& d : cache->domains) {
    if (d->which == which) return *d;
  }
  cache->domains.push_back(build_index(mesh, which));
  return *cache->domains.back();
}

void keep_domain_index(Mesh& mesh, std::unique_ptr<FaceDepths> depths) {
  ReaderCache& cache = reader_cache(mesh);
  for (const auto& d : cache.domains) {
    if (d->which == 0) return;
  }
  cache.domains.push_back(index_of_depths(mesh, 0, std::move(depths)));
}

const std::vector<std::int32_t>& domain_regions(Mesh& mesh) {
  DomainIndex& all = domain_index(mesh, 0);
  if (!all.regions_numbered) {
    if (mesh.cdt.dimension() == 2)
      all.regions = numbered_regions(mesh.cdt, all, all.depths.get());
    all.depths.reset();
    all.regions_numbered = true;
  }
  return all.regions;
}
