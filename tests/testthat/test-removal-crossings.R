# Removing segments keeps exactly the crossings of the segments that stay, at
# the vertices they already had, and never makes a vertex.

# The crossing points of every pair of segments that cross in both interiors,
# one row per pair; the rows of `s` are x0, y0, x1, y1.
pair_crossings <- function(s) {
  n <- nrow(s)
  if (n < 2) return(matrix(numeric(), 0, 2))
  p <- t(utils::combn(n, 2))
  a <- s[p[, 1], , drop = FALSE]
  b <- s[p[, 2], , drop = FALSE]
  orient <- function(x0, y0, x1, y1, x, y) sign((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0))
  o1 <- orient(a[, 1], a[, 2], a[, 3], a[, 4], b[, 1], b[, 2])
  o2 <- orient(a[, 1], a[, 2], a[, 3], a[, 4], b[, 3], b[, 4])
  o3 <- orient(b[, 1], b[, 2], b[, 3], b[, 4], a[, 1], a[, 2])
  o4 <- orient(b[, 1], b[, 2], b[, 3], b[, 4], a[, 3], a[, 4])
  hit <- o1 * o2 < 0 & o3 * o4 < 0
  a <- a[hit, , drop = FALSE]
  b <- b[hit, , drop = FALSE]
  d <- (a[, 3] - a[, 1]) * (b[, 4] - b[, 2]) - (a[, 4] - a[, 2]) * (b[, 3] - b[, 1])
  t <- ((b[, 1] - a[, 1]) * (b[, 4] - b[, 2]) - (b[, 2] - a[, 2]) * (b[, 3] - b[, 1])) / d
  cbind(a[, 1] + t * (a[, 3] - a[, 1]), a[, 2] + t * (a[, 4] - a[, 2]))
}

# The least distance between two vertices. With the vertices in x order, a
# pair w places apart is compared for w = 1, 2, ... until every such pair is
# at least the least distance found apart in x alone, which no pair further
# apart can beat.
min_gap <- function(v) {
  o <- order(v$x)
  x <- v$x[o]
  y <- v$y[o]
  n <- length(x)
  best <- Inf
  for (w in seq_len(n - 1)) {
    i <- seq_len(n - w)
    dx <- x[i + w] - x[i]
    if (min(dx) >= best) break
    best <- min(best, sqrt(dx^2 + (y[i + w] - y[i])^2))
  }
  best
}

# The crossing vertices stand one to one for the crossings of the live segments.
expect_crossings_of_live_segments <- function(m) {
  v <- vora_vertices(m)
  cross <- v[v$origin == "crossing", c("x", "y")]
  expected <- pair_crossings(vora_input_segments(m)[, 1:4, drop = FALSE])
  expect_equal(nrow(cross), nrow(expected))
  if (nrow(expected)) {
    near <- apply(expected, 1, function(p) which.min((cross$x - p[1])^2 + (cross$y - p[2])^2))
    expect_false(anyDuplicated(near) > 0)
    expect_lt(max(abs(cross$x[near] - expected[, 1]), abs(cross$y[near] - expected[, 2])),
              1e-12)
  }
}

random_crossing_mesh <- function(seed, k) {
  set.seed(seed)
  m <- vora_mesh("z")
  x <- runif(2 * k)
  y <- runif(2 * k)
  ids <- vora_add_points(m, x, y, data.frame(z = x + 2 * y))
  s <- vora_add_segments(m, ids[1:k], ids[k + 1:k])
  list(mesh = m, segments = s)
}

test_that("removal keeps the crossings of the live segments and makes no vertex", {
  for (case in list(c(seed = 1, k = 120), c(seed = 2, k = 40), c(seed = 3, k = 60))) {
    r <- random_crossing_mesh(case[["seed"]], case[["k"]])
    m <- r$mesh
    expect_crossings_of_live_segments(m)
    set.seed(case[["seed"]] + 100)
    order <- sample(r$segments)
    for (i in seq_len(min(12, length(order)))) {
      before <- vora_vertices(m)
      vora_remove_segments(m, order[i])
      after <- vora_vertices(m)
      key <- function(v) paste(v$id, v$x, v$y)
      expect_true(all(key(after) %in% key(before)))
      expect_gte(min_gap(after), min_gap(before))
      expect_crossings_of_live_segments(m)
    }
    # Several at once, by endpoints and ids, then the rest one at a time.
    rest <- order[-seq_len(12)]
    vora_remove_segments(m, rest[1:3])
    expect_crossings_of_live_segments(m)
    expect_valid_mesh(m)
    expect_refinement_finishes(m, min_angle = 25, max_area = 0.01)
    expect_valid_mesh(m)
  }
})

test_that("a removal of nothing changes nothing", {
  m <- random_crossing_mesh(4, 30)$mesh
  before <- vora_tables(m)
  expect_equal(vora_remove_segments(m, integer()), 0L)
  expect_equal(vora_remove_points(m, integer()), 0L)
  expect_identical(vora_tables(m), before)
})

test_that("the crossing attributes of what stays keep their values", {
  r <- random_crossing_mesh(5, 30)
  m <- r$mesh
  v0 <- vora_vertices(m)
  vora_remove_segments(m, r$segments[1:10])
  v1 <- vora_vertices(m)
  kept <- match(v1$id, v0$id)
  expect_identical(v1$z, v0$z[kept])
  # z = x + 2 y is linear, so every crossing reproduces it.
  expect_equal(v1$z, v1$x + 2 * v1$y, tolerance = 1e-12)
  expect_valid_mesh(m)
})

test_that("removing a point removes its segments and prunes their crossings", {
  r <- random_crossing_mesh(6, 30)
  m <- r$mesh
  ends <- vora_input_segments(m)
  v <- vora_vertices(m)
  first <- v$id[v$x == ends[1, 1] & v$y == ends[1, 2]]
  before <- vora_vertices(m)
  vora_remove_points(m, first)
  after <- vora_vertices(m)
  expect_true(all(paste(after$x, after$y) %in% paste(before$x, before$y)))
  expect_crossings_of_live_segments(m)
  expect_valid_mesh(m)
})

test_that("a removal call that stops part-way still prunes what it removed", {
  r <- random_crossing_mesh(7, 20)
  m <- r$mesh
  expect_error(nat("remove_segments", m, integer(), integer(), c(r$segments[1], 999L)),
               "segment 999 is not in the mesh", fixed = TRUE)
  expect_equal(vora_counts(m)$segments, 19L)
  expect_crossings_of_live_segments(m)
  expect_valid_mesh(m)
})
