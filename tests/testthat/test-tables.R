ring <- function(m, r, n = 6) {
  a <- seq(0, 2 * pi, length.out = n + 1)[-1]
  vora_add_polygon(m, r * cos(a), r * sin(a))
}

depth_at <- function(m, x, y, col = "depth", which = "all") {
  tb <- vora_tables(m, which)
  v <- tb$vertices
  tr <- tb$triangles
  cx <- (v$x[tr$v0] + v$x[tr$v1] + v$x[tr$v2]) / 3
  cy <- (v$y[tr$v0] + v$y[tr$v1] + v$y[tr$v2]) / 3
  i <- which.min((cx - x)^2 + (cy - y)^2)
  tr[[col]][i]
}

test_that("empty and low-dimensional meshes give empty tables with their columns", {
  m <- vora_mesh(c("a", "b"))
  tb <- vora_tables(m)
  expect_named(tb, c("vertices", "triangles", "segments"))
  expect_named(tb$vertices, c("x", "y", "a", "b", "origin", "id"))
  expect_named(tb$triangles, c("v0", "v1", "v2", "depth", "depth_distinct"))
  expect_named(tb$segments, c("v0", "v1", "segment", "count"))
  for (t in tb) {
    expect_s3_class(t, "data.frame")
    expect_equal(nrow(t), 0)
    expect_identical(attr(t, "row.names"), integer())
  }
  vora_add_points(m, c(0, 1, 2), c(0, 1, 2), data.frame(a = 1:3, b = NA))
  vora_add_segments(m, 1, 3)
  tb <- vora_tables(m)
  expect_equal(nrow(tb$triangles), 0)
  expect_equal(nrow(tb$segments), 2)
  expect_true(all(is.na(tb$vertices$b)))
  expect_identical(.row_names_info(tb$vertices), -3L)
  expect_equal(levels(tb$vertices$origin), c("input", "crossing", "steiner"))
  expect_equal(vora_counts(m)$faces, 0L)
})

test_that("depths across rings, doubled rings, open chains and nesting", {
  # Each case builds a mesh; the counted and distinct depths at the origin.
  cases <- list(
    ring = list(build = function(m) ring(m, 1), depth = c(1L, 1L)),
    doubled_ring = list(build = function(m) {
      r <- ring(m, 1)
      vora_add_segments(m, r$vertices, c(r$vertices[-1], r$vertices[1]))
    }, depth = c(2L, 1L)),
    one_edge_doubled = list(build = function(m) {
      r <- ring(m, 1)
      vora_add_segments(m, r$vertices[1], r$vertices[2])
    }, depth = c(1L, 1L)),
    open_chain = list(build = function(m) {
      ids <- vora_add_points(m, c(-1, 0, 1, 2, 0.5), c(-1, 1, -1, 1, 3))
      vora_add_segments(m, ids[1:3], ids[2:4])
    }, depth = c(0L, 0L))
  )
  for (name in names(cases)) {
    m <- vora_mesh()
    cases[[name]]$build(m)
    got <- c(depth_at(m, 0, 0), depth_at(m, 0, 0, "depth_distinct"))
    expect_equal(got, cases[[name]]$depth, info = name)
    expect_valid_mesh(m)
  }
  # An open chain encloses nothing anywhere.
  expect_true(all(vora_triangles(m)$depth == 0))
  m5 <- vora_mesh()
  ring(m5, 3)
  ring(m5, 1)
  vora_add_points(m5, c(5, -5), c(5, -5))
  expect_equal(depth_at(m5, 0, 0), 2L)
  expect_equal(depth_at(m5, 2, 0), 1L)
  expect_equal(depth_at(m5, 4, 4), 0L)
  all <- nrow(vora_triangles(m5, "all"))
  nz <- vora_triangles(m5, "nonzero")
  eo <- vora_triangles(m5, "evenodd")
  expect_true(all(nz$depth >= 1))
  expect_true(all(eo$depth == 1))
  expect_lt(nrow(eo), nrow(nz))
  expect_lt(nrow(nz), all)
  # Without live segments every rule selects everything.
  vora_remove_segments(m5, seq_len(12))
  expect_equal(nrow(vora_triangles(m5, "evenodd")), nrow(vora_triangles(m5, "all")))
})

test_that("rows refer to consecutive vertex rows after removals", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 0, 1, 0.5), c(0, 0, 1, 1, 0.5))
  vora_remove_points(m, c(1, 5))
  tb <- expect_valid_mesh(m)
  expect_identical(tb$vertices$id, 2:4)
  expect_true(all(unlist(tb$triangles[1:3]) %in% 1:3))
})
