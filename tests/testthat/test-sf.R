skip_if_not_installed("sf")
skip_if_not_installed("wk")

sq <- function(x0, y0, s = 1) {
  cbind(x0 + c(0, s, s, 0, 0), y0 + c(0, 0, s, s, 0))
}

test_that("every sf geometry type goes in, rings closed without repeating a point", {
  hole <- sf::st_polygon(list(sq(0, 0, 4), sq(1, 1, 2)))
  cases <- list(
    POINT = list(sf::st_point(c(1, 2)), 1, 0),
    MULTIPOINT = list(sf::st_multipoint(rbind(c(0, 0), c(1, 0), c(0, 1))), 3, 0),
    LINESTRING = list(sf::st_linestring(rbind(c(0, 0), c(1, 0), c(1, 1))), 3, 2),
    MULTILINESTRING = list(sf::st_multilinestring(list(rbind(c(0, 0), c(1, 0)),
                                                       rbind(c(0, 1), c(1, 2), c(2, 2)))), 5, 3),
    POLYGON = list(hole, 8, 8),
    MULTIPOLYGON = list(sf::st_multipolygon(list(list(sq(0, 0, 4), sq(1, 1, 2)),
                                                 list(sq(5, 0)))), 12, 12)
  )
  for (nm in names(cases)) {
    m <- vora_mesh()
    out <- vora_add_sf(m, cases[[nm]][[1]])
    expect_length(out$vertices, 1)
    expect_length(out$vertices[[1]], cases[[nm]][[2]])
    expect_length(out$segments[[1]], cases[[nm]][[3]])
    expect_false(anyNA(out$segments[[1]]), info = nm)
    expect_equal(nrow(vora_vertices(m)), cases[[nm]][[2]], info = nm)
    expect_equal(vora_counts(m)$segments, cases[[nm]][[3]], info = nm)
    if (nm != "POINT") expect_valid_mesh(m)
  }
  # The hole stays out of the domain once refined with even-odd, and the
  # triangles cover the polygon's area exactly.
  m <- vora_mesh()
  vora_add_sf(m, hole)
  vora_refine(m, max_area = 0.5, domain = "evenodd")
  expect_equal(sum(as.numeric(sf::st_area(vora_as_sf(m)))), 12)
})

test_that("features give their ids in order, attributes by name, the CRS is kept", {
  x <- sf::st_sf(depth = c(3, 7), name = c("a", "b"),
                 geometry = sf::st_sfc(sf::st_polygon(list(sq(0, 0))),
                                       sf::st_linestring(rbind(c(2, 0), c(3, 0))), crs = 32631))
  m <- vora_mesh("depth")
  out <- vora_add_sf(m, x)
  expect_identical(out$vertices, list(1:4, 5:6))
  expect_identical(out$segments, list(1:4, 5L))
  expect_equal(vora_vertices(m)$depth, rep(c(3, 7), c(4, 2)))
  expect_equal(vora_crs(m), sf::st_crs(32631))
  expect_equal(sf::st_crs(vora_as_sf(m)), sf::st_crs(32631))
  expect_equal(sf::st_crs(vora_as_sf(m, "vertices")), sf::st_crs(32631))
  # Unknown CRS joins any; another known one is refused.
  vora_add_sf(m, sf::st_point(c(9, 9)))
  other <- sf::st_set_crs(sf::st_sfc(sf::st_point(c(8, 8))), 4326)
  expect_refused(m, vora_add_sf(m, other), "transform it first")
  expect_refused(m, vora_add_points(m, x), "vora_add_sf()")
  expect_refused(m, vora_add_polygon(m, sf::st_geometry(x)), "vora_add_sf()")
  expect_refused(m, vora_add_sf(m, sf::st_polygon(list(rbind(c(0, 0), c(1, 1), c(0, 0))))),
                 "fewer than three distinct points")
  expect_refused(m, vora_add_sf(m, x["name"], attributes = data.frame(depth = 1)),
                 "one row per point")
  expect_refused(m, vora_add_sf(m, sf::st_geometrycollection(list(sf::st_point(1:2)))),
                 "GEOMETRYCOLLECTION")
  expect_refused(m, vora_add_sf(m, transform(x, depth = factor(depth))), "must be numeric")
  # Values given per feature win over the columns of x; empty features give no ids.
  y <- rbind(x, sf::st_sf(depth = 1, name = "c", geometry = sf::st_sfc(sf::st_point(), crs = 32631)))
  out <- vora_add_sf(m, sf::st_set_geometry(y, sf::st_geometry(y) + c(20, 0)),
                     attributes = data.frame(depth = c(10, 11, 12)))
  expect_identical(lengths(out$vertices), c(4L, 2L, 0L))
  expect_equal(vora_vertices(m)$depth[unlist(out$vertices)], rep(c(10, 11), c(4, 2)))
})

