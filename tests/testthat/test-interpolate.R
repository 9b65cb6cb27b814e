# A square of side 4 with a square hole (1..2 x 1..2), refined, carrying the
# linear field z = 3x - 2y + 1 and a field w of random values.
holed_square <- function() {
  m <- vora_mesh(c("z", "w"))
  lin <- function(x, y) data.frame(z = 3 * x - 2 * y + 1, w = runif(length(x)))
  ox <- c(0, 4, 4, 0); oy <- c(0, 0, 3, 3)
  hx <- c(1, 2, 2, 1); hy <- c(1, 1, 2, 2)
  vora_add_polygon(m, ox, oy, lin(ox, oy))
  vora_add_polygon(m, hx, hy, lin(hx, hy))
  vora_refine(m, max_area = 0.05, holes = cbind(1.5, 1.5))
  m
}

in_holed_square <- function(x, y) {
  x > 0 & x < 4 & y > 0 & y < 3 & !(x >= 1 & x <= 2 & y >= 1 & y <= 2)
}

test_that("a linear field is reproduced inside the domain and is NA outside and in holes", {
  set.seed(3)
  m <- holed_square()
  x <- runif(4000, -1, 5); y <- runif(4000, -1, 4)
  val <- vora_interpolate(m, x, y, "z", domain = "evenodd")
  inside <- in_holed_square(x, y)
  expect_named(val, "z")
  expect_equal(val$z[inside], 3 * x[inside] - 2 * y[inside] + 1, tolerance = 1e-12)
  expect_true(all(is.na(val$z[!inside])))
  # With the hole counted in, its points get values too.
  all_val <- vora_interpolate(m, x, y, "z", domain = "all")
  filled <- x > 0 & x < 4 & y > 0 & y < 3
  expect_equal(all_val$z[filled], 3 * x[filled] - 2 * y[filled] + 1, tolerance = 1e-12)
})

test_that("vertices get their own values and edge points the values of their edge", {
  set.seed(4)
  m <- holed_square()
  tb <- vora_tables(m, "evenodd")
  v <- tb$vertices
  used <- sort(unique(unlist(tb$triangles[1:3])))
  at_vertex <- vora_interpolate(m, v$x[used], v$y[used], domain = "evenodd")
  expect_identical(at_vertex$w, v$w[used])
  expect_identical(at_vertex$z, v$z[used])
  tr <- tb$triangles
  a <- c(tr$v0, tr$v1, tr$v2); b <- c(tr$v1, tr$v2, tr$v0)
  f <- runif(length(a))
  px <- v$x[a] + f * (v$x[b] - v$x[a]); py <- v$y[a] + f * (v$y[b] - v$y[a])
  on_edge <- vora_interpolate(m, px, py, "w", domain = "evenodd")$w
  expect_equal(on_edge, v$w[a] + f * (v$w[b] - v$w[a]), tolerance = 1e-9)
})

test_that("each located point lies in its triangle, and unlocated points in none", {
  set.seed(5)
  # An L-shaped domain: walks towards the notch are blocked by its boundary.
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 3, 3, 1, 1, 0), c(0, 0, 1, 1, 3, 3))
  vora_refine(m, max_area = 0.02)
  tb <- vora_tables(m, "evenodd")
  v <- tb$vertices
  tr <- as.matrix(tb$triangles[1:3])
  x <- runif(1500, -0.5, 3.5); y <- runif(1500, -0.5, 3.5)
  found <- vora_locate(m, x, y, domain = "evenodd")
  side <- function(i, j) {
    outer(x, v$x[tr[, i]], "-") * outer(y, v$y[tr[, j]], "-") -
      outer(y, v$y[tr[, i]], "-") * outer(x, v$x[tr[, j]], "-")
  }
  contains <- side(2, 3) >= 0 & side(3, 1) >= 0 & side(1, 2) >= 0
  expect_equal(is.na(found), rowSums(contains) == 0)
  hit <- which(!is.na(found))
  expect_true(all(contains[cbind(hit, found[hit])]))
})

test_that("the basis maps vertex values to the interpolated values", {
  set.seed(6)
  m <- holed_square()
  x <- runif(3000, -1, 5); y <- runif(3000, -1, 4)
  B <- vora_basis(m, x, y, domain = "evenodd")
  v <- vora_vertices(m)
  expect_s4_class(B, "dgCMatrix")
  expect_equal(dim(B), c(3000L, nrow(v)))
  inside <- !is.na(vora_locate(m, x, y, domain = "evenodd"))
  expect_equal(Matrix::rowSums(B)[inside], rep(1, sum(inside)), tolerance = 1e-12)
  expect_true(all(Matrix::rowSums(B != 0)[!inside] == 0))
  expect_true(all(B@x > 0 & B@x <= 1))
  val <- vora_interpolate(m, x, y, domain = "evenodd")
  expect_equal(as.vector(B %*% v$w)[inside], val$w[inside], tolerance = 1e-12)
  # User values interpolate like attributes.
  own <- vora_interpolate(m, x, y, cbind(a = v$w, b = 2 * v$z), domain = "evenodd")
  expect_equal(own$a, val$w)
  expect_equal(own$b, 2 * val$z)
})

test_that("query points come as vectors, a matrix, a data frame or sf points", {
  m <- holed_square()
  x <- c(0.5, 3.5, 1.5, 9); y <- c(0.5, 2.5, 1.5, 9)
  want <- vora_interpolate(m, x, y, "z", domain = "evenodd")
  expect_equal(want$z, c(3 * x[1:2] - 2 * y[1:2] + 1, NA, NA))
  forms <- list(matrix = cbind(x, y), frame = data.frame(y = y, x = x))
  if (requireNamespace("sf", quietly = TRUE)) {
    forms$sf <- sf::st_as_sf(data.frame(x = x, y = y), coords = c("x", "y"))
    forms$sfc <- sf::st_geometry(forms$sf)
  }
  for (nm in names(forms)) {
    expect_equal(vora_interpolate(m, forms[[nm]], attributes = "z", domain = "evenodd"), want,
                 info = nm)
  }
})

test_that("a mesh without triangles locates no point", {
  m <- vora_mesh("z")
  vora_add_points(m, c(0, 1), c(0, 1), data.frame(z = 1:2))
  expect_equal(vora_interpolate(m, c(0, 0.5), c(0, 0.5))$z, c(NA_real_, NA_real_))
  expect_equal(Matrix::nnzero(vora_basis(m, c(0, 0.5), c(0, 0.5))), 0)
})

test_that("bad values to interpolate are refused", {
  m <- holed_square()
  expect_error(vora_interpolate(m, 1, 1, "q"), "`attributes` names no attribute of the mesh: q",
               fixed = TRUE)
  expect_error(vora_interpolate(m, 1, 1, 1:3), "`attributes` must have one value per vertex row",
               fixed = TRUE)
})

test_that("a mesh without attributes gives a row per point and no column", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 0), c(0, 0, 1))
  val <- vora_interpolate(m, c(0.2, 2), c(0.2, 2))
  expect_equal(dim(val), c(2L, 0L))
  expect_equal(vora_interpolate(m, c(0.2, 2), c(0.2, 2), c(1, 2, 3))$value, c(1.6, NA))
})
