# The helpers that the functions reading a mesh's geometry share.

# The tables of a mesh over `domain`; NULL reads the domain vora_tables() reads
# by default, so the functions built on the tables follow its default.
domain_tables <- function(mesh, domain) {
  check_mesh(mesh)
  if (is.null(domain)) vora_tables(mesh) else vora_tables(mesh, domain)
}

# Query points as x and y from two vectors, a two-column matrix, a data frame
# or sf / sfc / terra points in the mesh's CRS.
query_coords <- function(mesh, x, y) {
  if (is.null(y) && inherits(x, c("sf", "sfc", "sfg", "SpatVector"))) {
    return(spatial_points(mesh, x, "x"))
  }
  point_coords(x, y)
}
