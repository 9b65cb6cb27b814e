#' Refine a mesh
#'
#' Inserts Steiner points by Delaunay refinement until every triangle of the
#' domain has its smallest angle at least `min_angle` and its area within the
#' bound, or until `steps` points were inserted. Steiner vertices get
#' attributes interpolated linearly from the mesh as it was before the run.
#'
#' @param mesh A `vora_mesh` with at least three non-collinear vertices.
#' @param min_angle Minimum angle in degrees, from 0 (none) to below 60.
#'   Above about 33 degrees refinement may never end, so a finite `steps` is
#'   then required.
#' @param max_area Global area bound, positive; `Inf` for none.
#' @param min_edge Edges shorter than this are never split, and triangles
#'   with such an edge are left as they are.
#' @param size Local area bound, read at each triangle's centroid:
#'   * a function of `x` and `y` (one point per call) returning one number;
#'   * a regular grid `list(x, y, z)` with increasing, evenly spaced `x` and
#'     `y` and `z` a `length(x)` by `length(y)` matrix, read at the nearest
#'     node;
#'   * a one-layer terra `SpatRaster`, read in the cell that holds the
#'     centroid; cell values are area bounds in the mesh's units.
#'
#'   `NA`, zero or negative values and places more than half a grid step
#'   outside the grid (outside the raster) give no bound there. The smallest
#'   of `max_area` and `size` applies.
#' @param holes Seed points of holes (two columns, a data frame with `x`
#'   and `y`, or sf points): the regions enclosed by segments that hold a seed are left out,
#'   and `domain` then plays no part.
#' @param domain Which triangles to refine when there are no `holes`:
#'   "nonzero" those enclosed by rings of segments, "evenodd" those at odd
#'   nesting depth, "all" the whole convex hull (see [vora_tables()]). The
#'   mesh remembers it ("holes" when `holes` were given) and the readers
#'   ([vora_tables()], `plot()`, [vora_as_sf()]) show that domain by
#'   default.
#' @param steps Most points to insert; `Inf` for no limit.
#' @param progress Show a progress bar (needs the cli package): the vertices
#'   inserted against an estimate of the run's total, from the bad triangles
#'   still waiting. The bar does not change the run's result.
#' @return The number of inserted vertices, invisibly.
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_refine(m, min_angle = 25, max_area = 0.5)
#' m
#' @export
vora_refine <- function(mesh, min_angle = 20, max_area = Inf, min_edge = 0, size = NULL,
                        holes = NULL, domain = c("nonzero", "evenodd", "all"),
                        steps = Inf, progress = interactive()) {
  check_mesh(mesh)
  domain <- check_domain_word(domain[1])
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
  grid <- list(x = double(), y = double(), z = double())
  fn <- NULL
  if (is.function(size)) {
    fn <- checked_size_function(size)
  } else if (inherits(size, "SpatRaster")) {
    grid <- check_grid(raster_grid(size))
  } else if (is.list(size)) {
    grid <- check_grid(size)
  } else if (!is.null(size)) {
    arg_error("size", "must be a function of x and y, a grid list(x, y, z) or a terra SpatRaster")
  }
  seeds <- if (is.null(holes)) list(x = double(), y = double()) else hole_coords(holes)
  area <- if (is.finite(max_area)) max_area else -1
  run <- function(budget) {
    on.exit({
      remember_domain(mesh, domain, seeds)
      # summary() counts the triangles below the angle last asked for.
      attr(mesh, "vora_min_angle") <- min_angle
    })
    with_size_messages(.Call(`_vorabel_vora_refine_cpp`, mesh, as.double(min_angle),
                             as.double(area), as.double(min_edge), fn, grid$x, grid$y, grid$z,
                             domain_codes[[domain]], seeds$x, seeds$y, budget))
  }
  with_progress(mesh, function() run(as.double(steps)), show = isTRUE(progress))
}

hole_coords <- function(holes) {
  if (inherits(holes, c("sf", "sfc", "sfg"))) holes <- sf::st_coordinates(holes)[, 1:2, drop = FALSE]
  if (!is.numeric(holes) && !is.data.frame(holes) || NCOL(holes) < 2) {
    arg_error("holes", "must be seed points: a two-column matrix or a data frame with x and y")
  }
  seeds <- point_coords(holes, NULL)
  if (!all(is.finite(c(seeds$x, seeds$y)))) arg_error("holes", "must be finite coordinates")
  seeds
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
raster_grid <- function(r) {
  if (!requireNamespace("terra", quietly = TRUE)) arg_error("size", "is a SpatRaster: install terra")
  if (terra::nlyr(r) != 1) arg_error("size", "must be a SpatRaster with one layer")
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
  run <- function() with_size_messages(.Call(`_vorabel_vora_step_cpp`, mesh, step_budget(steps)))
  with_progress(mesh, run, continue = TRUE, show = isTRUE(progress), fn = "vora_step")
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
with_progress <- function(mesh, run, continue = FALSE, show = TRUE, fn = "vora_refine") {
  prev <- if (continue) attr(mesh, "vora_progress_run", exact = TRUE)
  attr(mesh, "vora_progress_run") <- NULL
  offset <- if (is.null(prev)) 0 else prev$done
  est <- progress_estimate(offset, prev$total)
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

# The total a progress bar shows, from the reports of a run: `offset`
# vertices inserted by earlier parts of the run, `total` their estimate.
#
# Each insertion takes one face from the queue and queues the new bad faces
# it makes, on average `b` of them, read from how the queue changed between
# reports (smoothed). While b < 1 the work left is a geometric series, the
# queue times 1 / (1 - b); while the queue grows it is taken as 8 times the
# queue. So that the time left does not grow while insertions go on at a
# steady rate, after the first two seconds the total is capped where the
# time left, at the average rate, counts down with the clock; once the
# vertices come within 2% of the cap the estimate applies again.
progress_estimate <- function(offset, total = NULL, clock = seconds_since(Sys.time())) {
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
  # still waiting.
  final <- function(inserted, bad) offset + inserted + max(1, bad * last$factor)
  list(update = update, final = final)
}

seconds_since <- function(start) function() as.numeric(difftime(Sys.time(), start, units = "secs"))
