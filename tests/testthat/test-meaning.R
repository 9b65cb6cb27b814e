# What goes in and comes out means what the user's data means: sf polygons,
# values, CRS and coordinates are never guessed.

# A point strictly inside each triangle: its incentre; attribute "clear"
# tells where its inscribed circle is far wider than the rounding of the
# incentre, so that the point is certainly inside.
incentres <- function(v, tr) {
  ax <- v$x[tr$v0]; bx <- v$x[tr$v1]; cx <- v$x[tr$v2]
  ay <- v$y[tr$v0]; by <- v$y[tr$v1]; cy <- v$y[tr$v2]
  la <- sqrt((bx - cx)^2 + (by - cy)^2)
  lb <- sqrt((cx - ax)^2 + (cy - ay)^2)
  lc <- sqrt((ax - bx)^2 + (ay - by)^2)
  p <- la + lb + lc
  r <- abs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / p
  structure(cbind((la * ax + lb * bx + lc * cx) / p, (la * ay + lb * by + lc * cy) / p),
            clear = r > 1e-9 * max(abs(c(v$x, v$y))))
}

test_that("sf polygons mean what sf means: the union's area, and regions by st_within", {
  skip_if_not_installed("sf")
  sq <- function(x0, y0, s) {
    sf::st_polygon(list(cbind(x0 + c(0, s, s, 0, 0), y0 + c(0, 0, s, s, 0))))
  }
  lake <- sf::st_polygon(list(cbind(c(0, 10, 10, 0, 0), c(0, 0, 8, 8, 0)),
                              cbind(c(3, 3, 5, 5, 3), c(3, 5, 5, 3, 3))))
  islands <- sf::st_difference(sq(0, 0, 10), sf::st_union(sq(2, 2, 2), sq(6, 5, 1.5)))
  nc <- sf::st_read(system.file("shape/nc.shp", package = "sf"), quiet = TRUE)
  cases <- list(
    list(name = "a polygon with a hole", x = sf::st_sfc(lake), max_area = 0.5),
    list(name = "st_difference islands", x = sf::st_sfc(islands), max_area = 0.5),
    list(name = "overlapping features", x = sf::st_sfc(sq(0, 0, 4), sq(2, 1, 4)), max_area = 0.3),
    list(name = "touching features", x = sf::st_sfc(sq(0, 0, 2), sq(2, 0, 2), sq(1, 2, 2)),
         max_area = 0.2),
    list(name = "a feature inside a feature's hole",
         x = sf::st_sfc(lake, sq(3.5, 3.5, 1)), max_area = 0.5),
    list(name = "NC counties, planar", x = sf::st_set_crs(nc, NA), max_area = 0.02),
    list(name = "NC counties, EPSG:32119", x = sf::st_transform(nc, 32119), max_area = 2e8))
  for (case in cases) {
    m <- vora_triangulate(case$x, min_angle = 20, max_area = case$max_area)
    tb <- vora_tables(m)
    v <- tb$vertices
    tr <- tb$triangles
    union <- sf::st_union(sf::st_geometry(case$x))
    expect_equal(sum(tri_area(v, tr)), as.numeric(sf::st_area(union)), tolerance = 1e-9,
                 info = case$name)
    all <- vora_tables(m, "all")$triangles
    inc <- incentres(v, all)
    clear <- attr(inc, "clear")
    expect_gt(mean(clear), 0.95)
    p <- sf::st_as_sf(as.data.frame(inc[clear, ]), coords = 1:2, crs = sf::st_crs(case$x))
    within <- sf::st_within(p, sf::st_geometry(case$x))
    first <- vapply(within, function(h) if (length(h)) min(h) else NA_integer_, integer(1))
    expect_identical(all$region[clear], first, info = case$name)
    expect_identical(all$regions[clear], lapply(within, sort), info = case$name)
    # The default domain is exactly the triangles inside some feature.
    expect_identical(nrow(tr), sum(!is.na(all$region)), info = case$name)
    # And the refinement refined exactly those.
    expect_true(all(tri_area(v, tr) <= case$max_area), info = case$name)
  }
})

test_that("the NC counties in metres keep their regions on needles", {
  skip_if_not_installed("sf")
  nc <- sf::st_transform(sf::st_read(system.file("shape/nc.shp", package = "sf"), quiet = TRUE),
                         32119)
  m <- vora_mesh()
  vora_add_sf(m, nc)
  vora_refine(m, min_angle = 20, max_area = 2e7, progress = FALSE)
  tr <- vora_tables(m, "all")$triangles
  expect_identical(is.na(tr$region), tr$depth == 0)
})

