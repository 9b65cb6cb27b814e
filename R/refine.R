#' Refine a mesh
#'
#' Inserts Steiner points by Delaunay refinement until every triangle of the
#' domain has its smallest angle at least `min_angle` and its area within the
#' bound, or until `steps` points were inserted. Steiner vertices get
#' attributes interpolated linearly from the mesh as it was before the run.
#'
#' Input features inside the domain closer than a millionth of its extent
#' (two points, or a point and a segment) must be resolved with points about
#' that far apart, far more than the area bound implies: the run then warns
#' once, naming the place and the remedies (`min_edge` above that distance,
#' [vora_merge_points()], a `steps` budget).
#'
#' @param mesh A `vora_mesh` with at least three non-collinear vertices.
#' @param min_angle Minimum angle in degrees, from 0 (none) to below 60.
#'   Above about 33 degrees refinement may never end, so a finite `steps` is
#'   then required.
#' @param max_area Global area bound, positive; `Inf` for none. A `units`
#'   value (such as `sf::st_area(p) / 100`) is converted to the units of the
#'   mesh's CRS.
#' @param min_edge Edges shorter than this are never split, and triangles
#'   with such an edge are left as they are; a `units` value is converted
#'   like `max_area`.
#' @param size Local area bound, read at each triangle's centroid:
#'   * a function of `x` and `y` (one point per call) returning one number;
#'   * a regular grid `list(x, y, z)` with increasing, evenly spaced `x` and
#'     `y` and `z` a `length(x)` by `length(y)` matrix, read at the nearest
#'     node;
#'   * a one-layer terra `SpatRaster`, read in the cell that holds the
#'     centroid; cell values are area bounds in the mesh's units.
#'
#'   `NA`, zero or negative values and places more than half a grid step
#'   outside the grid (outside the raster) give no bound there; a source
#'   that gives no bound anywhere warns. A raster in another CRS than the
#'   mesh's is refused. The smallest of `max_area` and `size` applies.
#' @param holes Seed points of holes (two columns, a data frame with `x`
#'   and `y`, or sf points in the mesh's CRS): the regions enclosed by
#'   segments that hold a seed are left out, and `domain` then plays no part.
#'   A seed outside the mesh, or on a segment (within rounding of one), is
#'   refused.
#' @param domain Which triangles to refine when there are no `holes`:
#'   "features" the union of the sf polygon features added with
#'   [vora_add_sf()] (each inside its outer ring and outside its holes,
#'   whatever the other features' rings do), "nonzero" those enclosed by
#'   rings of segments, "evenodd" those at odd nesting depth, "all" the whole
#'   convex hull (see [vora_tables()]). By default (`NULL`) "features" for a
#'   mesh with sf polygons, else "nonzero". The mesh remembers it ("holes"
#'   when `holes` were given; with sf polygons the holes are then cut from
#'   their union) and the readers ([vora_tables()], `plot()`, [vora_as_sf()])
#'   show that domain by default.
#' @param steps Most points to insert; `Inf` for no limit.
#' @param progress Show a progress bar (needs the cli package): the vertices
#'   inserted against an estimate of the run's total, from the bad triangles
#'   still waiting. The bar does not change the run's result.
#' @param max_edge Bound on the length of every edge of the domain's
#'   triangles; `Inf` for none. It applies beside `max_area` and `size`: an
#'   equilateral triangle with edges `max_edge` has the area
#'   `sqrt(3) / 4 * max_edge^2`, so `max_area = sqrt(3) / 4 * h^2` gives
#'   triangles of about edge `h`, while `max_edge = h` bounds every edge by `h`
#'   (a triangle that meets the area bound can still have a longer edge when
#'   it is flat). The refined mesh has no edge longer than `max_edge` in the
#'   domain, constrained edges included.
#' @param region_max_area Area bounds by region, applied to the triangles of
#'   that region only:
#'   * a vector with one value per sf polygon feature added with
#'     [vora_add_sf()] (`NA` for none), in their rows: a triangle takes the
#'     smallest bound of the features that hold it;
#'   * regional points, as Triangle's `-a` reads them from a `.poly` file (the
#'     `regions` of [vora_read_poly()]): a data frame with `x`, `y` and
#'     `max_area` (`NA`, zero or negative for none), optionally `max_edge` (a
#'     bound on edge length for that region) and `attribute`. Each bounds the
#'     region between segments that holds its point (the smallest of several
#'     in one region); with `attribute`, the triangles table gets a column
#'     `region_attribute` with the attribute of the triangle's region (`NA`
#'     where no point lies), as Triangle's `-A` does.
#'
#'   The bound of a region applies beside `max_area`, `size` and `max_edge`.
#' @param keep_segments Constrained edges that refinement never splits, so
#'   that no Steiner point lands on them (Triangle's `-Y`): `TRUE` for every
#'   constrained edge, "boundary" for those between the domain and the rest
#'   of the plane, or ids of input segments (rows of
#'   [vora_input_segments()]); `NULL` (the default) or `FALSE` for none. A
#'   triangle whose circumcentre would encroach a kept edge (lie within the
#'   circle on it as a diameter) is not split: the angle and size bounds are
#'   then not guaranteed next to kept edges, and such triangles stay counted
#'   as `bad` in `vora_counts()$unrefined`.
#' @return The number of inserted vertices, invisibly.
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_refine(m, min_angle = 25, max_area = 0.5)
#' m
#' @export
vora_refine <- function(mesh, min_angle = 20, max_area = Inf, min_edge = 0, size = NULL,
                        holes = NULL, domain = NULL, steps = Inf, progress = interactive(),
                        max_edge = Inf, region_max_area = NULL, keep_segments = NULL) {
  check_mesh(mesh)
  domain <- if (is.null(domain)) refine_default_domain(mesh) else check_domain_word(domain[1])
  if (domain == "features" && !has_features(mesh)) {
    arg_error("domain", "is \"features\", but no sf polygons were added (vora_add_sf())")
  }
  max_area <- in_mesh_units(mesh, max_area, "max_area", 2)
  min_edge <- in_mesh_units(mesh, min_edge, "min_edge", 1)
  scalar_number(min_angle, "min_angle")
  scalar_number(max_area, "max_area")
  scalar_number(min_edge, "min_edge")
  check_steps(steps)
  if (min_angle < 0) arg_error("min_angle", "must be 0 or more degrees")
  if (min_angle >= 60) {
    arg_error("min_angle", "must be below 60 degrees: no triangle has a smaller angle above 60")
  }
  if (min_angle > 33 && !is.finite(steps)) {
    arg_error("min_angle", "above 33 degrees may never finish; give a finite `steps` budget")
  }
  if (max_area <= 0) arg_error("max_area", "must be positive (Inf for no bound)")
  if (min_edge < 0) arg_error("min_edge", "must be 0 or more")
  max_edge <- in_mesh_units(mesh, max_edge, "max_edge", 1)
  scalar_number(max_edge, "max_edge")
  if (max_edge <= 0) arg_error("max_edge", "must be positive (Inf for no bound)")
  regions <- region_bounds(mesh, region_max_area)
  keep <- kept_segments(mesh, keep_segments)
  grid <- list(x = double(), y = double(), z = double())
  fn <- NULL
  if (is.function(size)) {
    fn <- checked_size_function(size)
  } else if (inherits(size, "SpatRaster")) {
    grid <- check_grid(raster_grid(mesh, size))
  } else if (is.list(size)) {
    grid <- check_grid(size)
  } else if (!is.null(size)) {
    arg_error("size", "must be a function of x and y, a grid list(x, y, z) or a terra SpatRaster")
  }
  unbounded <- function() {
    if (is.finite(max_area) || is.finite(max_edge) || length(regions$x) ||
          size_gives_bound(mesh, fn, grid)) {
      return(invisible())
    }
    warning("`size` gives no area bound anywhere in the mesh (NA, zero or negative ",
            "everywhere): only `min_angle` refines", call. = FALSE)
  }
  if (is.null(fn)) unbounded()
  seeds <- if (is.null(holes)) list(x = double(), y = double()) else hole_coords(mesh, holes)
  # The union of sf polygon features: the regions outside all of them are
  # left out by seeds of their own.
  engine_seeds <- seeds
  code <- if (domain == "features") 1L else domain_codes[[domain]]
  if (domain == "features" || length(seeds$x) && has_features(mesh)) {
    fs <- feature_seeds(mesh)
    engine_seeds <- list(x = c(seeds$x, fs$x), y = c(seeds$y, fs$y))
  }
  area <- if (is.finite(max_area)) max_area else -1
  warn_small_feature(.Call(`_vorabel_vora_small_feature_cpp`, mesh, code, engine_seeds$x,
                           engine_seeds$y), min_edge)
  run <- function(budget) {
    on.exit({
      remember_domain(mesh, domain, seeds)
      # summary() counts the triangles below the angle last asked for.
      attr(mesh, "vora_min_angle") <- min_angle
      attr(mesh, "vora_edited") <- NULL
    })
    n <- with_size_messages(if (is.finite(max_edge) || length(regions$x) || keep$mode > 0) {
      .Call(`_vorabel_vora_refine_sized_cpp`, mesh, as.double(min_angle), as.double(area),
            as.double(min_edge), fn, grid$x, grid$y, grid$z, code, engine_seeds$x,
            engine_seeds$y, budget, if (is.finite(max_edge)) max_edge else -1, regions$x,
            regions$y, regions$area, regions$edge, keep$mode, keep$ids)
    } else {
      .Call(`_vorabel_vora_refine_cpp`, mesh, as.double(min_angle), as.double(area),
            as.double(min_edge), fn, grid$x, grid$y, grid$z, code, engine_seeds$x,
            engine_seeds$y, budget)
    })
    note_lacking(mesh, FALSE)
    if (!is.null(fn)) unbounded()
    n
  }
  prior <- if (isTRUE(progress) && is.null(size) && is.null(region_max_area) &&
               !is.finite(max_edge) && is.finite(max_area) &&
               !(length(seeds$x) && has_features(mesh))) {
    area_prior(mesh, domain, max_area, seeds)
  }
  with_progress(mesh, function() run(as.double(steps)), show = isTRUE(progress), prior = prior)
}

