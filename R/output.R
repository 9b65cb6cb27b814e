#' Read a mesh as data frames
#'
#' Reads the vertices (with coordinates, attributes, origin and id), the
#' triangles of a domain (with their depths) and the constrained edges as data
#' frames that refer to vertices by row.
#'
#' @param mesh A `vora_mesh`.
#' @param domain Which triangles:
#'   * "all": the convex hull, less what refinement left outside its hull
#'     constraints;
#'   * "nonzero": the triangles inside at least one ring of segments;
#'   * "evenodd": the triangles at odd depth, so that a ring inside a ring
#'     is a hole;
#'   * "features": the union of the sf polygon features added with
#'     [vora_add_sf()], as sf defines them: inside a feature's outer ring and
#'     outside its holes, whatever other features' rings do;
#'   * "holes": what the seed points of the last refinement left, that is
#'     every triangle that neither a seed nor the outside reaches without
#'     crossing a segment or the boundary that an earlier refinement closed
#'     (cut from the union of the features for a mesh with sf polygons); the
#'     rule the refinement itself uses.
#'
#'   By default (`NULL`) the domain the mesh was last refined for (see
#'   [vora_refine()]); before any refinement "features" for a mesh with sf
#'   polygons, else "nonzero" when the mesh has segments and "all" when it
#'   has none. Without segments every rule gives
#'   all triangles. `plot()`, [vora_as_sf()] and `summary()` share this
#'   default.
#' @param elements "p1" for the triangles' three corners; "p2" for
#'   quadratic 6-node triangles: a node at the midpoint of every edge of the
#'   domain's triangles is appended to the vertices (its coordinates and
#'   attribute values the means of the edge's ends, `origin` and `id` `NA`),
#'   and `triangles` gains `m01`, `m12`, `m20`, the rows of the midpoints of
#'   the edges `v0`-`v1`, `v1`-`v2` and `v2`-`v0`.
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
#'   `region`, the row of the first feature (by row) that holds the triangle,
#'   `NA` exactly outside all of them, and `regions`, a list of the rows of
#'   every feature that holds it (more than one where features overlap).
#'   They are decided once per set of triangles between segments, by a
#'   point far inside one of its triangles tested against the input rings
#'   with robust predicates.
#'
#'   After a refinement with regional points that carry an `attribute`
#'   (`region_max_area` of [vora_refine()]), `triangles` also has
#'   `region_attribute`, the attribute of the triangle's region.
#'
#'   `segments` has the constrained edges as vertex rows (`v0`, `v1`), the
#'   smallest input segment id along them (`segment`) and how many segments
#'   run along them (`count`).
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_tables(m)
#' @export
vora_tables <- function(mesh, domain = NULL, elements = c("p1", "p2")) {
  elements <- one_of(elements)
  if (elements == "p2") {
    return(p2_tables(vora_tables(mesh, domain), vora_attribute_names(mesh)))
  }
  check_mesh(mesh)
  domain_view(mesh, resolve_domain(mesh, domain))$tables
}

# The tables of a domain with what the native readers need to number its
# triangles as they do: the selection code of the tables routine and `rows`,
# the renumbering of that code's triangle rows (empty when they are kept as
# they are; NA for a dropped row). Kept for the mesh's current state.
domain_view <- function(mesh, domain) {
  cached(mesh, paste0("view:", domain), {
    attrs <- !is.null(attr(mesh, "vora_region_attributes", exact = TRUE))
    if (!domain %in% c("holes", "features") && !has_features(mesh) && !attrs) {
      code <- domain_codes[[domain]]
      list(tables = label_origins(.Call(`_vorabel_vora_tables_cpp`, mesh, code)), code = code,
           rows = integer())
    } else {
      # The tables of every triangle, shared with the vertex readers.
      tb <- raw_tables(mesh)
      d <- domain_rows(mesh, domain)
      if (!is.null(d$features)) {
        tb$triangles$region <- feature_first(d$features)
        tb$triangles$regions <- feature_sets(d$features)
      }
      if (attrs) tb$triangles$region_attribute <- region_attributes(mesh)
      keep <- if (is.null(d$keep)) kept_of(d$rows, nrow(tb$triangles)) else d$keep
      tb$triangles <- kept_rows(tb$triangles, keep)
      list(tables = tb, code = 0L, rows = d$rows)
    }
  })
}

