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
#'     mesh keeps their CRS and the triangles their `region`;
#'   * `NULL` with `points`: the convex hull of the points (see [vora_hull()]
#'     for one that follows their outline).
#' @inheritParams vora_refine
#' @param max_edge Bound on the length of every edge, as in [vora_refine()];
#'   with `offset`, a pair: the bound inside the domain and the bound in the
#'   extension (one value serves both).
#' @param points Locations kept as vertices of the mesh (fmesher's `loc`): a
#'   two-column matrix, or a data frame with `x` and `y` (or else its first
#'   two columns) whose other numeric columns become the mesh's attributes.
#' @param cutoff Points of `points` closer together than this are merged
#'   first, with [vora_merge_points()] (values averaged); 0 merges nothing.
#'   `attr(mesh, "point_ids")` gives, for each row of `points`, the vertex id
#'   it went to.
#' @param offset A distance: the domain is extended outwards by a ring around
#'   the convex hull of the geometry and the points at this distance (a
#'   negative value is a fraction of the larger side of their bounding box),
#'   meshed with the second `max_edge`. Everything inside that ring is then
#'   the domain ("nonzero"), the geometry's holes included.
#' @param ... Further arguments of [vora_refine()]: `min_edge`, `domain`
#'   (by default "features" for sf polygons, "evenodd" for rings, "nonzero"
#'   with `offset`), `steps`, `progress` (by default `FALSE`),
#'   `region_max_area`, `keep_segments`.
#' @return The refined `vora_mesh`.
#' @examples
#' m <- vora_triangulate(cbind(c(0, 4, 4, 0), c(0, 0, 3, 3)), max_area = 0.5)
#' m
#' # A square with a square hole
#' sq <- function(x0, s) cbind(x0 + c(0, s, s, 0), x0 + c(0, 0, s, s))
#' plot(vora_triangulate(list(sq(0, 4), sq(1, 2)), min_angle = 25, max_area = 0.2))
#' # Points with values, their hull and an extension with coarser triangles
#' set.seed(1)
#' pts <- data.frame(x = runif(50), y = runif(50), z = rnorm(50))
#' m <- vora_triangulate(NULL, points = pts, max_edge = c(0.1, 0.3), offset = 0.3,
#'                       cutoff = 0.02)
#' plot(m)
#' @export
vora_triangulate <- function(x = NULL, min_angle = 20, max_area = Inf, size = NULL,
                             holes = NULL, ..., max_edge = Inf, points = NULL, cutoff = 0,
                             offset = NULL) {
  loc <- mesh_points(points, cutoff)
  if (!is.numeric(max_edge) || !length(max_edge) || length(max_edge) > 2 || anyNA(max_edge)) {
    arg_error("max_edge", "must be one or two numbers (Inf for no bound)")
  }
  if (!is.null(offset) && (!is.numeric(offset) || length(offset) != 1 || !is.finite(offset) ||
                             offset == 0)) {
    arg_error("offset", "must be one distance, not 0 (negative: a fraction of the data's extent)")
  }
  if (is.null(x) && is.null(loc)) arg_error("x", "is missing: give a geometry or `points`")
  mesh <- vora_mesh(as.character(names(loc$values)))
  spatial <- inherits(x, c("sf", "sfc", "sfg", "SpatVector"))
  if (spatial) {
    vora_add_sf(mesh, x)
  } else if (!is.null(x)) {
    for (r in geometry_rings(x)) vora_add_polygon(mesh, r$x, r$y)
  }
  if (!is.null(loc)) {
    ids <- vora_add_points(mesh, loc$x, loc$y, loc$values)
    attr(mesh, "point_ids") <- ids[loc$map]
    if (is.null(x)) {
      h <- rev(grDevices::chull(loc$x, loc$y))
      vora_add_segments(mesh, ids[h], ids[c(h[-1], h[1])])
    }
  }
  if (!encloses_area(mesh)) {
    arg_error("x", "encloses no area: give closed rings or polygons (an open line or points ",
              "leave nothing to mesh)")
  }
  opts <- list(...)
  edge <- max_edge[1]
  if (!is.null(offset)) {
    v <- vora_vertices(mesh)
    d <- if (offset > 0) offset else -offset * max(diff(range(v$x)), diff(range(v$y)))
    outer_edge <- max_edge[length(max_edge)]
    step <- if (is.finite(outer_edge)) outer_edge else d / 2
    ring <- extension_ring(v$x, v$y, d, step)
    vora_add_polygon(mesh, ring[, 1], ring[, 2])
    if (!is.null(opts$region_max_area)) {
      arg_error("offset", "sizes the extension by region: give `region_max_area` without it")
    }
    opts$region_max_area <- extension_regions(mesh, edge, outer_edge)
    edge <- Inf
    if (is.null(opts$domain)) opts$domain <- "nonzero"
  }
  opts <- utils::modifyList(list(domain = if (has_features(mesh)) "features" else "evenodd",
                                 progress = FALSE), opts)
  odd <- setdiff(names(opts), names(formals(vora_refine)))
  if (length(odd) || any(!nzchar(names(opts)))) {
    arg_error("...", "must be named arguments of vora_refine(); it has ",
              paste(if (length(odd)) odd else "an unnamed one", collapse = ", "))
  }
  do.call(vora_refine, c(list(mesh, min_angle = min_angle, max_area = max_area, size = size,
                              holes = holes, max_edge = edge), opts))
  mesh
}

# The points to keep as vertices: coordinates, the other numeric columns as
# values, merged closer than `cutoff`; `map` gives each input row its point.
mesh_points <- function(points, cutoff) {
  if (is.null(points)) return(NULL)
  p <- point_coords(points, NULL)
  values <- NULL
  if (is.data.frame(points)) {
    coords <- if (all(c("x", "y") %in% names(points))) c("x", "y") else names(points)[1:2]
    rest <- points[setdiff(names(points), coords)]
    rest <- rest[vapply(rest, is.numeric, logical(1))]
    if (length(rest)) values <- rest
  }
  m <- vora_merge_points(p$x, p$y, cutoff = cutoff, values = values)
  vals <- if (is.null(values)) NULL else m$points[names(values)]
  list(x = m$points$x, y = m$points$y, values = vals, map = m$map)
}

# Regional points with the edge bound of the domain (triangles at even depth
# of two or more, inside the geometry and the extension's ring) and of the
# extension (odd depth) for every region between segments.
extension_regions <- function(mesh, inner, outer) {
  tb <- raw_tables(mesh)
  reg <- face_regions(mesh)$face
  tr <- tb$triangles
  inside <- reg > 0L
  first <- !duplicated(reg) & inside
  p <- region_points(mesh, tb, reg, reg[first])
  depth <- tr$depth[match(p$region, reg)]
  e <- ifelse(depth >= 2L & depth %% 2L == 0L, inner, outer)
  data.frame(x = p$x, y = p$y, max_area = NA_real_, max_edge = ifelse(is.finite(e), e, NA))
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