# The constrained edges a refinement keeps whole, as the engine reads them:
# mode 0 none, 1 all, 2 those on the domain's boundary, 3 those of input
# segments `ids`.
kept_segments <- function(mesh, keep) {
  if (is.null(keep) || isFALSE(keep)) return(list(mode = 0L, ids = integer()))
  if (isTRUE(keep)) return(list(mode = 1L, ids = integer()))
  if (identical(keep, "boundary")) return(list(mode = 2L, ids = integer()))
  n <- nrow(vora_input_segments(mesh))
  if (!is.numeric(keep) || anyNA(keep) || any(keep != round(keep)) || any(keep < 1) ||
        any(keep > n)) {
    arg_error("keep_segments", sprintf(paste(
      "must be TRUE, \"boundary\" or ids of input segments (whole numbers from 1 to %d)"), n))
  }
  list(mode = 3L, ids = as.integer(keep))
}

# The domain a refinement takes when none is given: the union of sf polygon
# features, else the rings of segments.
refine_default_domain <- function(mesh) if (has_features(mesh)) "features" else "nonzero"

# Seed points of holes, each inside the mesh and clear of every segment: a
# seed on a segment would pick a side by rounding.
hole_coords <- function(mesh, holes) {
  if (inherits(holes, c("sf", "sfc", "sfg", "SpatVector"))) {
    holes <- spatial_points(mesh, holes, "holes")
  } else if (!is.numeric(holes) && !is.data.frame(holes) || NCOL(holes) < 2) {
    arg_error("holes", "must be seed points: a two-column matrix or a data frame with x and y")
  }
  seeds <- if (is.list(holes) && !is.data.frame(holes)) holes else point_coords(holes, NULL, arg = "holes")
  if (!all(is.finite(c(seeds$x, seeds$y)))) arg_error("holes", "must be finite coordinates")
  if (!length(seeds$x) || vora_counts(mesh)$faces == 0) return(seeds)
  at <- face_regions(mesh, seeds$x, seeds$y)$seed
  if (any(at < 0)) arg_error("holes", "row ", which(at < 0)[1], " lies outside the mesh")
  s <- vora_input_segments(mesh)
  if (nrow(s)) {
    tol <- 64 * .Machine$double.eps * max(abs(s))
    for (i in seq_along(seeds$x)) {
      if (min(segment_distance(seeds$x[i], seeds$y[i], s)) <= tol) {
        arg_error("holes", "row ", i, " lies on a segment (or within ", signif(tol, 3),
                  " of one): move it into the hole")
      }
    }
  }
  seeds
}

