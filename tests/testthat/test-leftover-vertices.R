# What a failed run leaves behind: interpolation reads only snapshot vertices
# that carry an id, and the tables never point at a vertex row 0.

# Refines until the sizing function fails on its 401st call.
failed_run <- function(m) {
  calls <- 0
  stop_late <- function(x, y) {
    calls <<- calls + 1
    if (calls > 400) stop("sizing stopped")
    0.5
  }
  expect_error(vora_refine(m, min_angle = 25, size = stop_late, progress = FALSE),
               "sizing stopped")
}

test_that("a run after a failed one never takes values from an id-less vertex", {
  m <- vora_mesh("z")
  square_ring(m, s = 10, attributes = data.frame(z = c(0, 10, 20, 10)))
  failed_run(m)
  vora_refine(m, min_angle = 25, max_area = 0.5, progress = FALSE)
  v <- expect_valid_mesh(m)$vertices
  expect_false(anyNA(v$z))
})

test_that("the tables refuse a vertex without an id rather than emit row 0", {
  m <- vora_mesh()
  square_ring(m, s = 10)
  failed_run(m)
  # Whether or not the failed run left vertices without ids, no table row
  # points outside the vertices table.
  tb <- tryCatch(vora_tables(m), error = function(e) e)
  if (inherits(tb, "error")) {
    expect_identical(conditionMessage(tb), "the mesh has a vertex without an id")
  } else {
    expect_true(all(unlist(tb$triangles[1:3]) >= 1))
    expect_true(all(unlist(tb$segments[1:2]) >= 1))
  }
})
