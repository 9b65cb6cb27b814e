sq <- function(x0, s) cbind(x0 + c(0, s, s, 0), x0 + c(0, 0, s, s))

test_that("one call meshes rings, holes and islands to the criteria", {
  island <- sq(1.5, 1)
  cases <- list(
    list(label = "open ring", x = sq(0, 4), area = 16),
    list(label = "closed ring", x = rbind(sq(0, 4), c(0, 0)), area = 16),
    list(label = "data frame ring", x = data.frame(y = c(0, 0, 4, 4), x = c(0, 4, 4, 0)),
         area = 16),
    list(label = "ring with a hole", x = list(sq(0, 4), sq(1, 2)), area = 12),
    list(label = "island in a hole", x = list(sq(0, 4), sq(1, 2), island), area = 13),
    list(label = "nonzero keeps the hole", x = list(sq(0, 4), sq(1, 2)), area = 16,
         args = list(domain = "nonzero")),
    list(label = "seed point makes the hole", x = list(sq(0, 4), sq(1, 2)), area = 12,
         args = list(holes = cbind(2, 2), domain = "nonzero"))
  )
  for (case in cases) {
    m <- do.call(vora_triangulate, c(list(case$x, min_angle = 25, max_area = 0.3), case$args))
    expect_valid_mesh(m)
    tb <- vora_tables(m)
    q <- vora_quality(m)
    expect_equal(sum(q$area), case$area, label = case$label)
    expect_true(all(q$min_angle >= 25 - 1e-9), label = case$label)
    expect_true(all(q$area <= 0.3 + 1e-12), label = case$label)
    expect_equal(vora_counts(m)$unrefined[["bad"]], 0L, label = case$label)
  }
})

test_that("a ring gives the mesh that the steps by hand give", {
  ring <- sq(0, 3)
  m <- vora_mesh()
  vora_add_polygon(m, ring)
  vora_refine(m, min_angle = 30, max_area = 0.2, domain = "evenodd", progress = FALSE)
  expect_equal(vora_tables(vora_triangulate(ring, 30, 0.2)), vora_tables(m))
})

test_that("the size bound and refine's other arguments are passed on", {
  m <- vora_triangulate(sq(0, 4), size = function(x, y) if (x < 2) 0.05 else 1, steps = 40)
  expect_equal(vora_counts(m)$unrefined[["inserted"]], 40L)
  full <- vora_triangulate(sq(0, 4), size = function(x, y) if (x < 2) 0.05 else 1)
  q <- vora_quality(full)
  tr <- vora_triangles(full)
  v <- vora_vertices(full)
  cx <- (v$x[tr$v0] + v$x[tr$v1] + v$x[tr$v2]) / 3
  expect_true(all(q$area[cx < 2] <= 0.05 + 1e-12))
})

test_that("sf polygons keep their CRS and regions", {
  skip_if_not_installed("sf")
  skip_if_not_installed("wk")
  close <- function(r) rbind(r, r[1, ])
  polys <- sf::st_sf(name = c("a", "b"), geometry = sf::st_sfc(
    sf::st_polygon(list(close(sq(0, 4)), close(sq(1, 2)))),
    sf::st_polygon(list(close(sq(4, 2)))), crs = 32631))
  m <- vora_triangulate(polys, max_area = 0.5)
  expect_valid_mesh(m)
  expect_equal(vora_crs(m), sf::st_crs(32631))
  q <- vora_quality(m)
  tr <- vora_triangles(m)
  expect_equal(as.vector(tapply(q$area, tr$region, sum)), c(12, 4))
  expect_false(anyNA(tr$region))
})

test_that("what is not a geometry is refused", {
  cases <- list(
    list(x = 1:4, msg = "`x` must be a ring (a two-column matrix or data frame), a list of rings"),
    list(x = list(), msg = "`x` must be a ring"),
    list(x = list(sq(0, 1), "a"), msg = "`x` ring 2 must be a two-column matrix or data frame"),
    list(x = cbind(1:3), msg = "`x` ring 1 must be a two-column matrix or data frame"),
    list(x = cbind(c(0, 1, 0), c(0, 1, 0)), msg = "`x` must hold at least three distinct points")
  )
  for (case in cases) expect_error(vora_triangulate(case$x), case$msg, fixed = TRUE)
})