# Whether a size source gives a bound somewhere: a grid with a positive
# value, or a function positive at the centroid of some triangle of the
# refined mesh (asked until the first bound, at most 1000 triangles spread
# over the tables). The function is asked only after a run, which refuses
# one that edits the mesh.
size_gives_bound <- function(mesh, fn, grid) {
  if (length(grid$z)) return(any(is.finite(grid$z) & grid$z > 0))
  if (is.null(fn)) return(TRUE)
  tb <- raw_tables(mesh)
  tr <- tb$triangles
  if (!nrow(tr)) return(TRUE)
  tr <- tr[unique(round(seq(1, nrow(tr), length.out = min(nrow(tr), 1000)))), , drop = FALSE]
  v <- tb$vertices
  cx <- (v$x[tr$v0] + v$x[tr$v1] + v$x[tr$v2]) / 3
  cy <- (v$y[tr$v0] + v$y[tr$v1] + v$y[tr$v2]) / 3
  for (i in seq_along(cx)) {
    b <- fn(cx[i], cy[i])
    if (is.numeric(b) && length(b) == 1 && is.finite(b) && b > 0) return(TRUE)
  }
  FALSE
}

# Distances from one point to the segments of a matrix of x0, y0, x1, y1.
segment_distance <- function(px, py, s) {
  dx <- s[, 3] - s[, 1]
  dy <- s[, 4] - s[, 2]
  l2 <- dx^2 + dy^2
  t <- ifelse(l2 > 0, ((px - s[, 1]) * dx + (py - s[, 2]) * dy) / l2, 0)
  t <- pmin(pmax(t, 0), 1)
  sqrt((s[, 1] + t * dx - px)^2 + (s[, 2] + t * dy - py)^2)
}

