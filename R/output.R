domain_rule <- function(domain) {
  c(all = 0L, nonzero = 1L, evenodd = 2L)[[match.arg(domain, c("all", "nonzero", "evenodd"))]]
}

#' Read a mesh as data frames
#'
#' @param mesh A `vora_mesh`.
#' @param domain Which triangles: "all" (the convex hull, less what refinement
#'   left outside its hull constraints), "nonzero" (inside rings of segments)
#'   or "evenodd" (at odd nesting depth). Without segments, every rule gives
#'   all triangles.
#' @return `vora_tables()`: a list of the data frames `vertices` (x, y,
#'   attributes, origin, id), `triangles` (rows of their vertices in the
#'   vertices table, depth, depth_distinct) and `segments` (constrained
#'   edges as vertex rows, the input segment id, how many segments run along
#'   them). The others return one of them.
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_tables(m)
#' @export
vora_tables <- function(mesh, domain = "all") {
  check_mesh(mesh)
  .Call(`_vorabel_vora_tables_cpp`, mesh, domain_rule(domain))
}

#' @rdname vora_tables
#' @export
vora_vertices <- function(mesh) vora_tables(mesh)$vertices

#' @rdname vora_tables
#' @export
vora_triangles <- function(mesh, domain = "all") vora_tables(mesh, domain)$triangles

#' @rdname vora_tables
#' @export
vora_segments <- function(mesh) vora_tables(mesh)$segments

#' Counts and refinement status of a mesh
#'
#' @param mesh A `vora_mesh`.
#' @return A list: vertices by origin (`input`, `crossing`, `steiner`),
#'   `faces`, `segments`, constrained `edges`, `refined`, `mesher_alive`,
#'   `min_edge_length` and `unrefined`, the status of the last refinement run
#'   (faces still bad and why, vertices inserted, whether the budget ran out
#'   or the run stalled).
#' @examples
#' vora_counts(vora_mesh())
#' @export
vora_counts <- function(mesh) {
  check_mesh(mesh)
  .Call(`_vorabel_vora_counts_cpp`, mesh)
}

#' Input segments of a mesh
#'
#' @param mesh A `vora_mesh`.
#' @return A matrix with a row per live segment, in id order: x and y of its
#'   first end, x and y of its last end.
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_input_segments(m)
#' @export
vora_input_segments <- function(mesh) {
  check_mesh(mesh)
  m <- .Call(`_vorabel_vora_input_segments_cpp`, mesh)
  colnames(m) <- c("x0", "y0", "x1", "y1")
  m
}

# Inside rings of segments, with rings nested inside them (holes) left out.
default_domain <- function(mesh) if (vora_counts(mesh)$segments > 0) "evenodd" else "all"

#' Plot a mesh
#'
#' Draws the triangles of the domain, optionally filled by an attribute (the
#' mean of the triangle's vertices), with the input segments over them.
#'
#' @param x A `vora_mesh`.
#' @param fill Name of an attribute to colour the triangles by, or `NULL`.
#' @param domain Which triangles to draw (see [vora_tables()]); by default
#'   "evenodd" when there are segments (inside rings, with the rings nested
#'   in them left empty as holes), else all.
#' @param border Colour of the triangle edges.
#' @param segments Draw the input segments.
#' @param palette Function of n returning n colours.
#' @param legend Draw a legend for `fill`.
#' @param ... Passed to [graphics::plot.default()].
#' @return `x`, invisibly.
#' @examples
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
#' vora_refine(m, max_area = 0.2)
#' plot(m, fill = "z")
#' @export
plot.vora_mesh <- function(x, fill = NULL, domain = NULL, border = "grey40", segments = TRUE,
                           palette = function(n) grDevices::hcl.colors(n, "viridis"),
                           legend = !is.null(fill), ...) {
  check_mesh(x)
  if (is.null(domain)) domain <- default_domain(x)
  tb <- vora_tables(x, domain)
  v <- tb$vertices
  tr <- tb$triangles
  xlim <- if (nrow(v)) range(v$x) else c(0, 1)
  ylim <- if (nrow(v)) range(v$y) else c(0, 1)
  graphics::plot.default(NA, xlim = xlim, ylim = ylim, asp = 1, xlab = "x", ylab = "y", ...)
  if (nrow(tr)) {
    idx <- rbind(tr$v0, tr$v1, tr$v2, NA)
    col <- NA
    if (!is.null(fill)) {
      if (!fill %in% names(v)) arg_error("fill", "must name an attribute of the mesh")
      val <- (v[[fill]][tr$v0] + v[[fill]][tr$v1] + v[[fill]][tr$v2]) / 3
      pal <- palette(64)
      rng <- range(val, na.rm = TRUE)
      if (!all(is.finite(rng))) rng <- c(0, 1)
      k <- if (diff(rng) > 0) 1 + floor(63.999 * (val - rng[1]) / diff(rng)) else rep(32, length(val))
      col <- pal[k]
    }
    graphics::polygon(v$x[idx], v$y[idx], col = col, border = border, lwd = 0.5)
    if (!is.null(fill) && legend && all(is.finite(rng))) {
      at <- pretty(rng, 5)
      at <- at[at >= rng[1] & at <= rng[2]]
      kk <- if (diff(rng) > 0) 1 + floor(63.999 * (at - rng[1]) / diff(rng)) else rep(32, length(at))
      graphics::legend("topright", legend = format(at), fill = palette(64)[kk], title = fill,
                       bg = "white", cex = 0.8)
    }
  }
  if (segments) {
    s <- vora_input_segments(x)
    if (nrow(s)) graphics::segments(s[, 1], s[, 2], s[, 3], s[, 4], col = "black", lwd = 1.5)
  }
  invisible(x)
}

#' Triangles of a mesh as an sf data frame
#'
#' @param mesh A `vora_mesh`.
#' @param domain Which triangles (see [vora_tables()]); by default "evenodd"
#'   when there are segments (holes nested in rings left out), else all.
#' @param crs Coordinate reference system, passed to [sf::st_sfc()].
#' @return An `sf` data frame of POLYGONs with the mean attribute values of
#'   each triangle's vertices, `depth` and `depth_distinct`.
#' @examplesIf requireNamespace("sf", quietly = TRUE)
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
#' vora_as_sf(m)
#' @export
vora_as_sf <- function(mesh, domain = NULL, crs = NA_integer_) {
  if (!requireNamespace("sf", quietly = TRUE)) {
    stop("vora_as_sf() needs the sf package", call. = FALSE)
  }
  check_mesh(mesh)
  if (is.null(domain)) domain <- default_domain(mesh)
  tb <- vora_tables(mesh, domain)
  v <- tb$vertices
  tr <- tb$triangles
  polys <- lapply(seq_len(nrow(tr)), function(i) {
    r <- c(tr$v0[i], tr$v1[i], tr$v2[i], tr$v0[i])
    sf::st_polygon(list(cbind(v$x[r], v$y[r])))
  })
  out <- data.frame(row.names = seq_len(nrow(tr)))
  for (a in vora_attribute_names(mesh)) {
    out[[a]] <- (v[[a]][tr$v0] + v[[a]][tr$v1] + v[[a]][tr$v2]) / 3
  }
  out$depth <- tr$depth
  out$depth_distinct <- tr$depth_distinct
  sf::st_sf(out, geometry = sf::st_sfc(polys, crs = crs))
}
