# Before a run, the smallest input feature inside the domain it refines is
# measured against the domain's extent: below a millionth, and unless
# `min_edge` protects it, refinement must resolve it with points about that
# far apart, and the user is told once, with the place and the remedies.

feature_warnings <- function(code) {
  w <- capture_warnings(code)
  w[grepl("merge nearby points with vora_merge_points()", w, fixed = TRUE)]
}

# Two segments whose ends are 1e-6 apart and almost collinear.
near_ends <- function() {
  m <- vora_mesh()
  id <- vora_add_points(m, c(0, 1, 1 + 1e-6, 2, 0, 2), c(0, 0, 1e-8, 0.001, 1, 1))
  vora_add_segments(m, id[c(1, 3)], id[c(2, 4)])
  m
}

# Scattered points with some pairs one ulp apart, as in LiDAR returns.
ulp_pairs <- function() {
  set.seed(3)
  x <- runif(500)
  y <- runif(500)
  m <- vora_mesh()
  vora_add_points(m, c(x, x[1:5] + 2^-53), c(y, y[1:5]))
  m
}

test_that("tiny features in the domain are announced once, with the place and the remedies", {
  cases <- list(
    list(mesh = near_ends, args = list(min_angle = 10, domain = "all"), d = 1e-6, x = 1),
    list(mesh = ulp_pairs, args = list(min_angle = 20), d = 2^-53, x = NA))
  for (case in cases) {
    m <- case$mesh()
    w <- feature_warnings(do.call(vora_refine, c(list(m, steps = 50, progress = FALSE),
                                                 case$args)))
    expect_length(w, 1)
    expect_match(w, sprintf("input features %s apart near", format(signif(case$d, 3))),
                 fixed = TRUE)
    expect_match(w, "give `min_edge` above that distance", fixed = TRUE)
    expect_match(w, "or bound the run with `steps`", fixed = TRUE)
    if (!is.na(case$x)) expect_match(w, "near (1.000001, 1e-08)", fixed = TRUE)
    # A continued run was announced when its engine was built.
    expect_length(feature_warnings(vora_step(m, 5, progress = FALSE)), 0)
    # A `min_edge` above the feature protects it.
    m <- case$mesh()
    expect_length(feature_warnings(do.call(vora_refine, c(
      list(m, steps = 50, min_edge = 2 * case$d, progress = FALSE), case$args))), 0)
  }
})

test_that("a step after an edit measures the stored domain again", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 0, 1), c(0, 0, 1, 1))
  expect_length(feature_warnings(vora_refine(m, max_area = 0.1, progress = FALSE)), 0)
  vora_add_points(m, c(0.5, 0.5 + 1e-9), c(0.3, 0.3))
  expect_length(feature_warnings(vora_step(m, 10, progress = FALSE)), 1)
})

test_that("ordinary input and gaps outside the domain are not announced", {
  set.seed(8)
  m <- vora_mesh()
  vora_add_points(m, runif(300), runif(300))
  expect_length(feature_warnings(vora_refine(m, min_angle = 25, max_area = 0.01,
                                             progress = FALSE)), 0)
  # A ring with a point 1e-9 outside it: the gap is outside the domain.
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 1, 1, 0), c(0, 0, 1, 1))
  vora_add_points(m, 1 + 1e-9, 0.5)
  vora_add_points(m, c(-1, 2, 2, -1), c(-1, -1, 2, 2))
  expect_length(feature_warnings(vora_refine(m, min_angle = 20, domain = "nonzero",
                                             progress = FALSE)), 0)
  # The demo, in a directory of its own for the picture it writes.
  demo <- system.file("examples", "lake.R", package = "vorabel")
  old <- setwd(tempdir())
  on.exit(setwd(old))
  capture.output(w <- feature_warnings(source(demo, local = new.env())))
  expect_length(w, 0)
})

test_that("the NC counties are not announced", {
  skip_if_not_installed("sf")
  nc <- sf::st_transform(sf::st_read(system.file("shape/nc.shp", package = "sf"), quiet = TRUE),
                         32119)
  m <- vora_mesh()
  vora_add_sf(m, nc)
  expect_length(feature_warnings(vora_refine(m, min_angle = 20, steps = 200,
                                             progress = FALSE)), 0)
})
