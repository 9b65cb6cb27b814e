# The helpers that the functions reading a mesh's geometry share.

# The tables of a mesh over `domain`; NULL reads the domain vora_tables() reads
# by default, so the functions built on the tables follow its default.
domain_tables <- function(mesh, domain) {
  check_mesh(mesh)
  if (is.null(domain)) vora_tables(mesh) else vora_tables(mesh, domain)
}

# Query points as x and y from two vectors, a two-column matrix, a data frame
# or sf / sfc points.
query_coords <- function(x, y) {
  if (is.null(y) && (inherits(x, "sf") || inherits(x, "sfc"))) {
    geom <- if (inherits(x, "sf")) sf::st_geometry(x) else x
    if (!all(sf::st_is(geom, "POINT"))) arg_error("x", "must hold POINT geometries")
    xy <- sf::st_coordinates(geom)
    return(list(x = unname(xy[, 1]), y = unname(xy[, 2])))
  }
  point_coords(x, y)
}