# A sizing function is called as fn(x, y) for one point at a time, straight
# from the native run: wrapping it in R would cost a closure call per face.
checked_size_function <- function(size) {
  f <- formals(args(size))
  if (!is.null(f) && !"..." %in% names(f) && length(f) < 2) {
    arg_error("size", "must be a function of two arguments, x and y")
  }
  size
}

# Runs a refinement call; a sizing result that is not one number is reported
# in the user's terms, and every other condition passes on unchanged.
with_size_messages <- function(expr) {
  withCallingHandlers(expr, error = function(e) {
    if (identical(conditionMessage(e), "Expected single double value")) {
      arg_error("size", "must return one number for one point (a single double, or NA)")
    }
  })
}

# A one-layer terra raster as a grid of cell centres, x and y increasing.
raster_grid <- function(mesh, r) {
  if (!requireNamespace("terra", quietly = TRUE)) arg_error("size", "is a SpatRaster: install terra")
  if (terra::nlyr(r) != 1) arg_error("size", "must be a SpatRaster with one layer")
  wkt <- terra::crs(r)
  if (nzchar(wkt) && requireNamespace("sf", quietly = TRUE)) check_crs(mesh, sf::st_crs(wkt), "size")
  z <- terra::as.matrix(r, wide = TRUE)
  list(x = terra::xFromCol(r, seq_len(terra::ncol(r))),
       y = rev(terra::yFromRow(r, seq_len(terra::nrow(r)))),
       z = t(z[rev(seq_len(nrow(z))), , drop = FALSE]))
}

