# An R sizing function gives the same area bound at the same point as a grid
# with its values, so the two must refine alike: the same mesh and the same
# counts of unrefined faces after every step. A bound taken from another face
# (one kept for a face that has changed since) shows up as a difference.

# The grid's own lookup, as an R function: the nearest node, halves rounding
# up, NA off the grid.
grid_function <- function(g) {
  nx <- length(g$x)
  ny <- length(g$y)
  dx <- (g$x[nx] - g$x[1]) / (nx - 1)
  dy <- (g$y[ny] - g$y[1]) / (ny - 1)
  function(x, y) {
    i <- floor((x - g$x[1]) / dx + 0.5)
    j <- floor((y - g$y[1]) / dy + 0.5)
    if (i < 0 || j < 0 || i >= nx || j >= ny) return(NA_real_)
    g$z[i + 1, j + 1]
  }
}

test_that("an R sizing function refines as a grid of its values, step by step", {
  g <- list(x = seq(0, 4, by = 0.25), y = seq(0, 3, by = 0.25))
  # Neighbouring nodes differ, so a face that takes another face's bound is
  # judged against the wrong one.
  g$z <- outer(g$x, g$y, function(x, y) 0.002 + 0.012 * ((4 * x + 8 * y) %% 5))
  cases <- list(
    list(name = "angle and size", args = list(min_angle = 28), step = 330),
    # Faces that the minimum edge protects stay too big where the grid is
    # finest, and the engine never asks for their bound: the counts read it.
    list(name = "a minimum edge", args = list(min_angle = 30, min_edge = 0.09), step = 145),
    list(name = "holes", args = list(min_angle = 25, holes = rbind(c(2, 1.5))), step = 260)
  )
  for (case in cases) {
    meshes <- lapply(1:2, function(k) {
      m <- vora_mesh()
      square_ring(m, 0, 0, 4)
      square_ring(m, 1.5, 1, 1)
      m
    })
    by_grid <- meshes[[1]]
    by_fn <- meshes[[2]]
    do.call(vora_refine, c(list(by_grid, size = g, steps = case$step, progress = FALSE),
                           case$args))
    do.call(vora_refine, c(list(by_fn, size = grid_function(g), steps = case$step,
                                progress = FALSE), case$args))
    steps <- 0
    repeat {
      info <- paste(case$name, "after step", steps)
      counts <- vora_counts(by_grid)$unrefined
      expect_identical(vora_counts(by_fn)$unrefined, counts, info = info)
      expect_identical(vora_tables(by_fn), vora_tables(by_grid), info = info)
      if (!counts[["budgetHit"]]) break
      vora_step(by_grid, case$step, progress = FALSE)
      vora_step(by_fn, case$step, progress = FALSE)
      steps <- steps + 1
    }
    expect_gt(steps, 4)
    expect_valid_mesh(by_fn)
  }
})
