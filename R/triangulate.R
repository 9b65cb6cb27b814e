# From a geometry to a refined mesh in one call.

#' Mesh a polygon in one call
#'
#' Builds a mesh of the rings of a geometry and refines it: the common case
#' of [vora_mesh()], [vora_add_polygon()] or [vora_add_sf()] and
#' [vora_refine()] in one call. Plain rings: rings inside rings are holes,
#' islands inside holes are kept ("evenodd" domain), and polygons that share
#' a border are all kept. sf polygons mean what sf means: the domain is the
#' union of the features, each inside its outer ring and outside its holes,
#' overlapping and touching features included ("features" domain). Input
#' that encloses no area (open lines, points) is refused.
#'
#' @param x The geometry:
#'   * one ring, a two-column matrix or a data frame with `x` and `y` (or
#'     else its first two columns), closed or not;
#'   * a list of such rings;
#'   * sf, sfc or sfg polygons (or any geometry [vora_add_sf()] takes); the
#'     mesh keeps their CRS and the triangles their `region`.
#' @inheritParams vora_refine
#' @param ... Further arguments of [vora_refine()]: `min_edge`, `domain`
#'   (by default "features" for sf polygons, "evenodd" for rings), `steps`,
#'   `progress` (by default `FALSE`).
#' @return The refined `vora_mesh`.
#' @examples
#' m <- vora_triangulate(cbind(c(0, 4, 4, 0), c(0, 0, 3, 3)), max_area = 0.5)
#' m
#' # A square with a square hole
#' sq <- function(x0, s) cbind(x0 + c(0, s, s, 0), x0 + c(0, 0, s, s))
#' plot(vora_triangulate(list(sq(0, 4), sq(1, 2)), min_angle = 25, max_area = 0.2))
#' @export
vora_triangulate <- function(x, min_angle = 20, max_area = Inf, size = NULL, holes = NULL,
                             ...) {
  mesh <- vora_mesh()
  spatial <- inherits(x, c("sf", "sfc", "sfg", "SpatVector"))
  if (spatial) {
    vora_add_sf(mesh, x)
  } else {
    for (r in geometry_rings(x)) vora_add_polygon(mesh, r$x, r$y)
  }
  if (!encloses_area(mesh)) {
    arg_error("x", "encloses no area: give closed rings or polygons (an open line or points ",
              "leave nothing to mesh)")
  }
  opts <- utils::modifyList(list(domain = if (has_features(mesh)) "features" else "evenodd",
                                 progress = FALSE), list(...))
  do.call(vora_refine, c(list(mesh, min_angle = min_angle, max_area = max_area, size = size,
                              holes = holes), opts))
  mesh
}

# Whether some ring of segments encloses triangles.
encloses_area <- function(mesh) {
  if (vora_counts(mesh)$faces == 0) return(FALSE)
  any(face_regions(mesh)$face > 0)
}

# The rings of a matrix, a data frame or a list of them, each without its
# closing point.
geometry_rings <- function(x) {
  one <- is.data.frame(x) || is.matrix(x)
  rings <- if (one) list(x) else if (is.list(x)) x else NULL
  if (!length(rings)) {
    arg_error("x", "must be a ring (a two-column matrix or data frame), a list of rings ",
              "or sf polygons")
  }
  lapply(seq_along(rings), function(i) {
    r <- rings[[i]]
    if (!(is.data.frame(r) || is.matrix(r) && is.numeric(r)) || NCOL(r) < 2) {
      arg_error("x", "ring ", i, " must be a two-column matrix or data frame")
    }
    p <- point_coords(r, NULL)
    n <- length(p$x)
    if (n > 1 && p$x[1] == p$x[n] && p$y[1] == p$y[n]) p <- lapply(p, `[`, -n)
    p
  })
}
