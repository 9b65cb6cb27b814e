# Native point location, weights and adjacency against exact references, and
# the readers' kept results against fresh ones after every kind of edit.

# Exact barycentric reference: every triangle of the domain that holds each
# point (orientations in rationals), the one of the smallest row, and the
# point's exact weights in it.
exact_location <- function(v, tr, qx, qy) {
  q <- function(x) gmp::as.bigq(x)
  ax <- v$x[tr$v0]; bx <- v$x[tr$v1]; cx <- v$x[tr$v2]
  ay <- v$y[tr$v0]; by <- v$y[tr$v1]; cy <- v$y[tr$v2]
  # Candidates: the triangles whose bounding box holds the point (exact in
  # doubles); the exact tests run on those only.
  pair <- do.call(rbind, lapply(seq_along(qx), function(i) {
    t <- which(pmin(ax, bx, cx) <= qx[i] & qx[i] <= pmax(ax, bx, cx) &
                 pmin(ay, by, cy) <= qy[i] & qy[i] <= pmax(ay, by, cy))
    if (length(t)) cbind(i, t)
  }))
  p <- pair[, 1]
  t <- pair[, 2]
  px <- q(qx[p]); py <- q(qy[p])
  corner <- function(k) list(x = q(v$x[tr[[k]][t]]), y = q(v$y[tr[[k]][t]]))
  a <- corner("v0"); b <- corner("v1"); c <- corner("v2")
  side <- function(s, e) (e$x - s$x) * (py - s$y) - (e$y - s$y) * (px - s$x)
  d0 <- side(b, c); d1 <- side(c, a); d2 <- side(a, b)
  holds <- which(d0 >= 0 & d1 >= 0 & d2 >= 0)
  # Of the pairs that hold each point, the one of the smallest triangle row.
  holds <- holds[order(p[holds], t[holds])]
  holds <- holds[!duplicated(p[holds])]
  first <- rep(NA_integer_, length(qx))
  first[p[holds]] <- t[holds]
  w <- matrix(NA_real_, length(qx), 3)
  s <- d0[holds] + d1[holds] + d2[holds]
  w[p[holds], ] <- cbind(as.double(d0[holds] / s), as.double(d1[holds] / s),
                         as.double(d2[holds] / s))
  list(triangle = first, w = w)
}

# A mesh of points on a 1/16 lattice with a square hole, in a frame that keeps
# every coordinate exact: lattice points, edge midpoints and vertices of the
# frame are the images of those of the unit frame.
lattice_mesh <- function(scale, offset) {
  set.seed(7)
  m <- vora_mesh("z")
  f <- function(u) offset + scale * u
  vora_add_polygon(m, f(c(0, 4, 4, 0)), f(c(0, 0, 3, 3)), data.frame(z = 1:4))
  vora_add_polygon(m, f(c(1, 2, 2, 1)), f(c(1, 1, 2, 2)), data.frame(z = 1:4))
  u <- round(runif(40, 0, 4) * 16) / 16
  w <- round(runif(40, 0, 3) * 16) / 16
  vora_add_points(m, f(u), f(w), data.frame(z = u - w))
  m
}

frames <- list(list(name = "unit", scale = 1, offset = 0),
               list(name = "1e-12", scale = 2^-40, offset = 0),
               list(name = "1e12", scale = 2^40, offset = 0),
               list(name = "offset 1e12", scale = 1, offset = 2^40))