# The rows of a data frame where `keep` is TRUE, renumbered from 1: the
# columns are taken one by one, as `[.data.frame` would take them after
# checking row names that a table from the mesh never repeats.
kept_rows <- function(df, keep) {
  if (all(keep)) return(df)
  rows <- which(keep)
  out <- lapply(df, `[`, rows)
  attributes(out) <- list(names = names(df), class = "data.frame",
                          row.names = .set_row_names(length(rows)))
  out
}

# The selection code and row renumbering of a domain (see domain_view()),
# without reading the tables where the code alone picks the triangles.
domain_numbering <- function(mesh, domain) {
  domain <- if (is.null(domain)) mesh_domain(mesh) else resolve_domain(mesh, domain)
  if (domain %in% names(domain_codes) && !has_features(mesh)) {
    return(list(code = domain_codes[[domain]], rows = integer()))
  }
  if (domain %in% c("holes", "features")) {
    return(list(code = 0L, rows = domain_rows(mesh, domain)$rows))
  }
  v <- domain_view(mesh, domain)
  list(code = v$code, rows = v$rows)
}

# The new row of every row that `keep` keeps, NA for the others; empty when
# all are kept.
row_renumbering <- function(keep) {
  if (all(keep)) return(integer())
  rows <- rep(NA_integer_, length(keep))
  rows[keep] <- seq_len(sum(keep))
  rows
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
  cached(mesh, "raw", label_origins(.Call(`_vorabel_vora_tables_cpp`, mesh, 0L)))
}