#' Continue refining a mesh
#'
#' Runs refinement again with the criteria of the last [vora_refine()] call,
#' continuing where a budgeted run stopped.
#'
#' @param mesh A refined `vora_mesh`.
#' @param steps Most points to insert; `Inf` for no limit.
#' @inheritParams vora_refine
#' @return The number of inserted vertices, invisibly.
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_refine(m, max_area = 0.1, steps = 10)
#' vora_step(m, 10)
#' @export
vora_step <- function(mesh, steps = Inf, progress = interactive()) {
  check_mesh(mesh)
  check_steps(steps)
  # A run that builds a new engine (the mesh was edited) is measured; one that
  # continues an engine was measured when that engine was built.
  if (vora_counts(mesh)$refined) {
    warn_small_feature(.Call(`_vorabel_vora_small_feature_cpp`, mesh, NA_integer_, double(),
                             double()), vora_counts(mesh)$min_edge_length)
  }
  run <- function() {
    n <- with_size_messages(.Call(`_vorabel_vora_step_cpp`, mesh, step_budget(steps)))
    attr(mesh, "vora_edited") <- NULL
    note_lacking(mesh, FALSE)
    n
  }
  with_progress(mesh, run, continue = TRUE, show = isTRUE(progress), fn = "vora_step")
}

# Warns when the domain holds input features closer than a millionth of its
# extent and no `min_edge` protects them: Delaunay refinement must resolve
# them, with points about that far apart around them, which can take far more
# points (and time) than the area bound implies. `found` is c(distance, x, y,
# extent) as the library measures the domain a run refines.
warn_small_feature <- function(found, min_edge) {
  d <- found[1]
  extent <- found[4]
  if (is.na(d) || is.na(extent) || extent <= 0 || d >= 1e-6 * extent) return(invisible())
  if (min_edge > d) return(invisible())
  warning(sprintf(paste0(
    "input features %s apart near (%s, %s), %s of the domain's extent: refinement may ",
    "insert far more points than the area bound implies; give `min_edge` above that ",
    "distance, merge nearby points with vora_merge_points(), or bound the run with `steps`"),
    # A distance that rounds to zero is below what the coordinates resolve.
    if (d > 0) format(signif(d, 3)) else "less than a rounding step",
    format(found[2], digits = 10), format(found[3], digits = 10),
    if (d > 0) format(signif(d / extent, 2)) else "about 0"), call. = FALSE)
}

step_budget <- function(steps) {
  if (!is.finite(steps) || steps >= .Machine$integer.max) return(-1L)
  as.integer(max(0, trunc(steps)))
}

scalar_number <- function(x, arg) {
  if (!is.numeric(x) || length(x) != 1 || is.na(x)) arg_error(arg, "must be a single number")
}

check_steps <- function(steps) {
  if (!is.numeric(steps) || length(steps) != 1 || is.na(steps) || steps < 0) {
    arg_error("steps", "must be a non-negative number or Inf")
  }
}