test_that("native location and weights agree with exact rational barycentric weights", {
  skip_if_not_installed("gmp")
  for (fr in frames) {
    m <- lattice_mesh(fr$scale, fr$offset)
    for (domain in c("all", "nonzero", "evenodd")) {
      tb <- vora_tables(m, domain)
      v <- tb$vertices
      tr <- tb$triangles
      mid <- function(a, b) (v$x[a] + v$x[b]) / 2
      set.seed(11)
      qx <- c(fr$offset + fr$scale * runif(150, -0.5, 4.5), v$x,
              mid(tr$v0, tr$v1), mid(tr$v1, tr$v2))
      qy <- c(fr$offset + fr$scale * runif(150, -0.5, 3.5), v$y,
              (v$y[tr$v0] + v$y[tr$v1]) / 2, (v$y[tr$v1] + v$y[tr$v2]) / 2)
      ref <- exact_location(v, tr, qx, qy)
      info <- paste(fr$name, domain)
      loc <- vora_locate(m, qx, qy, domain = domain)
      expect_identical(loc, ref$triangle, info = info)
      b <- vora_basis(m, qx, qy, domain = domain)
      inside <- !is.na(ref$triangle)
      expect_identical(Matrix::rowSums(b != 0) == 0, !inside, info = info)
      # The weights at the exact triangle's corners, zero exactly where the
      # exact ones are.
      corners <- as.matrix(tr[ref$triangle[inside], 1:3])
      got <- matrix(b[cbind(rep(which(inside), 3), as.vector(corners))], ncol = 3)
      expect_identical(got == 0, ref$w[inside, ] == 0, info = info)
      expect_lt(max(abs(got - ref$w[inside, ])), 1e-9)
      expect_equal(Matrix::rowSums(b)[inside], rep(1, sum(inside)), tolerance = 1e-12)
    }
  }
})

test_that("interpolation reproduces a linear field, keeps input order and agrees with the basis", {
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = c(0, 4, 7, 3)))
  vora_refine(m, max_area = 0.05)
  v <- vora_vertices(m)
  field <- function(x, y) 2 + 3 * x - 5 * y
  set.seed(3)
  qx <- c(runif(500, -1, 5), v$x[1:20], NA)
  qy <- c(runif(500, -1, 4), v$y[1:20], 1)
  z <- vora_interpolate(m, qx, qy, attributes = field(v$x, v$y))$value
  inside <- qx >= 0 & qx <= 4 & qy >= 0 & qy <= 3 & !is.na(qx)
  expect_identical(is.na(z), !inside)
  expect_equal(z[inside], field(qx, qy)[inside], tolerance = 1e-12)
  b <- vora_basis(m, qx, qy)
  expect_equal(as.vector(b %*% field(v$x, v$y))[inside], z[inside], tolerance = 1e-14)
  # Input order: the answers of a shuffled query are the shuffled answers.
  o <- sample(length(qx))
  expect_identical(vora_interpolate(m, qx[o], qy[o], attributes = field(v$x, v$y))$value, z[o])
  expect_identical(vora_locate(m, qx[o], qy[o]), vora_locate(m, qx, qy)[o])
  expect_identical(vora_interpolate(m, qx[1:20], qy[1:20]), vora_interpolate(m, qx, qy)[1:20, , drop = FALSE])
})

test_that("native neighbours agree with neighbours found by matching edges", {
  m <- lattice_mesh(1, 0)
  vora_refine(m, max_area = 0.1, holes = cbind(1.5, 1.5))
  for (domain in c("all", "nonzero", "evenodd", "holes")) {
    tb <- vora_tables(m, domain)
    tri <- as.matrix(tb$triangles[1:3])
    nb <- vora_neighbours(m, domain)
    expect_identical(unname(as.matrix(nb$triangles)),
                     unname(asNamespace("vorabel")$triangle_neighbours(tri, nrow(tb$vertices))),
                     info = domain)
    e <- rbind(tri[, 1:2], tri[, 2:3], tri[, c(3, 1)])
    adj <- Matrix::sparseMatrix(i = c(e[, 1], e[, 2]), j = c(e[, 2], e[, 1]),
                                dims = rep(nrow(tb$vertices), 2))
    expect_identical(as.matrix(nb$vertices) != 0, as.matrix(adj) != 0, info = domain)
  }
})

