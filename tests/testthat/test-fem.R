test_that("the matrices of two triangles have their exact values", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 1, 0), c(0, 0, 1, 1))
  vora_add_segments(m, 1, 3)
  fem <- vora_fem(m, order = 3, domain = "all")
  tr <- vora_triangles(m, domain = "all")
  expect_setequal(apply(tr[1:3], 1, function(r) paste(sort(r), collapse = "")), c("123", "134"))
  expect_equal(as.matrix(fem$c0), diag(c(1 / 3, 1 / 6, 1 / 3, 1 / 6)))
  expect_equal(as.matrix(fem$c1), rbind(c(1 / 6, 1 / 24, 1 / 12, 1 / 24),
                                        c(1 / 24, 1 / 12, 1 / 24, 0),
                                        c(1 / 12, 1 / 24, 1 / 6, 1 / 24),
                                        c(1 / 24, 0, 1 / 24, 1 / 12)))
  # The diagonal is opposite right angles only: its cotangent weight is 0.
  expect_equal(as.matrix(fem$g1), rbind(c(1, -0.5, 0, -0.5), c(-0.5, 1, -0.5, 0),
                                        c(0, -0.5, 1, -0.5), c(-0.5, 0, -0.5, 1)))
  g1 <- as.matrix(fem$g1)
  ic0 <- diag(1 / diag(as.matrix(fem$c0)))
  expect_equal(as.matrix(fem$g2), g1 %*% ic0 %*% g1)
  expect_equal(as.matrix(fem$g3), g1 %*% ic0 %*% g1 %*% ic0 %*% g1)
  expect_equal(fem$ta, c(0.5, 0.5))
  for (k in c("c0", "c1", "g1", "g2", "g3")) expect_s4_class(fem[[k]], "dgCMatrix")
})

test_that("the matrices of refined domains keep the identities of linear elements", {
  sq <- function(x0, s) cbind(x0 + c(0, s, s, 0), x0 + c(0, 0, s, s))
  cases <- list(
    list(name = "unit square", rings = list(sq(0, 1)), area = 1),
    list(name = "square with a hole", rings = list(sq(0, 4), sq(1, 2)), area = 12),
    list(name = "thin rectangle", rings = list(cbind(c(0, 10, 10, 0), c(0, 0, 0.3, 0.3))),
         area = 3)
  )
  for (case in cases) {
    m <- vora_triangulate(case$rings, min_angle = 25, max_area = case$area / 150)
    tb <- vora_tables(m)
    v <- tb$vertices
    fem <- vora_fem(m, order = 2)
    expect_equal(sum(fem$c0), case$area, info = case$name)
    expect_equal(sum(fem$ta), case$area, info = case$name)
    expect_equal(Matrix::rowSums(fem$c1), Matrix::diag(fem$c0), info = case$name)
    expect_equal(fem$va, Matrix::diag(fem$c0), info = case$name)
    expect_lt(max(abs(Matrix::rowSums(fem$g1))), 1e-12)
    # A linear field has no second derivative: g1 times it vanishes at every
    # vertex off the boundary.
    inner <- setdiff(seq_len(nrow(v)), c(tb$segments$v0, tb$segments$v1))
    lin <- as.vector(fem$g1 %*% (2 * v$x - 3 * v$y + 1))
    expect_lt(max(abs(lin[inner])), 1e-10)
    for (k in c("c1", "g1", "g2")) {
      a <- as.matrix(fem[[k]])
      expect_equal(a, t(a), info = paste(case$name, k))
      expect_gt(min(eigen(a, symmetric = TRUE, only.values = TRUE)$values), -1e-10)
    }
  }
})

test_that("vertices outside the domain have empty rows", {
  m <- vora_mesh()
  vora_add_points(m, c(5, 6), c(5, 5))
  square_ring(m)
  fem <- vora_fem(m, domain = "nonzero")
  v <- vora_vertices(m)
  out <- which(v$x > 2)
  expect_equal(Matrix::rowSums(abs(fem$g2))[out], c(0, 0))
  expect_equal(fem$va[out], c(0, 0))
  expect_equal(sum(fem$c0), 1)
  expect_error(vora_fem(m, order = 0), "`order` must be a whole number, 1 or more", fixed = TRUE)
})

test_that("a mesh assembled in shares has the matrices of the plain per-triangle formula", {
  # Large enough for the native assembly and products to split their columns
  # among threads.
  m <- vora_triangulate(cbind(c(0, 1, 1, 0), c(0, 0, 1, 1)), max_area = 2e-5)
  tb <- vora_tables(m)
  v <- tb$vertices
  tri <- as.matrix(tb$triangles[1:3])
  expect_gt(nrow(tri), 70000)
  fem <- vora_fem(m, order = 2)
  n <- nrow(v)
  area <- ((v$x[tri[, 2]] - v$x[tri[, 1]]) * (v$y[tri[, 3]] - v$y[tri[, 1]]) -
             (v$y[tri[, 2]] - v$y[tri[, 1]]) * (v$x[tri[, 3]] - v$x[tri[, 1]])) / 2
  # Edge k lies opposite corner k.
  ex <- cbind(v$x[tri[, 3]] - v$x[tri[, 2]], v$x[tri[, 1]] - v$x[tri[, 3]],
              v$x[tri[, 2]] - v$x[tri[, 1]])
  ey <- cbind(v$y[tri[, 3]] - v$y[tri[, 2]], v$y[tri[, 1]] - v$y[tri[, 3]],
              v$y[tri[, 2]] - v$y[tri[, 1]])
  pairs <- expand.grid(a = 1:3, b = 1:3)
  i <- as.vector(tri[, pairs$a])
  j <- as.vector(tri[, pairs$b])
  c1 <- Matrix::sparseMatrix(i, j, x = rep(area, 9) * ifelse(pairs$a == pairs$b, 1 / 6, 1 / 12)[
    rep(1:9, each = nrow(tri))], dims = c(n, n))
  g1 <- Matrix::sparseMatrix(i, j, x = as.vector(ex[, pairs$a] * ex[, pairs$b] +
                                                   ey[, pairs$a] * ey[, pairs$b]) /
                               rep(4 * area, 9), dims = c(n, n))
  ic0 <- Matrix::Diagonal(x = 1 / Matrix::rowSums(c1))
  g2 <- g1 %*% ic0 %*% g1
  err <- function(a, b) max(abs(a - b)) / max(abs(b))
  expect_lt(err(fem$c1, c1), 1e-14)
  expect_lt(err(fem$g1, g1), 1e-14)
  expect_lt(err(fem$g2, g2), 1e-14)
  expect_equal(fem$ta, area)
})

test_that("the matrices do not depend on the number of threads", {
  skip_without_test_hooks()
  rings <- list(cbind(c(0, 3, 3, 0), c(0, 0, 2, 2)), cbind(c(1, 2, 2, 1), c(0.5, 0.5, 1, 1)))
  m <- vora_triangulate(rings, max_area = 1.5e-4)
  in_shares <- function(shares) {
    Sys.setenv(VORABEL_TEST_SHARES = shares)
    on.exit(Sys.unsetenv("VORABEL_TEST_SHARES"))
    vora_fem(m, order = 3, domain = "all")
  }
  one <- in_shares(1)
  expect_gt(length(one$ta), 30000)
  # Uneven splits of the columns and of the blocks they are written in.
  for (shares in c(2, 3, 7)) expect_identical(in_shares(shares), one, info = shares)
  expect_identical(vora_fem(m, order = 3, domain = "all"), one)
})