test_that("each triangle knows the polygon that holds it", {
  squares <- sf::st_sf(k = 1:3, geometry = sf::st_sfc(lapply(0:2, function(i) {
    sf::st_polygon(list(sq(i, 0)))
  })))
  m <- vora_mesh()
  vora_add_sf(m, squares)
  vora_refine(m, max_area = 0.05, progress = FALSE)
  tb <- vora_tables(m)
  tr <- tb$triangles
  cx <- (tb$vertices$x[tr$v0] + tb$vertices$x[tr$v1] + tb$vertices$x[tr$v2]) / 3
  expect_identical(tr$region, as.integer(floor(cx)) + 1L)
  s <- vora_as_sf(m)
  expect_identical(s$region, tr$region)

  nc <- sf::st_read(system.file("shape/nc.shp", package = "sf"), quiet = TRUE)
  m <- vora_mesh("BIR74")
  expect_warning(vora_add_sf(m, nc), "although coordinates are longitude/latitude")
  s <- sf::st_set_crs(vora_as_sf(m), NA)
  expect_false(anyNA(s$region))
  area <- tapply(as.numeric(sf::st_area(s)), factor(s$region, seq_len(nrow(nc))), sum)
  expect_equal(as.vector(area), as.numeric(sf::st_area(sf::st_set_crs(nc, NA))))
  # A triangle's corners carry the value of its county or of a neighbour.
  expect_true(all(s$BIR74 >= min(nc$BIR74) & s$BIR74 <= max(nc$BIR74)))
})

test_that("a mesh comes out as triangles, edges and vertices", {
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 2, 2, 0), c(0, 0, 2, 2), data.frame(z = c(0, 2, 4, 2)))
  vora_refine(m, max_area = 0.5, progress = FALSE)
  tb <- vora_tables(m)
  tri <- sf::st_as_sf(m)
  expect_s3_class(tri, "sf")
  expect_equal(sum(as.numeric(sf::st_area(tri))), 4)
  expect_equal(tri$z, (tb$vertices$z[tb$triangles$v0] + tb$vertices$z[tb$triangles$v1] +
                         tb$vertices$z[tb$triangles$v2]) / 3)
  expect_identical(as.data.frame(m), sf::st_drop_geometry(tri))
  e <- vora_as_sf(m, "edges")
  expect_equal(nrow(e), nrow(tb$vertices) + nrow(tb$triangles) - 1)  # Euler, one face
  expect_equal(sum(!is.na(e$segment)), nrow(tb$segments))
  expect_equal(sum(as.numeric(sf::st_length(e[!is.na(e$segment), ]))), 8)
  p <- vora_as_sf(m, "vertices")
  expect_equal(sf::st_coordinates(p), as.matrix(tb$vertices[c("x", "y")]), ignore_attr = TRUE)
  expect_identical(as.data.frame(m, what = "vertices"), tb$vertices)
  expect_error(vora_as_sf(m, "faces"), "`what`", fixed = TRUE)
})

test_that("a SpatRaster sizes as the same values given as a grid", {
  skip_if_not_installed("terra")
  r <- terra::rast(nrows = 4, ncols = 5, xmin = 0, xmax = 5, ymin = 0, ymax = 4,
                   vals = c(0.02, 0.5, NA, 0.1, 1:16 / 20))
  nodes <- expand.grid(x = 0:4 + 0.5, y = 0:3 + 0.5)
  z <- matrix(terra::extract(r, as.matrix(nodes))[, 1], 5, 4)
  grid <- list(x = 0:4 + 0.5, y = 0:3 + 0.5, z = z)
  mk <- function(size) {
    m <- vora_mesh()
    vora_add_polygon(m, c(0, 5, 5, 0), c(0, 0, 4, 4))
    vora_refine(m, size = size, progress = FALSE)
    vora_tables(m)
  }
  a <- mk(r)
  expect_identical(a, mk(grid))
  expect_error(mk(c(r, r)), "one layer", fixed = TRUE)
})

test_that("a terra SpatVector goes in as its sf counterpart", {
  skip_if_not_installed("terra")
  shp <- system.file("shape/nc.shp", package = "sf")
  a <- vora_mesh("BIR74")
  b <- vora_mesh("BIR74")
  lonlat <- "although coordinates are longitude/latitude"
  expect_warning(ids_a <- vora_add_sf(a, terra::vect(shp)[1:4, ]), lonlat)
  expect_warning(ids_b <- vora_add_sf(b, sf::st_read(shp, quiet = TRUE)[1:4, ]), lonlat)
  expect_identical(ids_a, ids_b)
  expect_identical(vora_tables(a), vora_tables(b))
  expect_true(vora_crs(a) == vora_crs(b))  # the same CRS, worded differently
  expect_silent(vora_add_sf(a, sf::st_read(shp, quiet = TRUE)[5, ]))
})

test_that("an attribute named depth keeps its values next to the mesh's depth", {
  skip_if_not_installed("sf")
  m <- vora_mesh("depth")
  vora_add_polygon(m, c(0, 2, 2, 0), c(0, 0, 2, 2), data.frame(depth = c(0, 2, 4, 2)))
  vora_refine(m, max_area = 0.5, progress = FALSE)
  s <- vora_as_sf(m)
  tb <- vora_tables(m)
  v <- tb$vertices
  tr <- tb$triangles
  expect_equal(s$depth, (v$depth[tr$v0] + v$depth[tr$v1] + v$depth[tr$v2]) / 3)
  expect_identical(s$mesh_depth, tr$depth)
})
