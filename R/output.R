#' Read a mesh as data frames
#'
#' @param mesh A `vora_mesh`.
#' @param domain Which triangles:
#'   * "all": the convex hull, less what refinement left outside its hull
#'     constraints;
#'   * "nonzero": the triangles inside at least one ring of segments;
#'   * "evenodd": the triangles at odd depth, so that a ring inside a ring
#'     is a hole;
#'   * "holes": what the seed points of the last refinement left, that is
#'     every triangle that no seed reaches without crossing a segment.
#'
#'   By default (`NULL`) the domain the mesh was last refined for (see
#'   [vora_refine()]); before any refinement "nonzero" when the mesh has
#'   segments and "all" when it has none. Without segments every rule gives
#'   all triangles. `plot()`, [vora_as_sf()] and `summary()` share this
#'   default.
#' @return `vora_tables()`: a list of the data frames `vertices` (x, y,
#'   attributes, origin, id), `triangles` and `segments`. The others return
#'   one of them.
#'
#'   `triangles` has the rows of the triangle's corners in the vertices table
#'   (`v0`, `v1`, `v2`, counterclockwise) and two depths:
#'   * `depth`: how many segments a path from the outside of the mesh must
#'     cross at least to reach the triangle, a segment counted once for every
#'     input segment that runs along it;
#'   * `depth_distinct`: the same with every crossed edge counted once.
#'
#'   One ring gives depth 1 inside it, an island ring inside it depth 2. Two
#'   polygons that share a border (a partition) make that border count twice
#'   in `depth`, so `depth` is then 1, 3, 5 ... while `depth_distinct` counts
#'   the borders crossed. "nonzero" keeps `depth > 0`, "evenodd" keeps odd
#'   `depth`:
#'
#'   ```
#'   +-----------------+   outside: depth 0
#'   |  1    +-----+   |   lake:    depth 1   nonzero: kept   evenodd: kept
#'   |       |  2  |   |   island:  depth 2   nonzero: kept   evenodd: hole
#'   |       +-----+   |
#'   +-----------------+
#'   ```
#'
#'   When polygons were added with [vora_add_sf()], `triangles` also has
#'   `region`: the row of the input polygon that holds the triangle, or `NA`
#'   where none or several do.
#'
#'   `segments` has the constrained edges as vertex rows (`v0`, `v1`), the
#'   smallest input segment id along them (`segment`) and how many segments
#'   run along them (`count`).
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_tables(m)
#' @export
vora_tables <- function(mesh, domain = NULL) {
  check_mesh(mesh)
  domain_view(mesh, resolve_domain(mesh, domain))$tables
}

# The tables of a domain with what the native readers need to number its
# triangles as they do: the selection code of the tables routine and `rows`,
# the renumbering of that code's triangle rows (empty when they are kept as
# they are; NA for a dropped row). Kept for the mesh's current state.
domain_view <- function(mesh, domain) {
  cached(mesh, paste0("view:", domain), {
    code <- if (domain == "holes") 0L else domain_codes[[domain]]
    tb <- .Call(`_vorabel_vora_tables_cpp`, mesh, code)
    rows <- integer()
    if (domain == "holes") {
      n <- nrow(tb$triangles)
      tb <- drop_hole_triangles(tb, attr(mesh, "vora_holes", exact = TRUE))
      kept <- attr(tb, "kept")
      attr(tb, "kept") <- NULL
      if (length(kept) < n) {
        rows <- rep(NA_integer_, n)
        rows[kept] <- seq_along(kept)
      }
    }
    if (!is.null(attr(mesh, "vora_regions", exact = TRUE))) {
      tb$triangles$region <- triangle_regions(mesh, tb$vertices, tb$triangles, tb$segments)
    }
    list(tables = tb, code = code, rows = rows)
  })
}

# The selection code and row renumbering of a domain (see domain_view()),
# without reading the tables where the code alone picks the triangles.
domain_rows <- function(mesh, domain) {
  domain <- if (is.null(domain)) mesh_domain(mesh) else resolve_domain(mesh, domain)
  if (domain %in% names(domain_codes)) return(list(code = domain_codes[[domain]], rows = integer()))
  v <- domain_view(mesh, domain)
  list(code = v$code, rows = v$rows)
}

#' @rdname vora_tables
#' @export
vora_vertices <- function(mesh) raw_tables(mesh)$vertices

#' @rdname vora_tables
#' @export
vora_triangles <- function(mesh, domain = NULL) vora_tables(mesh, domain)$triangles

#' @rdname vora_tables
#' @export
vora_segments <- function(mesh) raw_tables(mesh)$segments

# The tables of every triangle, without regions.
raw_tables <- function(mesh) {
  check_mesh(mesh)
  cached(mesh, "raw", .Call(`_vorabel_vora_tables_cpp`, mesh, 0L))
}