test_that("the edit count advances with every call that may change the mesh, failed ones too", {
  m <- vora_mesh()
  edits <- function() nat("edits", m)
  calls <- list(
    points = function() vora_add_points(m, c(0, 4, 4, 0, 2), c(0, 0, 3, 3, 1)),
    segments = function() vora_add_segments(m, 1:4, c(2:4, 1)),
    refine = function() vora_refine(m, max_area = 1),
    step = function() vora_step(m, 3),
    remove_segments = function() vora_remove_segments(m, 1),
    remove_points = function() vora_remove_points(m, 5),
    failed_refine = function() try(vora_refine(m, size = function(x, y) stop("no size")),
                                   silent = TRUE),
    nothing = function() vora_add_points(m, numeric(), numeric()))
  for (nm in names(calls)) {
    before <- edits()
    calls[[nm]]()
    expect_gt(edits(), before, label = nm)
    expect_identical(edits(), edits())
  }
  before <- edits()
  vora_tables(m)
  vora_locate(m, 1, 1)
  expect_identical(edits(), before)
})

test_that("kept readers give what fresh ones give after every kind of edit", {
  m <- vora_mesh("z")
  qx <- seq(-0.5, 4.5, length.out = 37)
  qy <- seq(3.5, -0.5, length.out = 37)
  read <- function() {
    list(tables = vora_tables(m), all = vora_tables(m, "all"), quality = vora_quality(m),
         neighbours = vora_neighbours(m), locate = vora_locate(m, qx, qy),
         basis = vora_basis(m, qx, qy), values = vora_interpolate(m, qx, qy),
         summary = summary(m), text = format(m))
  }
  fresh <- function() {
    vorabel:::forget_readers(m)
    read()
  }
  edits <- list(
    function() vora_add_points(m, c(0, 4, 4, 0, 2), c(0, 0, 3, 3, 1), data.frame(z = 1:5)),
    function() vora_add_segments(m, 1:4, c(2:4, 1)),
    function() vora_add_polygon(m, c(1, 2, 2, 1), c(1, 1, 2, 2), data.frame(z = 1:4)),
    function() vora_refine(m, max_area = 0.5, steps = 5),
    function() vora_step(m, 5),
    function() vora_refine(m, max_area = 0.3, holes = cbind(1.5, 1.5)),
    function() vora_remove_segments(m, 2),
    function() try(vora_refine(m, size = function(x, y) stop("no size")), silent = TRUE),
    function() vora_remove_points(m, 5),
    function() vora_refine(m, max_area = 0.2, domain = "all"),
    function() vora_add_points(m, 5, 5, data.frame(z = 0)))
  for (k in seq_along(edits)) {
    kept <- read()
    edits[[k]]()
    expect_identical(read(), fresh(), info = paste("edit", k))
    expect_false(identical(kept$tables, vora_tables(m)), info = paste("edit", k))
  }
})

test_that("sf geometries built in bulk equal those built feature by feature", {
  skip_if_not_installed("sf")
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = c(0, 4, 7, 3)))
  vora_add_polygon(m, c(1, 2, 2, 1), c(1, 1, 2, 2), data.frame(z = 1:4))
  vora_refine(m, max_area = 0.5)
  v <- vora_vertices(m)
  tr <- vora_triangles(m)
  ring <- function(i) {
    k <- c(tr$v0[i], tr$v1[i], tr$v2[i], tr$v0[i])
    sf::st_polygon(list(cbind(v$x[k], v$y[k])))
  }
  e <- as.data.frame(m, what = "edges")
  line <- function(i) {
    k <- match(c(e$from[i], e$to[i]), v$id)
    sf::st_linestring(cbind(v$x[k], v$y[k]))
  }
  point <- function(i) sf::st_point(c(v$x[i], v$y[i]))
  # The whole sf data frame, as sf's own constructors make it, in a CRS.
  crs <- sf::st_crs(32119)
  made <- list(triangles = lapply(seq_len(nrow(tr)), ring), edges = lapply(seq_len(nrow(e)), line),
               vertices = lapply(seq_len(nrow(v)), point))
  for (what in names(made)) {
    expect_identical(vora_as_sf(m, what, crs = crs),
                     sf::st_set_geometry(as.data.frame(m, what = what),
                                         sf::st_sfc(made[[what]], crs = crs)), info = what)
  }
  empty <- vora_mesh()
  expect_s3_class(sf::st_geometry(vora_as_sf(empty)), "sfc_POLYGON")
  expect_s3_class(sf::st_geometry(vora_as_sf(empty, "edges")), "sfc_LINESTRING")
})

