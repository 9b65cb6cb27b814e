skip_if_not_installed("sf")

# Cases: a refined square, a holed square with obtuse triangles left by a
# coarse run, two squares meeting at one corner, and random points.
dual_cases <- function() {
  set.seed(8)
  square <- vora_mesh("z")
  vora_add_polygon(square, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
  vora_refine(square, max_area = 0.2)
  holed <- vora_mesh()
  vora_add_polygon(holed, c(0, 4, 4, 0), c(0, 0, 3, 3))
  vora_add_polygon(holed, c(1, 2.5, 2.5, 1), c(1, 1, 2, 2))
  vora_add_points(holed, c(3.9, 0.2, 2), c(1.5, 2.9, 0.05))
  pinch <- vora_mesh()
  vora_add_polygon(pinch, c(0, 1, 1, 0), c(0, 0, 1, 1))
  vora_add_polygon(pinch, c(1, 2, 2, 1), c(1, 1, 2, 2))
  vora_add_points(pinch, c(0, 2), c(2, 0))
  scatter <- vora_mesh()
  vora_add_points(scatter, runif(60), runif(60))
  # Removed vertices leave ids that are not rows; two attributes.
  removed <- vora_mesh(c("z", "w"))
  vora_add_points(removed, runif(80), runif(80), data.frame(z = runif(80), w = c(NA, 1:79)))
  vora_remove_points(removed, c(3, 17, 40))
  # Triangles with exact right angles on the boundary: the circumcenter on
  # the hypotenuse came out of two formulas a rounding step apart and folded
  # the cell of the boundary vertex.
  right <- vora_mesh()
  vora_add_polygon(right, c(0.52388017329364356, 0.54373667126811231, 0.49874008664682179,
                            0.51131012997023273),
                   c(-0.45011564932380482, -0.40662204065996788, -0.39045782466190238,
                     -0.42028673699285357))
  far <- vora_triangulate(list(1e12 + cbind(c(0, 4, 4, 0), c(0, 0, 3, 3)),
                               1e12 + cbind(c(1, 2, 2, 1), c(1, 1, 2, 2))), max_area = 0.05)
  lake <- utils::read.csv(system.file("extdata", "lake.csv", package = "vorabel"))
  rings <- lapply(c("shore", "island1", "island2"), function(p) lake[lake$part == p, c("x", "y")])
  lake_mesh <- vora_triangulate(rings, min_angle = 30, max_area = 0.4)
  list(list(name = "square", mesh = square, domain = "evenodd"),
       list(name = "holed", mesh = holed, domain = "evenodd"),
       list(name = "pinch", mesh = pinch, domain = "evenodd"),
       list(name = "scatter", mesh = scatter, domain = "all"),
       list(name = "removed", mesh = removed, domain = "all"),
       list(name = "right angles", mesh = right, domain = "nonzero"),
       # Corners computed 1e12 from the origin lie on a grid of 1.2e-4.
       list(name = "far from the origin", mesh = far, domain = "evenodd", tolerance = 1e-5),
       list(name = "lake", mesh = lake_mesh, domain = "evenodd"))
}

test_that("dual cells tile the domain and each holds its vertex", {
  for (case in dual_cases()) {
    tb <- vora_tables(case$mesh, case$domain)
    d <- vora_dual(case$mesh, case$domain)
    # Exactly the cells the R assembly made, points merged alike.
    expect_identical(d, r_dual(case$mesh, case$domain), info = case$name)
    cells <- d$cells
    used <- sort(unique(unlist(tb$triangles[1:3])))
    expect_equal(cells$vertex, used, info = case$name)
    expect_equal(cells$id, tb$vertices$id[used], info = case$name)
    expect_true(all(sf::st_is_valid(cells)), info = case$name)
    # The features are those sf's constructors make of the same rings.
    remade <- lapply(sf::st_geometry(cells), function(f) {
      if (inherits(f, "MULTIPOLYGON")) sf::st_multipolygon(unclass(f)) else sf::st_polygon(unclass(f))
    })
    expect_identical(sf::st_geometry(cells), sf::st_sfc(remade, crs = sf::st_crs(cells)),
                     info = case$name)
    # Areas measured near the origin: far from it sf's area loses digits.
    shift <- c(min(tb$vertices$x), min(tb$vertices$y))
    g <- sf::st_geometry(cells) - shift
    v0 <- transform(tb$vertices, x = x - shift[1], y = y - shift[2])
    area <- sum(tri_area(v0, tb$triangles))
    tol <- if (is.null(case$tolerance)) 1e-9 else case$tolerance
    expect_equal(sum(sf::st_area(g)), area, tolerance = tol, info = case$name)
    expect_equal(sf::st_area(sf::st_union(g)), area, tolerance = tol, info = case$name)
    pts <- sf::st_as_sf(tb$vertices[used, ], coords = c("x", "y"))
    holds <- sf::st_intersects(cells, pts, sparse = FALSE)
    expect_true(all(diag(holds)), info = case$name)
    expect_equal(nrow(d$circumcenters), nrow(tb$triangles), info = case$name)
  }
})

test_that("a cell carries its vertex's attributes, and circumcenters are equidistant", {
  case <- dual_cases()[[1]]
  tb <- vora_tables(case$mesh, "evenodd")
  d <- vora_dual(case$mesh, "evenodd")
  expect_equal(d$cells$z, tb$vertices$z[d$cells$vertex])
  v <- tb$vertices; tr <- tb$triangles; o <- d$circumcenters
  r <- function(k) sqrt((v$x[k] - o$x)^2 + (v$y[k] - o$y)^2)
  expect_equal(r(tr$v0), r(tr$v1))
  expect_equal(r(tr$v0), r(tr$v2))
})

test_that("a vertex where two parts of the domain meet gets a cell of two parts", {
  case <- dual_cases()[[3]]
  cells <- vora_dual(case$mesh, "evenodd")$cells
  v <- vora_vertices(case$mesh)
  corner <- which(v$x == 1 & v$y == 1)
  g <- sf::st_geometry(cells)[cells$vertex == corner]
  expect_equal(length(sf::st_cast(g, "POLYGON")), 2)
})

test_that("a mesh without triangles has no cells", {
  d <- vora_dual(vora_mesh("z"))
  expect_equal(nrow(d$cells), 0)
  expect_named(d$cells, c("vertex", "id", "z", "geometry"))
  expect_equal(nrow(d$circumcenters), 0)
})