# The tables of a domain with, per triangle, the mean of each attribute over
# its three corners: what plot() colours by and vora_as_sf() reports.
domain_triangles <- function(mesh, domain) {
  tb <- vora_tables(mesh, domain)
  v <- tb$vertices
  tr <- tb$triangles
  means <- lapply(stats::setNames(nm = vora_attribute_names(mesh)), function(a) {
    (v[[a]][tr$v0] + v[[a]][tr$v1] + v[[a]][tr$v2]) / 3
  })
  tb$means <- as.data.frame(means, optional = TRUE)
  if (!length(means)) tb$means <- data.frame(row.names = seq_len(nrow(tr)))
  tb
}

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

#' Plot a mesh
#'
#' Draws the triangles of the domain, optionally filled by an attribute (the
#' mean of the triangle's corners) or by input polygon, with the input
#' segments over them.
#'
#' @param x A `vora_mesh`.
#' @param fill Name of an attribute to colour the triangles by, "region" to
#'   colour them by the input polygon that holds them (see [vora_add_sf()]),
#'   a column of [vora_quality()] such as "min_angle" (an attribute of that
#'   name comes first), or `NULL`.
#' @param domain Which triangles to draw (see [vora_tables()]); by default
#'   the domain of the last refinement.
#' @param border Colour of the triangle edges.
#' @param segments Draw the input segments.
#' @param palette Function of n returning n colours.
#' @param legend Draw a legend for `fill`.
#' @param add Draw over the current plot instead of starting a new one.
#' @param ... Graphical parameters for [graphics::plot.default()] such as
#'   `xlim`, `ylim`, `asp` (1 unless given), `xlab`, `ylab`, `main`, `axes`.
#' @return `x`, invisibly.
#' @examples
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
#' vora_refine(m, max_area = 0.2)
#' plot(m, fill = "z")
#' plot(m, xlim = c(0, 2), main = "left half", border = "white", legend = FALSE)
#' @export
plot.vora_mesh <- function(x, fill = NULL, domain = NULL, border = "grey40", segments = TRUE,
                           palette = function(n) grDevices::hcl.colors(n, "viridis"),
                           legend = !is.null(fill), add = FALSE, ...) {
  check_mesh(x)
  tb <- domain_triangles(x, domain)
  v <- tb$vertices
  tr <- tb$triangles
  if (!isTRUE(add)) {
    args <- utils::modifyList(list(x = NA, type = "n", asp = 1, xlab = "x", ylab = "y",
                                   xlim = if (nrow(v)) range(v$x) else c(0, 1),
                                   ylim = if (nrow(v)) range(v$y) else c(0, 1)),
                              list(...))
    do.call(graphics::plot.default, args)
  }
  if (nrow(tr)) {
    idx <- rbind(tr$v0, tr$v1, tr$v2, NA)
    col <- NA
    if (!is.null(fill)) {
      val <- fill_values(x, tb, fill)
      pal <- palette(64)
      rng <- range(val, na.rm = TRUE)
      if (!all(is.finite(rng))) rng <- c(0, 1)
      col <- pal[palette_index(val, rng)]
    }
    graphics::polygon(v$x[idx], v$y[idx], col = col, border = border, lwd = 0.5)
    if (!is.null(fill) && legend && all(is.finite(rng))) {
      at <- pretty(rng, 5)
      at <- at[at >= rng[1] & at <= rng[2]]
      # A flat or narrow range may hold no pretty value: show its ends.
      if (!length(at)) at <- unique(rng)
      graphics::legend("topright", legend = format(at), fill = pal[palette_index(at, rng)],
                       title = fill, bg = "white", cex = 0.8)
    }
  }
  if (segments) {
    s <- vora_input_segments(x)
    if (nrow(s)) graphics::segments(s[, 1], s[, 2], s[, 3], s[, 4], col = "black", lwd = 1.5)
  }
  invisible(x)
}

fill_values <- function(mesh, tb, fill) {
  if (!is.character(fill) || length(fill) != 1) arg_error("fill", "must be one attribute name")
  if (fill == "region" && !is.null(tb$triangles$region)) return(tb$triangles$region)
  if (fill %in% names(tb$means)) return(tb$means[[fill]])
  q <- quality_of(tb)
  if (!fill %in% names(q)) {
    arg_error("fill", "must name an attribute of the mesh, a column of vora_quality()",
              if (!is.null(tb$triangles$region)) " or be \"region\"")
  }
  q[[fill]]
}

# Colour index 1..64 of values within a range; a flat range takes the middle.
palette_index <- function(val, rng) {
  if (diff(rng) > 0) 1 + floor(63.999 * (val - rng[1]) / diff(rng)) else rep(32, length(val))
}