check_grid <- function(size) {
  if (!all(c("x", "y", "z") %in% names(size))) arg_error("size", "grid must be list(x, y, z)")
  gx <- as.double(size$x)
  gy <- as.double(size$y)
  z <- size$z
  for (g in list(list(gx, "x"), list(gy, "y"))) {
    v <- g[[1]]
    if (length(v) < 1 || anyNA(v)) arg_error("size", "grid ", g[[2]], " must be non-empty numbers")
    if (length(v) > 1) {
      d <- diff(v)
      if (any(d <= 0)) arg_error("size", "grid ", g[[2]], " must be increasing")
      if (max(abs(d - mean(d))) > 1e-8 * max(abs(v), 1)) {
        arg_error("size", "grid ", g[[2]], " must be evenly spaced")
      }
    }
  }
  if (length(z) != length(gx) * length(gy)) {
    arg_error("size", "grid z must be a length(x) by length(y) matrix")
  }
  if (!is.null(dim(z)) && !identical(as.integer(dim(z)), c(length(gx), length(gy)))) {
    arg_error("size", "grid z must be a length(x) by length(y) matrix")
  }
  list(x = gx, y = gy, z = as.double(z))
}

# Makes one native run with a progress bar. The run reports, at most every
# 0.2 s, the vertices it has inserted and the bad faces still queued; the bar
# shows the vertices against an estimate of the run's total that the reports
# refine (see progress_estimate()). At the end the bar shows the vertices
# inserted against that total: all of it when the run finished, the share
# done when its budget ended it. A budgeted run leaves its count and estimate
# on the mesh, and vora_step() (`continue`) carries the bar on from there.
# The bar changes nothing in the run: the result is that of a run without it.
with_progress <- function(mesh, run, continue = FALSE, show = TRUE, fn = "vora_refine",
                          prior = NULL) {
  prev <- if (continue) attr(mesh, "vora_progress_run", exact = TRUE)
  attr(mesh, "vora_progress_run") <- NULL
  offset <- if (is.null(prev)) 0 else prev$done
  # A continued run expects what its earlier part's estimate left.
  if (!is.null(prev)) prior <- max(0, prev$total - prev$done)
  est <- progress_estimate(offset, prev$total, prior = prior)
  bar <- NULL
  if (show && requireNamespace("cli", quietly = TRUE)) {
    bar <- cli::cli_progress_bar("Refining", total = NA, .auto_close = FALSE)
    if (offset > 0) cli::cli_progress_update(id = bar, set = offset, total = prev$total)
    attr(mesh, "vorabel_progress") <- function(done, queued) {
      cli::cli_progress_update(id = bar, set = offset + done, total = est$update(done, queued))
    }
  }
  on.exit({
    attr(mesh, "vorabel_progress") <- NULL
    if (!is.null(bar)) cli::cli_progress_done(id = bar, result = "auto")
  })
  n <- interrupt_noted(mesh, run, fn)
  done <- offset + n
  u <- vora_counts(mesh)$unrefined
  total <- done
  if (isTRUE(as.logical(u[["budgetHit"]]))) {
    total <- est$final(n, u[["bad"]])
    attr(mesh, "vora_progress_run") <- list(done = done, total = total)
  }
  if (!is.null(bar)) {
    cli::cli_progress_update(id = bar, set = done, total = max(total, 1), force = TRUE)
  }
  invisible(n)
}

# Runs a refinement; when the user interrupts it, says in one line how many
# vertices it had inserted (the mesh keeps them), then passes the interrupt
# on to the caller's handlers, or back to the prompt.
interrupt_noted <- function(mesh, run, fn) {
  before <- vora_counts(mesh)$steiner
  tryCatch(run(), interrupt = function(cond) {
    n <- vora_counts(mesh)$steiner - before
    message(sprintf("%s(): interrupted after inserting %d vertices; the mesh keeps them, ", fn, n),
            "and vora_step() continues the refinement")
    signalCondition(cond)
    invokeRestart("abort")
  })
}

