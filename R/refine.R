#' Refine a mesh
#'
#' Inserts Steiner points by Delaunay refinement until every triangle of the
#' domain has its smallest angle at least `min_angle` and its area within the
#' bound, or until `steps` points were inserted. Steiner vertices get
#' attributes interpolated linearly from the mesh as it was before the run.
#'
#' @param mesh A `vora_mesh` with at least three non-collinear vertices.
#' @param min_angle Minimum angle in degrees; 0 for none. Above about 33
#'   degrees refinement may never end, so a finite `steps` is then required.
#' @param max_area Global area bound; `Inf` for none.
#' @param min_edge Edges shorter than this are never split, and triangles
#'   with such an edge are left as they are.
#' @param size Local area bound: a function of `x` and `y` returning one
#'   number, or a regular grid `list(x, y, z)` with increasing, evenly spaced
#'   `x` and `y` and `z` a `length(x)` by `length(y)` matrix. The smallest of
#'   `max_area` and `size` applies.
#' @param holes Seed points of holes (two columns, or a data frame with `x`
#'   and `y`): the regions enclosed by segments that hold a seed are left out,
#'   and `domain` then plays no part.
#' @param domain Which triangles to refine when there are no `holes`:
#'   "nonzero" those enclosed by rings of segments, "evenodd" those at odd
#'   nesting depth, "all" the whole convex hull.
#' @param steps Most points to insert; `Inf` for no limit.
#' @param progress Show a progress bar (needs the cli package). The run is then
#'   made in chunks that grow with the mesh; the result is the same mesh, and
#'   [vora_counts()] reports the status of the last chunk.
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
  domain <- match.arg(domain)
  scalar_number(min_angle, "min_angle")
  scalar_number(max_area, "max_area")
  scalar_number(min_edge, "min_edge")
  check_steps(steps)
  if (min_angle > 33 && !is.finite(steps)) {
    arg_error("min_angle", "above 33 degrees may never finish; give a finite `steps` budget")
  }
  grid <- list(x = double(), y = double(), z = double())
  fn <- NULL
  if (is.function(size)) {
    fn <- size
  } else if (is.list(size)) {
    grid <- check_grid(size)
  } else if (!is.null(size)) {
    arg_error("size", "must be a function of x and y or a grid list(x, y, z)")
  }
  seeds <- if (is.null(holes)) list(x = double(), y = double()) else point_coords(holes, NULL)
  if (!all(is.finite(c(seeds$x, seeds$y)))) arg_error("holes", "must be finite coordinates")
  mode <- c(all = 0L, nonzero = 1L, evenodd = 2L)[[domain]]
  area <- if (is.finite(max_area)) max_area else -1
  run <- function(budget) {
    .Call(`_vorabel_vora_refine_cpp`, mesh, as.double(min_angle), as.double(area),
          as.double(min_edge), fn, grid$x, grid$y, grid$z, mode, seeds$x, seeds$y, budget)
  }
  if (!isTRUE(progress)) return(invisible(run(as.double(steps))))
  refine_in_chunks(mesh, steps, first = run)
}

#' Continue refining a mesh
#'
#' Runs refinement again with the criteria of the last [vora_refine()] call,
#' continuing where a budgeted run stopped.
#'
#' @param mesh A refined `vora_mesh`.
#' @param steps Most points to insert; `Inf` for no limit.
#' @return The number of inserted vertices, invisibly.
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_refine(m, max_area = 0.1, steps = 10)
#' vora_step(m, 10)
#' @export
vora_step <- function(mesh, steps = Inf) {
  check_mesh(mesh)
  check_steps(steps)
  invisible(.Call(`_vorabel_vora_step_cpp`, mesh, step_budget(steps)))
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

# Refines in chunks that grow with the mesh, so a progress bar can follow and
# the user can interrupt between chunks; the engine carries over, so the
# result is that of one run.
refine_in_chunks <- function(mesh, steps, first) {
  total <- 0
  has_cli <- requireNamespace("cli", quietly = TRUE)
  bar <- if (has_cli) cli::cli_progress_bar("Refining", total = if (is.finite(steps)) steps else NA)
  chunk <- function() {
    n <- vora_counts(mesh)
    size <- max(5000, n$input + n$crossing + n$steiner)
    if (is.finite(steps)) size <- min(size, steps - total)
    size
  }
  budget <- chunk()
  inserted <- first(as.double(budget))
  repeat {
    total <- total + inserted
    if (has_cli) cli::cli_progress_update(id = bar, set = total)
    u <- vora_counts(mesh)$unrefined
    if (!u[["budgetHit"]] || (is.finite(steps) && total >= steps)) break
    budget <- chunk()
    inserted <- .Call(`_vorabel_vora_step_cpp`, mesh, as.integer(budget))
  }
  if (has_cli) cli::cli_progress_done(id = bar)
  invisible(as.integer(total))
}
