# Greedy merging in input order, written plainly: the reference the grid
# version must reproduce exactly.
greedy_merge <- function(x, y, cutoff) {
  into <- seq_along(x)
  kept <- integer()
  for (k in seq_along(x)) {
    d <- (x[kept] - x[k])^2 + (y[kept] - y[k])^2
    close <- d < cutoff^2
    if (any(close)) into[k] <- kept[close][which.min(d[close])] else kept <- c(kept, k)
  }
  into
}

test_that("merging reproduces greedy merging and merges exactly the pairs closer than the cutoff", {
  set.seed(3)
  n <- 400
  cases <- list(
    list(name = "clusters", x = rep(runif(60), length.out = n) + rnorm(n, sd = 1e-3),
         y = rep(runif(60), length.out = n) + rnorm(n, sd = 1e-3), cutoff = 2e-3),
    list(name = "uniform", x = runif(n), y = runif(n), cutoff = 0.03),
    list(name = "lattice at the cutoff", x = rep(0:19, 20) * 0.5, y = rep(0:19, each = 20) * 0.5,
         cutoff = 0.5),
    list(name = "ulps apart", x = c(1, 1 + 2^-52, 2, 2), y = c(0, 0, 1, 1 + 2^-51), cutoff = 1e-9),
    list(name = "large coordinates", x = 1e9 + runif(n), y = -1e9 + runif(n), cutoff = 0.05)
  )
  for (case in cases) {
    m <- vora_merge_points(case$x, case$y, cutoff = case$cutoff)
    ref <- greedy_merge(case$x, case$y, case$cutoff)
    expect_identical(m$kept[m$map], ref, info = case$name)
    # Kept points at least the cutoff apart; merged ones closer than it.
    d <- as.matrix(dist(cbind(m$points$x, m$points$y)))
    expect_true(all(d[upper.tri(d)] >= case$cutoff), info = case$name)
    gone <- m$kept[m$map] != seq_along(case$x)
    dd <- sqrt((case$x - m$points$x[m$map])^2 + (case$y - m$points$y[m$map])^2)
    expect_true(all(dd[gone] < case$cutoff), info = case$name)
  }
})

test_that("merged values are averaged or kept, missing values and coordinates handled", {
  x <- c(0, 1e-9, 5, 2e-9, NA, 5)
  y <- c(0, 0, 5, 0, 0, 5 + 1e-10)
  v <- data.frame(a = c(1, 2, 10, NA, 7, 20), b = c(NA, NA, 1, NA, 2, 3))
  m <- vora_merge_points(x, y, cutoff = 1e-6, values = v)
  expect_identical(m$kept, c(1L, 3L, 5L))
  expect_identical(m$map, c(1L, 1L, 2L, 1L, 3L, 2L))
  expect_equal(m$points$a, c(1.5, 15, 7))
  expect_equal(m$points$b, c(NA, 2, 2))
  f <- vora_merge_points(cbind(x, y), cutoff = 1e-6, values = v, summarise = "first")
  expect_identical(f$points$a, c(1, 10, 7))
  expect_identical(vora_merge_points(x, y, cutoff = 0)$kept, 1:6)
  expect_error(vora_merge_points(x, y, cutoff = -1), "`cutoff` must be a single number, 0 or more",
               fixed = TRUE)
  expect_error(vora_merge_points(x, y, 1, values = 1:2), "`values` must have one row per point (6)",
               fixed = TRUE)
})