# The vertices' origin codes 0, 1, 2 as a factor of their names.
origin_levels <- c("input", "crossing", "steiner")
# The codes become the factor's own codes: factor() would match a string per
# vertex.
label_origins <- function(tb) {
  tb$vertices$origin <- structure(as.integer(tb$vertices$origin) + 1L, levels = origin_levels,
                                  class = "factor")
  tb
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
#' Counts the vertices by origin, the triangles, segments and constrained
#' edges without reading the tables, and reports how the last refinement run
#' ended.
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
#' The live input segments by their end coordinates, as they were added (a
#' segment that crossings split is still one row).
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
#' mean of the triangle's corners), by input polygon or by a quality measure,
#' with the input segments over them.
#'
#' @param x A `vora_mesh`.
#' @param fill Name of an attribute to colour the triangles by, "region" to
#'   colour them by the input polygon that holds them (see [vora_add_sf()]),
#'   a column of [vora_quality()] such as "min_angle" (an attribute of that
#'   name comes first), or `NULL`.
#' @param domain Which triangles to draw (see [vora_tables()]); by default
#'   the domain of the last refinement.
#' @param col Fill colour of the triangles when `fill` is `NULL`: one colour,
#'   or one per row of `vora_tables(x, domain)$triangles`; `NA` for none.
#' @param border Colour of the triangle edges, `NA` for none.
#' @param lwd,lty Width and type of the triangle edges.
#' @param segments Draw the input segments: `TRUE`, `FALSE` or their colour.
#' @param palette The colours for `fill`: the name of an [grDevices::hcl.colors()]
#'   palette such as "Blues", a function of n returning n colours, or a
#'   vector of colours to interpolate.
#' @param legend For `fill`: `TRUE` to place the legend in the corner where it
#'   covers the fewest triangles, a position word of [graphics::legend()]
#'   ("bottomleft", "top", ...) or `FALSE` for none. A field whose values
#'   vary is shown in at least six labelled classes; an attribute that is the
#'   same everywhere (up to rounding) is drawn in one colour.
#' @param add Draw over the current plot instead of starting a new one.
#' @param ... Graphical parameters for [graphics::plot.default()] such as
#'   `xlim`, `ylim`, `asp` (1 unless given), `xlab`, `ylab`, `main`, `axes`.
#'   Arguments that are none of these are ignored with one warning.
#' @return `x`, invisibly.
#' @examples
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
#' vora_refine(m, max_area = 0.2)
#' plot(m, fill = "z")
#' plot(m, fill = "z", palette = "Blues", legend = "bottomright", border = NA)
#' plot(m, col = "lightblue", segments = "red", xlim = c(0, 2), main = "left half")
#' @export
plot.vora_mesh <- function(x, fill = NULL, domain = NULL, col = NA, border = "grey40",
                           lwd = 0.5, lty = 1, segments = TRUE, palette = "viridis",
                           legend = !is.null(fill), add = FALSE, ...) {
  check_mesh(x)
  pal <- palette_colours(palette)
  seg_col <- segment_colour(segments)
  where <- legend_place(legend)
  tb <- domain_triangles(x, domain)
  v <- tb$vertices
  tr <- tb$triangles
  if (!isTRUE(add)) {
    args <- utils::modifyList(list(x = NA, type = "n", asp = 1, xlab = "x", ylab = "y",
                                   xlim = if (nrow(v)) range(v$x) else c(0, 1),
                                   ylim = if (nrow(v)) range(v$y) else c(0, 1)),
                              plot_arguments(list(...)))
    do.call(graphics::plot.default, args)
  }
  if (nrow(tr)) {
    idx <- rbind(tr$v0, tr$v1, tr$v2, NA)
    shades <- NULL
    if (!is.null(fill)) {
      shades <- fill_shades(fill_values(x, tb, fill), pal)
      col <- shades$col
    } else if (length(col) != 1 && length(col) != nrow(tr)) {
      arg_error("col", "must be one colour or one per triangle (", nrow(tr), ")")
    }
    graphics::polygon(v$x[idx], v$y[idx], col = col, border = border, lwd = lwd, lty = lty)
    if (!is.null(shades$legend) && !is.null(where)) {
      at <- if (identical(where, "auto")) emptiest_corner(v, tr, shades$legend, fill) else where
      graphics::legend(at, legend = shades$legend$labels, fill = shades$legend$col,
                       title = fill, bg = "white", cex = 0.8, inset = 0.01)
    }
  }
  if (!is.null(seg_col)) {
    s <- vora_input_segments(x)
    if (nrow(s)) graphics::segments(s[, 1], s[, 2], s[, 3], s[, 4], col = seg_col, lwd = 1.5)
  }
  invisible(x)
}

# Colours of a palette argument: 64 of them.
palette_colours <- function(palette) {
  if (is.function(palette)) return(palette(64))
  if (is.character(palette) && length(palette) == 1 && !is_colour(palette)) {
    if (!tolower(gsub("[-_ ]", "", palette)) %in%
        tolower(gsub("[-_ ]", "", grDevices::hcl.pals()))) {
      arg_error("palette", "must be an hcl.colors() palette name (see hcl.pals()), ",
                "a function of n or a vector of colours; \"", palette, "\" is none")
    }
    return(grDevices::hcl.colors(64, palette))
  }
  if (is.character(palette) && length(palette) >= 1 && all(is_colour(palette))) {
    return(grDevices::colorRampPalette(palette)(64))
  }
  arg_error("palette", "must be an hcl.colors() palette name (see hcl.pals()), ",
            "a function of n or a vector of colours")
}

is_colour <- function(x) {
  vapply(x, function(c) !inherits(try(grDevices::col2rgb(c), silent = TRUE), "try-error"),
         logical(1))
}

segment_colour <- function(segments) {
  if (isTRUE(segments)) return("black")
  if (isFALSE(segments)) return(NULL)
  if (is.character(segments) && length(segments) == 1 && is_colour(segments)) return(segments)
  arg_error("segments", "must be TRUE, FALSE or a colour")
}

legend_words <- c("bottomright", "bottom", "bottomleft", "left", "topleft", "top", "topright",
                  "right", "center")

# "auto" (the emptiest corner), a position word, or NULL for no legend.
legend_place <- function(legend) {
  if (isTRUE(legend)) return("auto")
  if (isFALSE(legend)) return(NULL)
  if (is.character(legend) && length(legend) == 1 && legend %in% legend_words) return(legend)
  arg_error("legend", "must be TRUE, FALSE or one of ",
            paste0("\"", legend_words, "\"", collapse = ", "))
}

# The arguments of `...` that plot.default() and par() take; the others are
# dropped with one warning that names them all.
plot_arguments <- function(dots) {
  known <- c(names(formals(graphics::plot.default)), names(graphics::par(no.readonly = FALSE)))
  odd <- setdiff(names(dots), known)
  if (length(odd) || (length(dots) && is.null(names(dots)))) {
    warning(user_function(), "(): ignored arguments that are no graphical parameters: ",
            paste(c(odd, if (any(!nzchar(names(dots)))) "(unnamed)"), collapse = ", "),
            call. = FALSE)
  }
  dots[names(dots) %in% known & nzchar(names(dots))]
}

# Colours of values from a palette and, where the values vary, a legend of
# at least six labelled classes; values equal up to rounding take one colour.
fill_shades <- function(val, pal) {
  if (!any(is.finite(val))) {
    return(list(col = rep(NA_character_, length(val)), legend = NULL))
  }
  rng <- range(val, na.rm = TRUE, finite = TRUE)
  flat <- diff(rng) <= 64 * .Machine$double.eps * max(abs(rng))
  mid <- pal[(length(pal) + 1) %/% 2]
  if (flat) {
    return(list(col = ifelse(is.na(val), NA_character_, mid),
                legend = list(labels = format(signif(mean(rng), 6)), col = mid)))
  }
  col <- pal[palette_index(val, rng)]
  at <- pretty(rng, 8)
  at <- at[at >= rng[1] & at <= rng[2]]
  if (length(at) < 6) at <- seq(rng[1], rng[2], length.out = 6)
  at <- signif(at, 4)
  list(col = col, legend = list(labels = format(at), col = pal[palette_index(pmin(pmax(at, rng[1]), rng[2]), rng)]))
}

# Where the legend goes: beside the map where the plot leaves room for it
# (its top-left corner, in user coordinates), else the corner of the plot
# where it covers the fewest triangle centroids.
emptiest_corner <- function(v, tr, lg, title) {
  box <- function(w) {
    graphics::legend(w, legend = lg$labels, fill = lg$col, title = title, cex = 0.8,
                     inset = 0.01, plot = FALSE)$rect
  }
  r <- box("topright")
  usr <- graphics::par("usr")
  if (usr[2] - max(v$x) >= r$w) return(list(x = usr[2] - r$w, y = usr[4]))
  if (min(v$x) - usr[1] >= r$w) return(list(x = usr[1], y = usr[4]))
  if (usr[4] - max(v$y) >= r$h) return(list(x = usr[2] - r$w, y = usr[4]))
  if (min(v$y) - usr[3] >= r$h) return(list(x = usr[2] - r$w, y = usr[3] + r$h))
  cx <- (v$x[tr$v0] + v$x[tr$v1] + v$x[tr$v2]) / 3
  cy <- (v$y[tr$v0] + v$y[tr$v1] + v$y[tr$v2]) / 3
  corners <- c("topright", "bottomright", "bottomleft", "topleft")
  covered <- vapply(corners, function(w) {
    r <- box(w)
    sum(cx >= r$left & cx <= r$left + r$w & cy <= r$top & cy >= r$top - r$h)
  }, numeric(1))
  corners[which.min(covered)]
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

