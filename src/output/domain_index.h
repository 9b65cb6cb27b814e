// The faces of a selection rule's domain, numbered as the triangles table
// numbers them, kept for as long as the mesh does not change.
#pragma once

#include "mesh/domain.h"  // for FaceDepths
#include "mesh/mesh.h"    // for Mesh, Face_handle
#include "output/rows.h"  // for Rows

#include <cstdint>
#include <memory>
#include <vector>

struct DomainIndex {
  std::int32_t which = 0;                  // the selection rule
  Rows vertices;                           // rows of the vertices table
  std::vector<std::int32_t> row_of_stamp;  // by face time stamp; 0 outside the domain
  std::vector<Face_handle> face_of_row;    // the face of row r at r - 1
  std::vector<std::int32_t> stamp_of_row;  // its time stamp, read without the face
  Face_handle hint;                        // the face last located, finite, or null
  // Rule 0 only: the region between constraints of every face by time stamp
  // (see domain_regions()), numbered on first use from the depths, which are
  // kept until then (null when every face has depth 0).
  std::vector<std::int32_t> regions;
  bool regions_numbered = false;
  std::unique_ptr<const FaceDepths> depths;

  // The row of a face in the triangles table of the rule; 0 for a face
  // outside the domain and for an infinite face.
  std::int32_t row(Face_handle f) const {
    const std::size_t s = f->time_stamp();
    return s < row_of_stamp.size() ? row_of_stamp[s] : 0;
  }
};

// A renumbering of the rows of a domain that R narrowed further: entry r - 1
// is the new row of row r, NA or less than 1 where the row was dropped. An
// empty map keeps every row.
struct RowMap {
  const int* rows = nullptr;
  std::size_t size = 0;
  std::int32_t operator()(std::int32_t r) const {
    if (size == 0 || r <= 0) return r;
    const std::size_t k = static_cast<std::size_t>(r) - 1;
    if (k >= size) return 0;
    return rows[k] > 0 ? rows[k] : 0;  // NA is below 1
  }
};

// The index of the domain of rule `which` in the mesh's current state: made
// by the first call after an edit, then kept until the next edit.
DomainIndex& domain_index(Mesh& mesh, std::int32_t which);

// Keeps the index of rule 0 made from the depths of the mesh's current state
// (null when every face has depth 0), unless one is kept: the tables of
// every face compute those depths anyway.
void keep_domain_index(Mesh& mesh, std::unique_ptr<FaceDepths> depths);

// The regions between constraints of every face by time stamp, numbered as
// face_regions() numbers them (0 the region the outside reaches), in the
// mesh's current state; kept with the indexes. The face labels are not read.
const std::vector<std::int32_t>& domain_regions(Mesh& mesh);
