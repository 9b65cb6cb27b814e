square_mesh <- function(attrs = character(), f = NULL) {
  m <- vora_mesh(attrs)
  x <- c(0, 4, 4, 0)
  y <- c(0, 0, 3, 3)
  pa <- if (length(attrs)) setNames(data.frame(f(x, y)), attrs) else NULL
  vora_add_polygon(m, x, y, pa)
  m
}

# Checks every domain face against the angle and the local area bound,
# independently of the package's own measures. A completed run leaves no face
# failing them unless `allow_bad`; then the failing faces are exactly those the
# run reports as bad.
domain_check <- function(m, min_angle, bound = function(x, y) Inf, allow_bad = FALSE) {
  tb <- vora_tables(m, "nonzero")
  v <- tb$vertices
  tr <- tb$triangles
  u <- vora_counts(m)$unrefined
  ang <- min_angles(v, tr)
  cx <- (v$x[tr$v0] + v$x[tr$v1] + v$x[tr$v2]) / 3
  cy <- (v$y[tr$v0] + v$y[tr$v1] + v$y[tr$v2]) / 3
  big <- tri_area(v, tr) > mapply(bound, cx, cy) * (1 + 1e-12)
  failing <- ang < min_angle - 1e-9 | big
  if (!allow_bad) {
    expect_equal(sum(failing), 0)
    expect_equal(u[["bad"]], 0L)
  } else {
    expect_equal(sum(failing), u[["bad"]])
  }
  invisible(tb)
}

test_that("refinement meets the angle and area bounds, and a linear field survives", {
  f <- function(x, y) 2 * x - y + 3
  m <- square_mesh("f", f)
  n <- vora_refine(m, min_angle = 20, max_area = 0.05)
  expect_gt(n, 50)
  u <- vora_counts(m)$unrefined
  expect_equal(u[["inserted"]], n)
  expect_equal(u[c("budgetHit", "stalled")], c(budgetHit = 0L, stalled = 0L))
  tb <- domain_check(m, 20, function(x, y) 0.05)
  expect_equal(u[["bad"]], 0L)
  v <- tb$vertices
  st <- v$origin == "steiner"
  expect_equal(v$f[st], f(v$x[st], v$y[st]), tolerance = 1e-9)
  expect_equal(sum(tri_area(v, tb$triangles)), 12, tolerance = 1e-9)
  expect_valid_mesh(m)
})

test_that("grid and R function sizes bound the local area", {
  grid <- list(x = seq(0, 4, by = 1), y = seq(0, 3, by = 1))
  grid$z <- outer(grid$x, grid$y, function(x, y) 0.02 + 0.1 * x)
  m <- square_mesh()
  vora_refine(m, size = grid)
  gb <- function(x, y) {
    i <- floor(x + 0.5); j <- floor(y + 0.5)
    grid$z[i + 1, j + 1]
  }
  domain_check(m, 20, gb)
  m2 <- square_mesh()
  calls <- 0
  vora_refine(m2, size = function(x, y) { calls <<- calls + 1; 0.01 + 0.05 * y })
  expect_gt(calls, 100)
  domain_check(m2, 20, function(x, y) 0.01 + 0.05 * y)
})

test_that("budgets: exactly 5, continued, and the same as one run", {
  m <- square_mesh()
  expect_equal(vora_refine(m, max_area = 0.1, steps = 5), 5L)
  u <- vora_counts(m)$unrefined
  expect_equal(u[["budgetHit"]], 1L)
  expect_equal(vora_step(m, 5), 5L)
  one <- square_mesh()
  vora_refine(one, max_area = 0.1, steps = 10)
  key <- function(m) sort(paste(vora_vertices(m)$x, vora_vertices(m)$y))
  expect_identical(key(m), key(one))
  vora_step(m)
  vora_step(one)
  expect_identical(key(m), key(one))
  expect_equal(vora_counts(m)$unrefined[["budgetHit"]], 0L)
  expect_equal(nat("step", m, 0L), 0L)
})

test_that("budget conversion of vora_refine_cpp's steps", {
  cases <- list(list(s = 2.9, n = 2L), list(s = -0.5, n = 0L), list(s = 0, n = 0L))
  for (case in cases) {
    m <- square_mesh()
    expect_equal(refine_nat(m, max_area = 0.1, steps = case$s), case$n, info = case$s)
  }
  m <- square_mesh()
  expect_gt(refine_nat(m, max_area = 0.1, steps = 1e10), 10)
  m <- square_mesh()
  expect_equal(refine_nat(m, steps = 0), 0L)
  expect_equal(vora_counts(m)$unrefined[["budgetHit"]], 0L)
})

test_that("refusals: too few vertices, no criteria, editing from the sizing function", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 2), c(0, 1, 2))
  expect_error(vora_refine(m), "need at least three non-collinear vertices to refine",
               fixed = TRUE)
  expect_error(nat("step", m, 1L), "call vora_refine() first to set the criteria", fixed = TRUE)
  m2 <- vora_mesh()
  vora_add_points(m2, c(0, 1, 0), c(0, 0, 1))
  vora_refine(m2, steps = 0)
  vora_remove_points(m2, 1)
  expect_error(vora_step(m2), "need at least three non-collinear vertices to refine",
               fixed = TRUE)
  m3 <- square_mesh()
  expect_error(vora_refine(m3, size = function(x, y) { vora_add_points(m3, 9, 9); 1 }),
               "the mesh is being refined and cannot be changed now", fixed = TRUE)
  expect_error(vora_refine(m3, size = function(x, y) c(1, 2)), "`size` must return one number",
               fixed = TRUE)
  expect_error(vora_refine(m3, size = function(x, y) stop("boom")), "boom", fixed = TRUE)
  vora_add_points(m3, 2, 1.5)
  expect_gt(vora_refine(m3, max_area = 0.5), 0)
  expect_valid_mesh(m3)
})

