# Criteria at their edges: sizing values that give no bound, the corner angle
# below which a leftover bad face is blamed on its corner, and a face whose
# refinement point lies beyond a short constrained edge.

two_rings <- function() {
  m <- vora_mesh()
  square_ring(m, 0, 0, 4)
  square_ring(m, 1.5, 1, 1)
  m
}

test_that("NA, zero and negative sizing values give no bound", {
  g <- list(x = seq(0, 4, by = 0.5), y = seq(0, 4, by = 0.5))
  sizes <- list(
    "grid of NA" = c(g, list(z = matrix(NA_real_, 9, 9))),
    "grid of 0" = c(g, list(z = matrix(0, 9, 9))),
    "grid of -1" = c(g, list(z = matrix(-1, 9, 9))),
    "function giving NA" = function(x, y) NA_real_,
    "function giving 0" = function(x, y) 0,
    "function giving -2" = function(x, y) -2
  )
  # With and without another source of a bound: the run is the one without
  # the sizing values.
  for (criteria in list(list(min_angle = 25, max_area = 0.3), list(min_angle = 0))) {
    plain <- two_rings()
    do.call(vora_refine, c(list(plain, progress = FALSE), criteria))
    for (name in names(sizes)) {
      m <- two_rings()
      run <- function() {
        do.call(vora_refine, c(list(m, size = sizes[[name]], progress = FALSE), criteria))
      }
      # Without `max_area` the size source is the only bound, and says it gives none.
      if (is.null(criteria$max_area)) expect_warning(run(), "gives no area bound", info = name)
      else expect_no_warning(run())
      expect_identical(vora_tables(m), vora_tables(plain), info = name)
      expect_identical(vora_counts(m)$unrefined, vora_counts(plain)$unrefined, info = name)
    }
  }
})

# A triangle with the given angle at the origin between two constrained sides
# of length 10, the third side closing it.
wedge <- function(corner) {
  a <- corner * pi / 180
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 10, 10 * cos(a)), c(0, 0, 10 * sin(a)))
  m
}

test_that("a bad face is blamed on a corner below the larger of 30 degrees and the minimum angle", {
  # One face, left as it is (no step): bad by its angle or its area. Its
  # other two corners are wide.
  cases <- data.frame(corner = c(33, 33, 28, 33), min_angle = c(35, 20, 20, 0),
                      max_area = c(Inf, 1, 1, 1), sharp = c(1L, 0L, 1L, 0L))
  for (i in seq_len(nrow(cases))) {
    case <- cases[i, ]
    m <- wedge(case$corner)
    vora_refine(m, min_angle = case$min_angle, max_area = case$max_area, steps = 0,
                progress = FALSE)
    u <- vora_counts(m)$unrefined
    info <- sprintf("corner %g, minimum angle %g", case$corner, case$min_angle)
    expect_identical(u[["bad"]], 1L, info = info)
    expect_identical(u[["sharpFixedCorner"]], case$sharp, info = info)
  }
})
