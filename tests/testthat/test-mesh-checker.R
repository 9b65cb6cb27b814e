# The whole-mesh checker must stay exact and fast on large meshes: a segment
# split into thousands of constrained edges, a hull among many inner points.

chain_fixture <- function(n) {
  t <- (0:n) / n
  x <- 3 * t
  y <- 1 + 2 * t
  list(x = x, y = y, key = coord_key(x, y), a = seq_len(n), b = seq_len(n) + 1L)
}

test_that("a segment is chained exactly when its constrained edges join its ends", {
  ch <- chain_fixture(4000)
  chained <- function(a, b, y = ch$y) {
    segment_is_chained(c(0, 1), c(3, 3), ch$x[a], y[a], ch$x[b], y[b], ch$key[a], ch$key[b])
  }
  expect_true(chained(ch$a, ch$b))
  expect_true(chained(rev(ch$b), rev(ch$a)))
  # A gap in the chain, or a chain vertex moved off the segment, breaks it.
  expect_false(chained(ch$a[-2000], ch$b[-2000]))
  lifted <- ch$y
  lifted[1000] <- lifted[1000] + 1e-3
  expect_false(chained(ch$a, ch$b, lifted))
})

test_that("the exact hull drops inner and collinear points among many", {
  set.seed(3)
  u <- runif(20000)
  w <- runif(20000)
  # A diamond with a point in the middle of two of its sides, filled inside.
  x <- c(0.5, 1, 0.5, 0, 0.75, 0.25, 0.5 + (u - w) / 2)
  y <- c(0, 0.5, 1, 0.5, 0.25, 0.75, (u + w) / 2)
  h <- exact_hull(x, y)
  expect_setequal(h, 1:4)
  expect_gt(exact_orientation(x[h[1]], y[h[1]], x[h[2]], y[h[2]], x[h[3]], y[h[3]]), 0)
  # Points in general position: the same hull as grDevices finds.
  a <- runif(5000, 0, 2 * pi)
  r <- sqrt(runif(5000))
  expect_setequal(exact_hull(r * cos(a), r * sin(a)), chull(r * cos(a), r * sin(a)))
  # Corners that coincide (the leftmost point is also the lowest) leave
  # nothing strictly inside the quadrilateral; the hull is still found.
  expect_setequal(exact_hull(c(0, 1, 0.2, 0.1), c(0, 0.1, 1, 0.2)), 1:3)
})

test_that("coinciding points are found among many", {
  x <- c(runif(5000), 0.25)
  y <- c(runif(5000), 0.75)
  expect_false(any_same_point(x, y))
  expect_true(any_same_point(c(x, 0.25), c(y, 0.75)))
  expect_true(any_same_point(c(0, -0), c(1, 1)))
})