test_that("the domain: hull without segments, rings, seeds", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 3, 3, 0, 1), c(0, 0, 3, 3, 1))
  vora_refine(m, max_area = 0.2)
  n <- vora_counts(m)
  expect_gt(n$edges, 0)
  expect_equal(n$segments, 0L)
  expect_equal(nrow(vora_segments(m)), 0)
  domain_check(m, 20, function(x, y) 0.2)
  # Nested rings with a seed in the inner one: only the band is refined.
  r <- vora_mesh()
  vora_add_polygon(r, c(0, 6, 6, 0), c(0, 0, 6, 6))
  vora_add_polygon(r, c(2, 4, 4, 2), c(2, 2, 4, 4))
  vora_refine(r, max_area = 0.3, holes = cbind(3, 3))
  tb <- vora_tables(r)
  v <- tb$vertices
  st <- v$origin == "steiner"
  expect_true(any(st))
  expect_false(any(v$x[st] > 2 & v$x[st] < 4 & v$y[st] > 2 & v$y[st] < 4))
  # Removing points and segments after refinement leaves a valid mesh.
  vora_remove_segments(r, 5)
  vora_remove_points(r, 1)
  expect_valid_mesh(r)
})

test_that("minimum edge length protects short edges and is reported", {
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 4, 4, 0.05, 0), c(0, 0, 3, 3, 3))
  vora_refine(m, min_angle = 25, min_edge = 0.2)
  n <- vora_counts(m)
  expect_equal(n$min_edge_length, 0.2)
  # The faces left below the angle are the reported ones, and those with an
  # edge shorter than the minimum are counted as such.
  tb <- domain_check(m, 25, allow_bad = TRUE)
  v <- tb$vertices
  tr <- tb$triangles
  len <- function(a, b) sqrt((v$x[a] - v$x[b])^2 + (v$y[a] - v$y[b])^2)
  shortest <- pmin(len(tr$v0, tr$v1), len(tr$v1, tr$v2), len(tr$v2, tr$v0))
  bad <- min_angles(v, tr) < 25 - 1e-9
  expect_gt(sum(bad), 0)
  expect_equal(sum(bad & shortest < 0.2), n$unrefined[["shortEdges"]])
  expect_valid_mesh(m)
})

test_that("faces added outside closed hull constraints are outside every domain", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 1, 0), c(0, 0, 1, 1))
  vora_refine(m, max_area = 0.1)
  before <- nrow(vora_triangles(m))
  vora_add_points(m, 3, 0.5)
  expect_gt(vora_counts(m)$faces, before)
  for (d in c("all", "nonzero", "evenodd")) expect_equal(nrow(vora_triangles(m, d)), before)
  # The next run constrains the new hull edges and refines the new faces too.
  vora_step(m)
  expect_equal(nrow(vora_triangles(m)), vora_counts(m)$faces)
  expect_valid_mesh(m)
})

test_that("Steiner values are missing where a source vertex's value is missing", {
  m <- vora_mesh(c("a", "b"))
  vora_add_points(m, c(0, 4, 4, 0), c(0, 0, 4, 4), data.frame(a = c(1, 2, 3, NA), b = 1:4))
  vora_refine(m, max_area = 0.5)
  v <- vora_vertices(m)
  st <- v$origin == "steiner"
  expect_true(any(is.na(v$a[st])))
  expect_false(anyNA(v$b[st]))
  # Without attributes, new vertices only get ids and origins.
  m0 <- vora_mesh()
  vora_add_points(m0, c(0, 4, 4, 0), c(0, 0, 4, 4))
  vora_refine(m0, max_area = 0.5)
  expect_named(vora_vertices(m0), c("x", "y", "origin", "id"))
})

test_that("a one-column grid bounds only the faces within half a step of it", {
  m <- square_mesh()
  vora_refine(m, max_area = 0.5, size = list(x = 2, y = 0:3, z = matrix(0.02, 1, 4)))
  bound <- function(x, y) if (x >= 1.5 && x < 2.5 && y >= -0.5 && y < 3.5) 0.02 else 0.5
  tb <- domain_check(m, 20, bound)
  v <- tb$vertices
  tr <- tb$triangles
  cx <- (v$x[tr$v0] + v$x[tr$v1] + v$x[tr$v2]) / 3
  # Far from the column the faces stay large.
  expect_gt(max(tri_area(v, tr)[cx < 1 | cx > 3]), 0.1)
  expect_lt(max(tri_area(v, tr)[cx > 1.6 & cx < 2.4]), 0.02 + 1e-12)
  # A sizing function returning NA or a non-positive value bounds nothing there.
  m2 <- square_mesh()
  vora_refine(m2, size = function(x, y) if (x < 2) 0.05 else if (y < 1.5) NA_real_ else -1)
  domain_check(m2, 20, function(x, y) if (x < 2) 0.05 else Inf)
})