test_that("a change to one bulk-built feature reaches no other", {
  skip_if_not_installed("sf")
  ns <- asNamespace("vorabel")
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
  vora_add_polygon(m, c(1, 2, 2, 1), c(1, 1, 2, 2))
  vora_refine(m, max_area = 0.5)
  # The cells of two squares meeting at a corner are multipolygons.
  pinch <- vora_mesh()
  vora_add_polygon(pinch, c(0, 1, 1, 0), c(0, 0, 1, 1))
  vora_add_polygon(pinch, c(1, 2, 2, 1), c(1, 1, 2, 2))
  v <- vora_vertices(m)
  tr <- vora_triangles(m, "all")
  crs <- sf::st_crs(NA)
  features <- function(corners) {
    .Call(ns$`_vorabel_vora_sf_features_cpp`, v$x, v$y, corners, crs)
  }
  cells <- function(mesh, code) .Call(ns$`_vorabel_vora_dual_cpp`, mesh, code, integer(), crs)$cells
  sets <- list(polygons = function() features(list(tr$v0, tr$v1, tr$v2)),
               lines = function() features(list(tr$v0, tr$v1)),
               cells = function() cells(m, 0L),
               multipolygons = function() cells(pinch, 2L))
  for (name in names(sets)) {
    fresh <- sets[[name]]()
    # Straight from the routine, each feature is held by the list alone: R
    # changes a feature in place where it may.
    g <- sets[[name]]()
    oldClass(g) <- NULL
    attr(g[[1]], "note") <- 1
    class(g[[2]]) <- "changed"
    switch(name, lines = dim(g[[3]]) <- c(1L, 4L), multipolygons = dim(g[[3]][[1]][[1]]) <- NULL,
           dim(g[[3]][[1]]) <- NULL)
    if (name == "lines") g[[4]][1, 1] <- -1 else g[[4]][[1]][1] <- -1
    expect_identical(g[-(1:4)], unclass(fresh)[-(1:4)], info = name)
    expect_identical(attr(g[[1]], "note"), 1, info = name)
    expect_identical(class(g[[2]]), "changed", info = name)
    expect_false(identical(g[[4]], fresh[[4]]), info = name)
  }
})

test_that("native region probes are the incentres the R measures pick, in every frame", {
  ns <- asNamespace("vorabel")
  for (fr in frames) {
    m <- lattice_mesh(fr$scale, fr$offset)
    f <- function(u) fr$offset + fr$scale * u
    # A third ring around the hole and one touching the outer ring: regions
    # of several sizes, some with ties of equal triangles.
    vora_add_polygon(m, f(c(0.5, 3.5, 3.5, 0.5)), f(c(0.5, 0.5, 2.5, 2.5)))
    vora_add_polygon(m, f(c(3, 4, 4, 3)), f(c(0, 0, 1, 1)))
    for (area in c(Inf, 0.05)) {
      if (is.finite(area)) vora_refine(m, max_area = area * fr$scale^2, domain = "all")
      tb <- ns$raw_tables(m)
      reg <- ns$face_regions(m, f(c(1.5, 0.2)), f(c(1.5, 0.2)), probes = TRUE)
      want <- ns$region_probes(tb$vertices, tb$triangles, reg$face)
      expect_identical(reg$probe, want[c("region", "triangle", "x", "y")], info = fr$name)
      expect_identical(reg$seed, reg$face[vora_locate(m, f(c(1.5, 0.2)), f(c(1.5, 0.2)), "all")])
      # The regions join triangles across every edge without a segment.
      comp <- ns$triangle_components(tb$triangles, tb$segments, nrow(tb$vertices))
      n <- length(unique(reg$face))
      expect_identical(c(length(unique(comp)), length(unique(paste(comp, reg$face)))), c(n, n))
      keep <- reg$face %% 2L == 1L
      by_rows <- tb$triangles[keep, , drop = FALSE]
      rownames(by_rows) <- NULL
      expect_identical(ns$kept_rows(tb$triangles, keep), by_rows)
    }
  }
})