test_that("the holes domain, the engine and the readers agree: hull constraints, removals", {
  closed <- function() {
    m <- vora_mesh()
    vora_add_points(m, c(0, 10, 10, 0), c(0, 0, 10, 10))
    vora_refine(m, max_area = 5, progress = FALSE)
    vora_add_points(m, c(20, -10), c(5, 5))
    vora_add_polygon(m, c(4, 6, 6, 4), c(4, 4, 6, 6))
    m
  }
  # A ring half outside the closed hull: its outer part lies outside the mesh.
  sticking_out <- closed()
  vora_add_polygon(sticking_out, c(8, 14, 14, 8), c(1, 1, 2, 2))
  # A removed corner opens the hole's ring: the seed's region is then all.
  opened <- closed()
  v <- vora_vertices(opened)
  vora_remove_points(opened, v$id[v$x == 4 & v$y == 4])
  # Closed twice: the first hull's constraints lie inside the second.
  twice <- closed()
  vora_refine(twice, max_area = 5, domain = "all", progress = FALSE)
  cases <- list(list(name = "points outside a closed hull", m = closed(), area = 96),
                list(name = "a ring sticking out", m = sticking_out, area = 96),
                list(name = "an opened hole ring", m = opened, area = 0),
                list(name = "closed twice", m = twice, area = 200 - 4))
  for (case in cases) {
    vora_refine(case$m, max_area = 0.5, holes = cbind(5, 5), progress = FALSE)
    tb <- vora_tables(case$m)
    a <- tri_area(tb$vertices, tb$triangles)
    expect_equal(sum(a), case$area, info = case$name)
    # Every triangle shown was refined by the engine.
    expect_true(all(a <= 0.5), info = case$name)
  }
})

test_that("a new vertex on an old edge takes only that edge's two ends", {
  m <- vora_mesh("w")
  vora_add_polygon(m, c(0, 10, 10, 0), c(0, 0, 10, 10), data.frame(w = rep(10, 4)))
  expect_message(vora_add_points(m, 3, 5, data.frame(w = NA)), "1 of 5 vertices lack values of w")
  expect_message(vora_refine(m, min_angle = 20, max_area = 20, progress = FALSE),
                 "1 of [0-9]+ vertices lack values of w")
  v <- vora_vertices(m)
  on_edge <- v$origin == "steiner" & (v$x %in% c(0, 10) | v$y %in% c(0, 10))
  expect_true(any(on_edge))
  expect_identical(v$w[on_edge], rep(10, sum(on_edge)))
  expect_output(print(m), "vertices lacking values: 1 of")
})

test_that("sf columns are matched by exact name and a missing one is named", {
  skip_if_not_installed("sf")
  p <- sf::st_sf(Z = 1, geometry = sf::st_sfc(sf::st_polygon(list(
    cbind(c(0, 1, 1, 0, 0), c(0, 0, 1, 1, 0))))))
  m <- vora_mesh("z")
  expect_message(vora_add_sf(m, p), "lack values of z \\(`x` has no column z")
})

test_that("inputs in another CRS are refused naming both, and leave the mesh as it was", {
  skip_if_not_installed("sf")
  ring <- sf::st_polygon(list(cbind(c(0, 1000, 1000, 0, 0), c(0, 0, 1000, 1000, 0))))
  m <- vora_mesh()
  vora_add_sf(m, sf::st_sfc(ring, crs = 32119))
  vora_refine(m, max_area = 1e5, progress = FALSE)
  far <- sf::st_sfc(sf::st_point(c(-79, 35)), crs = 4326)
  cases <- list(
    list(function() vora_refine(m, holes = far), "`holes` has CRS \"EPSG:4326\""),
    list(function() vora_interpolate(m, far), "`x` has CRS \"EPSG:4326\""),
    list(function() vora_locate(m, far), "but the mesh has \"EPSG:32119\""),
    list(function() vora_basis(m, far), "transform it first"),
    list(function() vora_add_sf(m, far), "`x` has CRS \"EPSG:4326\""),
    list(function() vora_as_sf(m, crs = 4326), "`crs` is \"EPSG:4326\""),
    list(function() vora_dual(m, crs = 4326), "transform the result with sf::st_transform()"))
  if (requireNamespace("terra", quietly = TRUE)) {
    r <- terra::rast(nrows = 2, ncols = 2, xmin = -80, xmax = -78, ymin = 34, ymax = 36,
                     crs = "EPSG:4326", vals = 1)
    cases <- c(cases, list(list(function() vora_refine(m, size = r), "`size` has CRS")))
  }
  for (case in cases) expect_refused(m, case[[1]](), case[[2]])
  # Without a CRS, input is taken as in the mesh's; every sf output has it.
  near <- sf::st_sfc(sf::st_point(c(500, 500)))
  expect_false(is.na(vora_locate(m, near)))
  expect_true(sf::st_crs(vora_dual(m)$cells) == sf::st_crs(32119))
  expect_true(sf::st_crs(vora_as_sf(m, crs = 32119)) == sf::st_crs(32119))
  expect_true(sf::st_crs(m) == sf::st_crs(32119))
  expect_equal(as.vector(sf::st_bbox(m)), c(0, 0, 1000, 1000))
  # units: converted to the CRS's metres, refused without a CRS.
  a <- vora_mesh()
  vora_add_sf(a, sf::st_sfc(ring, crs = 32119))
  vora_refine(a, max_area = units::set_units(0.1, "km^2"), progress = FALSE)
  b <- vora_mesh()
  vora_add_sf(b, sf::st_sfc(ring, crs = 32119))
  vora_refine(b, max_area = 1e5, progress = FALSE)
  expect_identical(vora_tables(a), vora_tables(b))
  plain <- vora_mesh()
  vora_add_polygon(plain, c(0, 1, 1, 0), c(0, 0, 1, 1))
  expect_refused(plain, vora_refine(plain, max_area = units::set_units(1, "m^2")),
                 "`max_area` has units, but the mesh has no CRS")
})

