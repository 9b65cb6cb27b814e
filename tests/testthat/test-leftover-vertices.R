# What a failed run leaves behind: its vertices numbered, and interpolation
# reading only snapshot vertices that carry an id.

# Refines until the sizing function fails on its 401st call.
failed_run <- function(m) {
  calls <- 0
  stop_late <- function(x, y) {
    calls <<- calls + 1
    if (calls > 400) stop("sizing stopped")
    0.5
  }
  expect_error(vora_refine(m, min_angle = 25, size = stop_late, progress = FALSE),
               "sizing stopped", fixed = TRUE)
}

test_that("a run after a failed one never takes values from an id-less vertex", {
  m <- vora_mesh("z")
  square_ring(m, s = 10, attributes = data.frame(z = c(0, 10, 20, 10)))
  failed_run(m)
  vora_refine(m, min_angle = 25, max_area = 0.5, progress = FALSE)
  v <- expect_valid_mesh(m)$vertices
  expect_false(anyNA(v$z))
})

test_that("a failed run numbers the vertices it inserted as a completed run would", {
  m <- vora_mesh()
  square_ring(m, s = 10)
  before <- vora_counts(m)$unrefined
  failed_run(m)
  # The vertices are listed as Steiner vertices, every table row points at
  # one, and the status is the one before the failed run.
  n <- vora_counts(m)
  expect_gt(n$steiner, 0L)
  expect_identical(n$unrefined, before)
  tb <- expect_valid_mesh(m)
  expect_identical(tb$vertices$id, seq_len(4L + n$steiner))
  expect_identical(sum(tb$vertices$origin == "steiner"), n$steiner)
})
