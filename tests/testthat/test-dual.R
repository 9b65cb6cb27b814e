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
  list(list(name = "square", mesh = square, domain = "evenodd"),
       list(name = "holed", mesh = holed, domain = "evenodd"),
       list(name = "pinch", mesh = pinch, domain = "evenodd"),
       list(name = "scatter", mesh = scatter, domain = "all"))
}

test_that("dual cells tile the domain and each holds its vertex", {
  for (case in dual_cases()) {
    tb <- vora_tables(case$mesh, case$domain)
    d <- vora_dual(case$mesh, case$domain)
    cells <- d$cells
    used <- sort(unique(unlist(tb$triangles[1:3])))
    expect_equal(cells$vertex, used, info = case$name)
    expect_equal(cells$id, tb$vertices$id[used], info = case$name)
    expect_true(all(sf::st_is_valid(cells)), info = case$name)
    area <- sum(tri_area(tb$vertices, tb$triangles))
    expect_equal(sum(sf::st_area(cells)), area, tolerance = 1e-9, info = case$name)
    expect_equal(sf::st_area(sf::st_union(cells)), area, tolerance = 1e-9, info = case$name)
    pts <- sf::st_as_sf(tb$vertices[used, ], coords = c("x", "y"))
    holds <- sf::st_intersects(cells, pts, sparse = FALSE)
    expect_true(all(diag(holds)), info = case$name)
    expect_equal(nrow(d$circumcentres), nrow(tb$triangles), info = case$name)
  }
})

test_that("a cell carries its vertex's attributes, and circumcentres are equidistant", {
  case <- dual_cases()[[1]]
  tb <- vora_tables(case$mesh, "evenodd")
  d <- vora_dual(case$mesh, "evenodd")
  expect_equal(d$cells$z, tb$vertices$z[d$cells$vertex])
  v <- tb$vertices; tr <- tb$triangles; o <- d$circumcentres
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
  expect_equal(nrow(d$circumcentres), 0)
})