# Vertices a refinement under a global area bound inserts, about: such runs
# end with about one vertex per 1.3 `max_area` of the domain (1.2 to 1.3 over
# angles 0 to 30 degrees and bounds 1e-2 to 1e-6 of a 4 by 3 square with a
# hole). With hole seeds, the domain is what the engine keeps of the regions
# between constraints: all but the outside and the regions of the seeds.
area_prior <- function(mesh, domain, max_area, seeds = NULL) {
  if (length(seeds$x)) {
    tb <- raw_tables(mesh)
    reg <- face_regions(mesh, seeds$x, seeds$y)
    tr <- tb$triangles[reg$face > 0 & !reg$face %in% reg$seed, , drop = FALSE]
  } else {
    tb <- vora_tables(mesh, domain)
    tr <- tb$triangles
  }
  v <- tb$vertices
  if (!nrow(tr)) return(NULL)
  area <- sum(((v$x[tr$v1] - v$x[tr$v0]) * (v$y[tr$v2] - v$y[tr$v0]) -
                 (v$y[tr$v1] - v$y[tr$v0]) * (v$x[tr$v2] - v$x[tr$v0])) / 2)
  more <- area / (1.3 * max_area) - length(unique(c(tr$v0, tr$v1, tr$v2)))
  if (more > 0) more
}

# The total a progress bar shows, from the reports of a run: `offset`
# vertices inserted by earlier parts of the run, `total` their estimate,
# `prior` the vertices the run is expected to insert (area_prior()), which
# holds while the queue does not promise more.
#
# Each insertion takes one face from the queue and queues the new bad faces
# it makes, on average `b` of them, read from how the queue changed between
# reports (smoothed). While b < 1 the work left is a geometric series, the
# queue times 1 / (1 - b); while the queue grows it is taken as 8 times the
# queue. So that the time left does not grow while insertions go on at a
# steady rate, after the first two seconds the total is capped where the
# time left, at the average rate, counts down with the clock; once the
# vertices come within 2% of the cap the estimate applies again.
progress_estimate <- function(offset, total = NULL, clock = seconds_since(Sys.time()),
                              prior = NULL) {
  last <- list(done = 0, queued = NA_real_, b = NA_real_, shown = if (is.null(total)) NA else total,
               time = 0, factor = 1)
  factor_of <- function(b) if (is.na(b)) 1 else min(8, max(0.25, 1 / (1 - min(b, 0.875))))
  update <- function(done, queued) {
    if (!is.na(last$queued) && done > last$done) {
      b <- 1 + (queued - last$queued) / (done - last$done)
      last$b <<- if (is.na(last$b)) b else 0.7 * last$b + 0.3 * b
    }
    last$factor <<- factor_of(last$b)
    estimate <- offset + done + queued * last$factor
    if (!is.null(prior)) estimate <- max(offset + prior, offset + done + queued)
    now <- clock()
    shown <- estimate
    if (now > 2 && done > 0 && !is.na(last$shown)) {
      rate <- done / now
      left <- max(0, (last$shown - offset - last$done) / rate - (now - last$time))
      cap <- offset + done + rate * left
      if (offset + done < 0.98 * cap) shown <- min(estimate, cap)
    }
    last$done <<- done
    last$queued <<- queued
    last$time <<- now
    last$shown <<- max(shown, offset + done + 1)
    last$shown
  }
  # The total of a run its budget ended, `inserted` vertices and `bad` faces
  # still waiting: the last estimate the bar showed, else the expected total,
  # else the queue's work; the queue's length alone says little of the work
  # left while it grows.
  final <- function(inserted, bad) {
    guess <- if (!is.na(last$shown)) last$shown else if (!is.null(prior)) offset + prior else
      offset + inserted + bad * last$factor
    ceiling(max(guess, offset + inserted + 1))
  }
  list(update = update, final = final)
}

seconds_since <- function(start) function() as.numeric(difftime(Sys.time(), start, units = "secs"))
