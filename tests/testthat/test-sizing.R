test_that("max_edge bounds every edge of the refined domain", {
  sq <- function(x0, s) cbind(x0 + c(0, s, s, 0), x0 + c(0, 0, s, s))
  cases <- list(
    list(name = "rectangle", x = cbind(c(0, 4, 4, 0), c(0, 0, 3, 3)), h = 0.3, angle = 20),
    list(name = "square with a hole", x = list(sq(0, 4), sq(1, 2)), h = 0.25, angle = 28),
    list(name = "no angle bound", x = cbind(c(0, 10, 10, 0), c(0, 0, 1, 1)), h = 0.7, angle = 0),
    list(name = "with an area bound", x = cbind(c(0, 2, 1), c(0, 0, 3)), h = 0.4, angle = 20,
         area = 0.005)
  )
  for (case in cases) {
    m <- vora_triangulate(case$x, min_angle = case$angle, max_edge = case$h,
                          max_area = if (is.null(case$area)) Inf else case$area)
    expect_valid_mesh(m)
    tb <- vora_tables(m)
    me <- tri_measures(tb)
    expect_true(all(me$longest2 <= case$h^2), info = case$name)
    if (!is.null(case$area)) expect_true(all(me$area <= case$area), info = case$name)
    expect_identical(vora_counts(m)$unrefined[["bad"]], 0L, info = case$name)
  }
  m <- vora_mesh()
  square_ring(m)
  expect_error(vora_refine(m, max_edge = 0), "`max_edge` must be positive (Inf for no bound)",
               fixed = TRUE)
})

test_that("region bounds hold face by face and leave other regions alone", {
  # Two halves of a rectangle, split by a segment; regional points as a
  # .poly file gives them.
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 2, 2, 0), c(0, 0, 1, 1))
  id <- vora_add_points(m, c(1, 1), c(0, 1))
  vora_add_segments(m, id[1], id[2])
  regions <- data.frame(x = c(0.5, 1.5), y = c(0.5, 0.5), attribute = c(7, 9),
                        max_area = c(0.001, -1))
  vora_refine(m, region_max_area = regions)
  expect_valid_mesh(m)
  tb <- vora_tables(m)
  me <- tri_measures(tb)
  left <- me$cx < 1
  expect_true(all(me$area[left] <= 0.001))
  # The right half is refined for its angles only: its triangles are not
  # measured against the left half's bound.
  expect_gt(max(me$area[!left]), 0.05)
  expect_equal(tb$triangles$region_attribute, ifelse(left, 7, 9))

  # A bound on edges by region, and a global area bound beside it.
  vora_refine(m, max_area = 0.01,
              region_max_area = data.frame(x = 1.5, y = 0.5, max_area = NA, max_edge = 0.05))
  me <- tri_measures(vora_tables(m))
  right <- me$cx > 1
  expect_true(all(me$longest2[right] <= 0.05^2))
  expect_true(all(me$area <= 0.01))
})

test_that("sf features carry their own area bounds", {
  skip_if_not_installed("sf")
  sq <- function(x0) sf::st_polygon(list(cbind(x0 + c(0, 1, 1, 0, 0), c(0, 0, 1, 1, 0))))
  g <- sf::st_sf(a = 1:3, geometry = sf::st_sfc(sq(0), sq(1), sq(2)))
  bounds <- c(0.002, NA, 0.02)
  m <- vora_triangulate(g, region_max_area = bounds)
  expect_valid_mesh(m)
  tb <- vora_tables(m)
  me <- tri_measures(tb)
  lim <- bounds[tb$triangles$region]
  expect_true(all(is.na(lim) | me$area <= lim))
  expect_gt(max(me$area[tb$triangles$region == 2]), 0.02)
  expect_error(vora_triangulate(g, region_max_area = 1:2),
               "`region_max_area` must have one value per feature of the sf polygons (3), NA for none",
               fixed = TRUE)
})

test_that("points, cutoff, offset and a pair of edge bounds make an SPDE mesh", {
  set.seed(7)
  pts <- data.frame(x = c(runif(60), 0.5 + 1e-4), y = c(runif(60), 0.5), z = c(rnorm(60), 1))
  pts <- rbind(pts, data.frame(x = pts$x[3] + 1e-5, y = pts$y[3], z = 5))
  d <- 0.25
  m <- vora_triangulate(NULL, points = pts, max_edge = c(0.08, 0.2), offset = d, cutoff = 1e-3)
  expect_valid_mesh(m)
  ids <- attr(m, "point_ids")
  merged <- vora_merge_points(pts$x, pts$y, cutoff = 1e-3)
  # Rows merged share their vertex, the others have their own.
  expect_identical(match(ids, unique(ids)), merged$map)
  v <- vora_vertices(m)
  at <- match(ids, v$id)
  expect_equal(v$x[at], merged$points$x[merged$map])
  expect_equal(v$z[at[nrow(pts)]], mean(pts$z[c(3, nrow(pts))]))
  tb <- vora_tables(m)
  me <- tri_measures(tb)
  inner <- tb$triangles$depth == 2L
  expect_true(all(me$longest2[inner] <= 0.08^2))
  expect_true(all(me$longest2 <= 0.2^2))
  expect_gt(max(me$longest2[!inner]), 0.08^2)
  # The extension holds every point's disk of radius d: the boundary keeps
  # at least that distance from the data.
  s <- tb$segments
  # The hull's segments come first, the extension's ring after them.
  outer <- s[s$segment > length(chull(merged$points$x, merged$points$y)), ]
  ax <- v$x[outer$v0]; ay <- v$y[outer$v0]; bx <- v$x[outer$v1]; by <- v$y[outer$v1]
  dist_to <- function(px, py) {
    t <- pmin(1, pmax(0, ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) /
                        ((bx - ax)^2 + (by - ay)^2)))
    min(sqrt((px - ax - t * (bx - ax))^2 + (py - ay - t * (by - ay))^2))
  }
  gaps <- mapply(dist_to, pts$x, pts$y)
  expect_true(all(gaps >= d * (1 - 1e-12)))
  expect_equal(sum(abs(tri_area(v, tb$triangles))), sum(vora_fem(m)$ta))
})

test_that("the non-convex hull follows a concave outline and holds every point", {
  set.seed(2)
  # A C shape: the unit square less the band 0.3 < x, 0.35 < y < 0.65.
  x <- runif(3000)
  y <- runif(3000)
  keep <- !(x > 0.3 & y > 0.35 & y < 0.65)
  h <- vora_hull(x[keep], y[keep], length = 0.1)
  ring_area <- abs(sum(h[, 1] * c(h[-1, 2], h[1, 2]) - c(h[-1, 1], h[1, 1]) * h[, 2])) / 2
  expect_lt(ring_area, 0.85)
  expect_gt(ring_area, 0.7)
  m <- vora_mesh()
  vora_add_polygon(m, h[, 1], h[, 2])
  inside <- !is.na(vora_locate(m, x[keep], y[keep], domain = "nonzero"))
  expect_true(all(inside))
  hc <- vora_hull(x[keep], y[keep], length = Inf)
  expect_equal(nrow(hc), length(chull(x[keep], y[keep])))
})
