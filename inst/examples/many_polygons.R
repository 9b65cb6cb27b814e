# Meshing many polygons in parallel: the 100 counties of North Carolina, each
# refined on its own by a worker, the meshes sent back whole to this process.
# Needs sf, and future.apply or mirai.
library(vorabel)
nc <- sf::st_read(system.file("shape/nc.shp", package = "sf"), quiet = TRUE)
# Planar meshing wants planar coordinates: NC State Plane, in metres.
counties <- sf::st_geometry(sf::st_transform(nc, 32119))
pieces <- lapply(seq_along(counties), function(i) counties[i])

# One county: triangles of at most 1/2000 of its area, angles of 25 degrees.
mesh_county <- function(g) {
  area <- as.numeric(sf::st_area(g))
  vorabel::vora_triangulate(g, min_angle = 25, max_area = area / 2000)
}

if (requireNamespace("future.apply", quietly = TRUE)) {
  old <- future::plan(future::multisession, workers = 2)
  meshes <- future.apply::future_lapply(pieces, mesh_county)
  future::plan(old)
  # Each element is a vora_mesh, ready for more work in this process.
  print(meshes[[1]])
  vora_refine(meshes[[1]], min_angle = 30, max_area = 1e6, progress = FALSE)
}

if (requireNamespace("mirai", quietly = TRUE)) {
  mirai::daemons(2)
  meshes <- mirai::mirai_map(pieces, mesh_county)[]
  mirai::daemons(0)
  sum(vapply(meshes, function(m) vora_counts(m)$faces, integer(1)))
}
