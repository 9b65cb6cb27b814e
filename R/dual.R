# Dual cells of the vertices of a mesh's domain, for finite volumes.

#' Dual cells of a mesh
#'
#' Splits every triangle of the domain by the perpendicular bisectors of its
#' edges into the parts nearest to each of its corners, and joins the parts
#' of each vertex into its cell. Where the triangles' circumcenters lie inside
#' them (as in a Delaunay mesh without obtuse triangles) the cells are the
#' Voronoi cells of the vertices cut at constrained edges and at the domain's
#' boundary; in every mesh they tile the domain, and each holds its vertex.
#'
#' @param mesh A `vora_mesh`.
#' @param domain Which triangles make the domain (see [vora_tables()]); by
#'   default those `vora_tables()` reads by default.
#' @param crs Coordinate reference system of the cells; by default, and at
#'   most, that of the mesh (see [vora_as_sf()]).
#' @return A list: `cells`, an `sf` data frame with one row per vertex of the
#'   domain's triangles, in vertex-row order, with the columns `vertex` (row
#'   in the vertices table), `id` and the attributes, and POLYGON geometries
#'   (MULTIPOLYGON when a vertex joins parts of the domain that meet only
#'   there); `circumcenters`, a data frame of `x` and `y` with one row per row
#'   of `vora_tables(mesh, domain)$triangles`.
#' @examplesIf requireNamespace("sf", quietly = TRUE)
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
#' vora_refine(m, max_area = 0.5)
#' d <- vora_dual(m)
#' plot(sf::st_geometry(d$cells))
#' points(d$circumcenters, pch = 20, cex = 0.5)
#' @export
vora_dual <- function(mesh, domain = NULL, crs = NULL) {
  need_package("sf")
  check_mesh(mesh)
  crs <- output_crs(mesh, crs)
  d <- domain_numbering(mesh, domain)
  # Cells assembled natively; corners closer than four rounding steps of
  # their coordinates are one point, since a corner that two triangles share
  # (the circumcenter of a right triangle on its hypotenuse) comes out of
  # different formulas a rounding step apart and would fold the ring.
  # The cells come with the ids and attribute values of their vertices.
  du <- .Call(`_vorabel_vora_dual_cpp`, mesh, d$code, d$rows, crs)
  out <- data.frame(vertex = du$vertex, id = du$id)
  for (nm in names(du$attributes)) out[[nm]] <- du$attributes[[nm]]
  n <- length(du$vertex)
  # Row names as sf::st_sf() gives a data frame and a column: 1 to n.
  cells <- if (n) {
    sf_frame(out, du$cells, c(NA_integer_, n))
  } else {
    sf::st_sf(out, geometry = sf::st_sfc(list(), crs = crs))
  }
  list(cells = cells, circumcenters = data.frame(x = du$x, y = du$y))
}
