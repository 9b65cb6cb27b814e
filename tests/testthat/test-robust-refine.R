# Refinement near rounding limits: every split keeps the mesh valid.

test_that("a vertex within rounding distance of an edge becomes its split point", {
  a <- c(0.185, 0.70199999999999996)
  b <- c(0.57299999999999995, 0.16800000000000001)
  c <- c(0.34020000000000006, 0.48839999999999989) # 1-2 ulps off ab
  m <- vora_mesh()
  ids <- vora_add_points(m, c(0, 1, 1, 0, a[1], b[1], c[1]), c(0, 0, 1, 1, a[2], b[2], c[2]))
  vora_add_segments(m, ids[5], ids[6])
  vora_refine(m, min_angle = 20, steps = 1, progress = FALSE)
  expect_valid_mesh(m)
  # The segment now runs through the vertex.
  s <- vora_segments(m)
  v <- vora_vertices(m)
  expect_true(ids[7] %in% v$id[c(s$v0, s$v1)[c(s$segment, s$segment) == 1]])
  vora_add_segments(m, ids[7], ids[1])
  vora_add_segments(m, ids[7], ids[3])
  expect_valid_mesh(m)
  vora_refine(m, min_angle = 20, progress = FALSE)
  expect_valid_mesh(m)
})

test_that("edge splits at 1e12 never make a clockwise face or a second vertex", {
  u <- 2^-13
  for (apex in c(1, 2)) {
    m <- vora_mesh()
    ids <- vora_add_points(m, 1e12 + u * c(0, 3, apex, 1, 2), 1e12 + u * c(0, -1, 0, -2, 20))
    vora_add_segments(m, ids[1], ids[2])
    vora_refine(m, min_angle = 0, steps = 1, progress = FALSE)
    expect_valid_mesh(m)
    vora_add_segments(m, ids[4], ids[5])
    expect_valid_mesh(m)
    vora_refine(m, min_angle = 20, progress = FALSE)
    expect_valid_mesh(m)
  }
})

test_that("a hull segment whose midpoint rounds onto the next hull edge is split there", {
  # a and b are one ulp apart in x: the midpoint rounds onto the hull edge b-c,
  # outside both faces at a-b.
  u <- 2^-13
  x0 <- 0x1.d1a94a2000da7p+39
  y0 <- 0x1.d1a94a2000fe1p+39
  m <- vora_mesh()
  ids <- vora_add_points(m, x0 + u * c(0, 1, 1), y0 + u * c(0, 38, 9))
  vora_add_segments(m, ids[1], ids[2])
  expect_identical(vora_refine(m, min_angle = 20, progress = FALSE), 1L)
  v <- vora_vertices(m)
  expect_identical(c(v$x[4], v$y[4]), c(x0 + u, y0 + 19 * u))
  # The segment runs through it.
  s <- vora_segments(m)
  expect_setequal(paste(pmin(s$v0, s$v1), pmax(s$v0, s$v1)), c("1 4", "2 4"))
})

test_that("a face too flat for a circumcenter is counted bad and never refined", {
  skip_under_valgrind("the face's orientation needs directed rounding")
  x <- c(0.22278599441051483, 0.83023966872133315, 0.33767029573209584)
  m <- vora_mesh()
  vora_add_points(m, x, x * 0.7071067811865476)
  expect_equal(vora_refine(m, min_angle = 20, steps = 0, progress = FALSE), 0)
  expect_equal(vora_counts(m)$unrefined[["bad"]], 1)
  # Refinement goes on through the encroached hull edges.
  vora_step(m)
  expect_valid_mesh(m)
})

test_that("after a hull vertex is removed the next run closes and refines the new hull", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 1, 0, 0.4), c(0, 0, 1, 1, 0.3))
  vora_refine(m, max_area = 0.01, progress = FALSE)
  vora_remove_points(m, 2)
  vora_step(m)
  tr <- expect_valid_mesh(m)$triangles
  expect_equal(nrow(tr), vora_counts(m)$faces)
  expect_equal(vora_counts(m)$unrefined[["bad"]], 0)
})

test_that("a hull edge bypassed through a midpoint rounded inside the hull stays open", {
  # The rounded midpoint of ab lies a hair inside the hull.
  a <- c(0.17, 0.81)
  b <- c(0.38, 0.33)
  m <- vora_mesh()
  ids <- vora_add_points(m, c(a[1], b[1], 0.755), c(a[2], b[2], 0.78))
  vora_refine(m, max_area = 0.05, steps = 2, progress = FALSE)
  v <- vora_vertices(m)
  expect_true(any(v$x == (a[1] + b[1]) / 2 & v$y == (a[2] + b[2]) / 2))
  edges <- vora_counts(m)$edges
  vora_step(m, 0)
  expect_equal(vora_counts(m)$edges, edges)
  vora_step(m)
  expect_valid_mesh(m)
})

test_that("the lake refines to the angle without stalling", {
  skip_if_not_installed("sf")
  # A guard that refused circumcenters beyond a constrained boundary edge kept
  # that edge from being split, and this run stalled with hundreds of bad faces.
  env <- new.env()
  sink(tempfile())
  on.exit(sink())
  png(tempfile(fileext = ".png"))
  on.exit(dev.off(), add = TRUE)
  old <- setwd(tempdir())
  on.exit(setwd(old), add = TRUE)
  sys.source(system.file("examples", "lake.R", package = "vorabel"), envir = env)
  u <- vora_counts(env$mesh)$unrefined
  expect_equal(u[["stalled"]], 0L)
  expect_lte(u[["bad"]], 2L)
  expect_valid_mesh(env$mesh)
})

test_that("a constraint that folds back within rounding distance is not rerouted over itself", {
  # A segment through three points one or two ulps apart, and a second one
  # ending at the first of them: a split point between two of the points
  # rounds back beside the piece before them, and rerouting that piece
  # through it would run the constraint over one edge twice.
  for (angle in c(20, 25)) {
    m <- vora_mesh()
    ids <- vora_add_points(m, c(0x1.637e0fa4p-2, 0x1.74bff13cp-1, 0.58689864, 0, 1, 1, 0),
                           c(0x1.4b68fd7p-4, 0x1.7b044f44p-2, 0.74898825, 0, 0, 1, 1))
    vora_add_segments(m, ids[1], ids[2])
    near <- vora_add_points(m, c(0x1.133f7c86fffffp-1, 0x1.133f7c86ffffep-1, 0x1.133f7c8700002p-1),
                            c(0x1.cdde8e9ffffffp-3, 0x1.cdde8ea000001p-3, 0x1.cdde8eap-3))
    vora_add_segments(m, ids[3], near[1])
    without_feature_warning(expect_refinement_finishes(m, min_angle = angle, domain = "all"))
    expect_lte(max(vora_segments(m)$count), 2)
  }
})
