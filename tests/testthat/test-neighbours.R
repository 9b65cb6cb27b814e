# Vertex-row pairs of edges as keys, in either direction.
edge_key <- function(a, b) paste(pmin(a, b), pmax(a, b))

test_that("neighbours are symmetric and cross the edge opposite their vertex", {
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
  vora_add_polygon(m, c(1, 2, 2, 1), c(1, 1, 2, 2))
  vora_add_points(m, 3, 1.5)
  vora_refine(m, max_area = 0.1, holes = cbind(1.5, 1.5))
  for (domain in c("all", "nonzero", "evenodd")) {
    tr <- as.matrix(vora_tables(m, domain)$triangles[1:3])
    nb <- as.matrix(vora_neighbours(m, domain)$triangles)
    expect_equal(nrow(nb), nrow(tr), info = domain)
    opp <- cbind(edge_key(tr[, 2], tr[, 3]), edge_key(tr[, 3], tr[, 1]), edge_key(tr[, 1], tr[, 2]))
    t <- row(nb)[!is.na(nb)]
    u <- nb[!is.na(nb)]
    e <- opp[!is.na(nb)]
    # u has t across exactly one of its edges, the same edge.
    back <- nb[u, , drop = FALSE] == t
    back[is.na(back)] <- FALSE
    expect_true(all(rowSums(back) == 1), info = domain)
    expect_equal(opp[cbind(u, max.col(back))], e, info = domain)
    # An edge of one triangle has no neighbour; an edge of two has one on each side.
    uses <- table(as.vector(opp))
    expect_equal(is.na(as.vector(nb)), as.vector(uses[as.vector(opp)] == 1), info = domain)
  }
})

test_that("the holed domain's boundary is its constrained edges", {
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
  vora_add_polygon(m, c(1, 2, 2, 1), c(1, 1, 2, 2))
  vora_refine(m, max_area = 0.1, holes = cbind(1.5, 1.5))
  tb <- vora_tables(m, "evenodd")
  tr <- as.matrix(tb$triangles[1:3])
  nb <- as.matrix(vora_neighbours(m, "evenodd")$triangles)
  opp <- cbind(edge_key(tr[, 2], tr[, 3]), edge_key(tr[, 3], tr[, 1]), edge_key(tr[, 1], tr[, 2]))
  expect_setequal(opp[is.na(nb)], edge_key(tb$segments$v0, tb$segments$v1))
})

test_that("the vertex adjacency holds each edge of the domain's triangles both ways", {
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
  vora_add_points(m, c(6, 7), c(1, 2))
  vora_refine(m, max_area = 0.3, domain = "nonzero")
  tb <- vora_tables(m, "nonzero")
  tr <- tb$triangles
  adj <- vora_neighbours(m, "nonzero")$vertices
  expect_s4_class(adj, "dgCMatrix")
  expect_equal(dim(adj), rep(nrow(tb$vertices), 2))
  expect_true(Matrix::isSymmetric(adj))
  expect_true(all(adj@x == 1))
  a <- c(tr$v0, tr$v1, tr$v2); b <- c(tr$v1, tr$v2, tr$v0)
  nz <- Matrix::which(adj != 0, arr.ind = TRUE)
  expect_setequal(edge_key(nz[, 1], nz[, 2]), unique(edge_key(a, b)))
  expect_equal(Matrix::nnzero(adj), 2 * length(unique(edge_key(a, b))))
  # The points outside the ring touch no triangle of the domain.
  far <- which(tb$vertices$x > 5)
  expect_true(all(Matrix::rowSums(adj)[far] == 0))
})

test_that("a mesh without triangles has no neighbours", {
  nb <- vora_neighbours(vora_mesh())
  expect_equal(nrow(nb$triangles), 0)
  expect_named(nb$triangles, c("n0", "n1", "n2"))
  expect_equal(dim(nb$vertices), c(0L, 0L))
})