test_that("longitude/latitude warns once, in sf's words", {
  skip_if_not_installed("sf")
  nc <- sf::st_read(system.file("shape/nc.shp", package = "sf"), quiet = TRUE)
  m <- vora_mesh()
  expect_warning(vora_add_sf(m, nc[1, ]),
                 "although coordinates are longitude/latitude, vorabel assumes that they are planar")
  expect_no_warning(vora_add_sf(m, nc[2, ]))
})

test_that("coordinates are taken by name, by position only when unambiguous", {
  cases <- list(
    list(x = data.frame(id = 7:9, lon = c(0, 1, 0), lat = c(0, 0, 1)), at = c(0, 1, 0)),
    list(x = cbind(lat = c(0, 0, 1), lon = c(0, 1, 0)), at = c(0, 1, 0)),
    list(x = data.frame(Easting = c(0, 1, 0), Northing = c(0, 0, 1)), at = c(0, 1, 0)),
    list(x = data.frame(a = c(0, 1, 0), b = c(0, 0, 1)), at = c(0, 1, 0)),
    list(x = data.frame(ID = 1:3, a = c(0, 1, 0), b = c(0, 0, 1)), at = c(0, 1, 0)),
    list(x = data.frame(a = 1:3, b = 1:3, c = 1:3), error = "it has a, b, c"),
    list(x = cbind(1:3, 1:3, 1:3), error = "it has 3 unnamed columns"))
  for (case in cases) {
    m <- vora_mesh()
    if (is.null(case$error)) {
      vora_add_points(m, case$x)
      expect_identical(vora_vertices(m)$x, case$at)
    } else {
      expect_refused(m, vora_add_points(m, case$x), case$error)
    }
  }
})

test_that("silent choices speak", {
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 4, 4), data.frame(z = 1:4))
  expect_message(vora_add_points(m, c(0, 2, 2), c(0, 2, 2), data.frame(z = c(9, 1, 2))),
                 "1 points fall on existing vertices.*1 points repeat an earlier point")
  expect_identical(vora_vertices(m)$z, c(1, 2, 3, 4, 1))
  hole <- vora_mesh()
  vora_add_polygon(hole, c(0, 4, 4, 0), c(0, 0, 4, 4))
  vora_add_polygon(hole, c(1, 2, 2, 1), c(1, 1, 2, 2))
  refusals <- list(
    list(cbind(c(1.5, 1), c(1.5, 1.5)), "`holes` row 2 lies on a segment"),
    list(cbind(9, 9), "`holes` row 1 lies outside the mesh"))
  for (r in refusals) expect_refused(hole, vora_refine(hole, holes = r[[1]]), r[[2]])
  grid <- list(x = 0:4, y = 0:4, z = matrix(NA_real_, 5, 5))
  expect_warning(vora_refine(hole, size = grid, progress = FALSE), "gives no area bound")
  expect_warning(vora_refine(hole, size = function(x, y) NA, progress = FALSE),
                 "gives no area bound")
  expect_no_warning(vora_refine(hole, size = function(x, y) 1, progress = FALSE))
  skip_if_not_installed("sf")
  line <- sf::st_sfc(sf::st_linestring(cbind(c(0, 1, 1), c(0, 0, 1))))
  expect_error(vora_triangulate(line), "`x` encloses no area")
})

test_that("after an edit, print never claims the refined figures for the edited mesh", {
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 4, 4))
  vora_refine(m, max_area = 0.5, progress = FALSE)
  expect_output(print(m), "0 faces still bad")
  vora_add_points(m, c(1, 1.001), c(1, 1.0005))
  out <- capture.output(print(m))
  expect_false(any(grepl("; 0 faces still bad", out)))
  expect_true(any(grepl("before the later edits 0 faces were still bad", out)))
  vora_step(m, progress = FALSE)
  expect_output(print(m), "; [0-9]+ faces still bad")
})
