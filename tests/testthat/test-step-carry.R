# A run of an engine that continues the last one carries over what that run
# left: the diagnosis examines only the faces the runs changed, and the
# snapshot is the last one brought up to date. The counts and the
# interpolated values must be those of a fresh pass and a fresh copy, which
# the test hook forces on every run.

with_full_pass <- function(code) {
  skip_without_test_hooks()
  old <- Sys.getenv("VORABEL_TEST_FULL_PASS", unset = NA)
  Sys.setenv(VORABEL_TEST_FULL_PASS = "1")
  on.exit(if (is.na(old)) Sys.unsetenv("VORABEL_TEST_FULL_PASS") else
    Sys.setenv(VORABEL_TEST_FULL_PASS = old))
  force(code)
}

diagnosis_cases <- list(
  list(name = "holes: seeds, sizes, corners of the holes", build = function() {
    m <- vora_mesh()
    square_ring(m, 0, 0, 10)
    holes <- NULL
    for (i in 0:3) {
      square_ring(m, 1 + 2.3 * i, 1 + 2 * (i %% 2), 1.2)
      holes <- rbind(holes, c(1.6 + 2.3 * i, 1.6 + 2 * (i %% 2)))
    }
    list(mesh = m, args = list(min_angle = 25, max_area = 0.05, holes = holes))
  }, step = 40),
  list(name = "sharp corner and short edges", build = function() {
    m <- vora_mesh()
    square_ring(m, 0, 0, 4)
    ids <- vora_add_points(m, c(0.5, 3.5, 3.5), c(0.5, 0.5, 0.5 + 3 * tan(10 * pi / 180)))
    vora_add_segments(m, ids[c(1, 1)], ids[c(2, 3)])
    list(mesh = m, args = list(min_angle = 28, min_edge = 0.08, max_area = 0.1,
                               domain = "all"))
  }, step = 10),
  list(name = "a thin wedge: flat faces with circumcenters outside", build = function() {
    m <- vora_mesh()
    vora_add_polygon(m, c(0, 6, 6), c(0, 0, 1))
    list(mesh = m, args = list(min_angle = 25, min_edge = 0.15, max_area = 0.05))
  }, step = 6),
  list(name = "a ring among points, the nonzero domain", build = function() {
    m <- vora_mesh()
    vora_add_points(m, c(-3, 5, 6, -2), c(-2, -3, 4, 5))
    set.seed(4)
    a <- sort(runif(9, 0, 2 * pi))
    vora_add_polygon(m, 1 + 1.7 * cos(a), 1 + 1.2 * sin(a))
    list(mesh = m, args = list(min_angle = 30, max_area = 0.02, domain = "nonzero"))
  }, step = 30)
)

test_that("after every step the diagnosis counts equal a full pass", {
  for (case in diagnosis_cases) {
    a <- case$build()
    b <- case$build()
    do.call(vora_refine, c(list(a$mesh, steps = case$step, progress = FALSE), a$args))
    with_full_pass(
      do.call(vora_refine, c(list(b$mesh, steps = case$step, progress = FALSE), b$args)))
    steps <- 0
    repeat {
      ua <- vora_counts(a$mesh)$unrefined
      ub <- vora_counts(b$mesh)$unrefined
      expect_identical(ua, ub, info = paste(case$name, "after step", steps))
      if (!ua[["budgetHit"]]) break
      vora_step(a$mesh, case$step, progress = FALSE)
      with_full_pass(vora_step(b$mesh, case$step, progress = FALSE))
      steps <- steps + 1
    }
    expect_gt(steps, 3)
    expect_identical(vora_tables(a$mesh), vora_tables(b$mesh), info = case$name)
    expect_valid_mesh(a$mesh)
  }
})

test_that("the cases count every cause while work remains", {
  seen <- vora_counts(vora_mesh())$unrefined
  for (case in diagnosis_cases) {
    a <- case$build()
    do.call(vora_refine, c(list(a$mesh, steps = case$step, progress = FALSE), a$args))
    seen <- pmax(seen, vora_counts(a$mesh)$unrefined)
    while (vora_counts(a$mesh)$unrefined[["budgetHit"]]) {
      vora_step(a$mesh, case$step, progress = FALSE)
      seen <- pmax(seen, vora_counts(a$mesh)$unrefined)
    }
  }
  expect_true(all(seen[c("bad", "shortEdges", "sharpFixedCorner", "circumcenterOutside")] > 0))
})

field <- function(x, y) sin(3 * x) * cos(2 * y) + x * y

snapshot_cases <- list(
  list(name = "points and a ring, a curved field", build = function() {
    m <- vora_mesh(c("z", "w"))
    set.seed(7)
    x <- runif(40, 0, 3)
    y <- runif(40, 0, 3)
    vora_add_points(m, x, y, data.frame(z = field(x, y), w = x^2))
    px <- c(0.5, 2.5, 2.5, 0.5)
    py <- c(0.5, 0.5, 2.5, 2.5)
    vora_add_polygon(m, px, py, data.frame(z = field(px, py), w = px^2))
    list(mesh = m, args = list(min_angle = 28, max_area = 0.01, domain = "all"))
  }),
  list(name = "after removals, new vertices fill old places", build = function() {
    m <- vora_mesh("z")
    set.seed(8)
    x <- runif(60)
    y <- runif(60)
    ids <- vora_add_points(m, x, y, data.frame(z = field(x, y)))
    vora_remove_points(m, ids[seq(2, 60, by = 3)])
    list(mesh = m, args = list(min_angle = 25, max_area = 0.002, domain = "all"))
  })
)

test_that("stepped runs interpolate as from a fresh snapshot of each run's start", {
  for (case in snapshot_cases) {
    a <- case$build()
    b <- case$build()
    do.call(vora_refine, c(list(a$mesh, steps = 12, progress = FALSE), a$args))
    with_full_pass(
      do.call(vora_refine, c(list(b$mesh, steps = 12, progress = FALSE), b$args)))
    steps <- 0
    repeat {
      expect_identical(vora_tables(a$mesh), vora_tables(b$mesh),
                       info = paste(case$name, "after step", steps))
      if (!vora_counts(a$mesh)$unrefined[["budgetHit"]]) break
      vora_step(a$mesh, 12, progress = FALSE)
      with_full_pass(vora_step(b$mesh, 12, progress = FALSE))
      steps <- steps + 1
    }
    expect_gt(steps, 5)
    expect_valid_mesh(a$mesh)
  }
})
