# Interpolation reads only snapshot vertices that carry an id.

test_that("vertices left over by a failed run never take their values from an id-less vertex", {
  m <- vora_mesh("z")
  square_ring(m, s = 10, attributes = data.frame(z = c(0, 10, 20, 10)))
  calls <- 0
  stop_late <- function(x, y) {
    calls <<- calls + 1
    if (calls > 400) stop("sizing stopped")
    0.5
  }
  expect_error(vora_refine(m, min_angle = 25, size = stop_late, progress = FALSE),
               "sizing stopped")
  vora_refine(m, min_angle = 25, max_area = 0.5, progress = FALSE)
  v <- expect_valid_mesh(m)$vertices
  expect_false(anyNA(v$z))
})
