test_that("an X crossing gets the mean of the interpolations along both segments", {
  m <- vora_mesh("z")
  ids <- vora_add_points(m, c(0, 2, 0, 2), c(0, 2, 2, 0), data.frame(z = c(0, 2, 10, 10)))
  expect_identical(vora_add_segments(m, ids[c(1, 3)], ids[c(2, 4)]), 1:2)
  tb <- expect_valid_mesh(m)
  v <- tb$vertices
  expect_equal(as.character(v$origin), c(rep("input", 4), "crossing"))
  expect_equal(v$id[5], 5L)
  expect_equal(v$z[5], 5.5)
  n <- vora_counts(m)
  expect_equal(c(n$crossing, n$segments, n$edges), c(1, 2, 4))
})

test_that("a linear field is reproduced at every crossing vertex", {
  f <- function(x, y) 3 * x - 2 * y + 1
  set.seed(3)
  m <- vora_mesh(c("f", "g"))
  x <- runif(24, 0, 10)
  y <- runif(24, 0, 10)
  ids <- vora_add_points(m, x, y, data.frame(f = f(x, y), g = 2 * f(x, y)))
  vora_add_segments(m, ids[1:12], ids[13:24])
  v <- expect_valid_mesh(m)$vertices
  cr <- v$origin == "crossing"
  expect_gt(sum(cr), 3)
  expect_equal(v$f[cr], f(v$x[cr], v$y[cr]), tolerance = 1e-9)
  expect_equal(v$g[cr], 2 * f(v$x[cr], v$y[cr]), tolerance = 1e-9)
})

test_that("one segment crossing three others makes three consecutive crossings", {
  m <- vora_mesh("z")
  ids <- vora_add_points(m, c(1, 1, 2, 2, 3, 3, 0, 4), c(0, 4, 0, 4, 0, 4, 2, 2),
                         data.frame(z = c(0, 4, 0, 4, 0, 4, 10, 10)))
  vora_add_segments(m, ids[c(1, 3, 5)], ids[c(2, 4, 6)])
  expect_identical(vora_add_segments(m, ids[7], ids[8]), 4L)
  v <- expect_valid_mesh(m)$vertices
  expect_identical(v$id[v$origin == "crossing"], 9:11)
  expect_equal(v$z[v$origin == "crossing"], rep(6, 3))
  expect_equal(vora_counts(m)$edges, 10L)
})

test_that("repeated, reversed and degenerate pairs", {
  m <- vora_mesh()
  ids <- vora_add_points(m, c(0, 1, 0), c(0, 0, 1))
  expect_identical(vora_add_segments(m, c(1, 2, 1, 3), c(2, 1, 1, 1)), c(1L, 2L, NA, 3L))
  s <- expect_valid_mesh(m)$segments
  expect_equal(s[s$count == 2, "segment"], 1L)
  expect_equal(vora_counts(m)[c("segments", "edges")], list(segments = 3L, edges = 2L))
  expect_identical(nat("add_segments", m, integer(), integer()), integer())
})

test_that("a segment through an existing vertex is split there", {
  m <- vora_mesh("z")
  ids <- vora_add_points(m, c(0, 1, 2, 1), c(0, 0, 0, 1), data.frame(z = c(0, 7, 2, 1)))
  vora_add_segments(m, ids[1], ids[3])
  v <- expect_valid_mesh(m)$vertices
  expect_equal(nrow(v), 4)
  expect_equal(v$z[2], 7)
  expect_equal(vora_segments(m)$segment, c(1L, 1L))
})

test_that("bad ids stop the call before any pair is inserted", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 0), c(0, 0, 1))
  cases <- list(list(f = c(1L, 2L), t = c(2L, 9L), msg = "vertex id 9 is not in the mesh"),
                list(f = c(1L, 0L), t = c(2L, 9L), msg = "vertex id 0 is not in the mesh"),
                list(f = NA_integer_, t = 1L, msg = "vertex id -2147483648 is not in the mesh"),
                list(f = 1:2, t = 2L, msg = "to must have one value per from"))
  for (case in cases) {
    expect_error(nat("add_segments", m, case$f, case$t), case$msg, fixed = TRUE)
    expect_equal(vora_counts(m)$segments, 0L)
  }
})
