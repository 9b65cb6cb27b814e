test_that("6-node triangles have their nodes at the edge midpoints, shared by neighbours", {
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 3, 3, 0), c(0, 0, 2, 2), data.frame(z = c(0, 3, 5, 2)))
  vora_refine(m, max_area = 0.05)
  p1 <- vora_tables(m)
  tb <- vora_tables(m, elements = "p2")
  v <- tb$vertices
  tr <- tb$triangles
  nv <- nrow(p1$vertices)
  expect_identical(v[seq_len(nv), ], p1$vertices)
  mids <- nv + seq_len(nrow(v) - nv)
  # One node per edge: Euler's count for a disk with V vertices and T triangles.
  expect_identical(length(mids), nv + nrow(tr) - 1L)
  expect_setequal(c(tr$m01, tr$m12, tr$m20), mids)
  expect_true(all(is.na(v$id[mids]) & is.na(v$origin[mids])))
  for (e in list(c("v0", "v1", "m01"), c("v1", "v2", "m12"), c("v2", "v0", "m20"))) {
    a <- tr[[e[1]]]; b <- tr[[e[2]]]; k <- tr[[e[3]]]
    # The correctly rounded midpoint, and the linear field's value there.
    expect_identical(v$x[k], (v$x[a] + v$x[b]) / 2)
    expect_identical(v$y[k], (v$y[a] + v$y[b]) / 2)
    expect_equal(v$z[k], (v$z[a] + v$z[b]) / 2)
    if (requireNamespace("gmp", quietly = TRUE)) {
      exact <- (gmp::as.bigq(v$x[a]) + gmp::as.bigq(v$x[b])) / 2
      err <- abs(as.double(gmp::as.bigq(v$x[k]) - exact))
      expect_true(all(err <= abs(v$x[k]) * 2^-53))
    }
  }
})

test_that("writers emit 6-node triangles as gmsh type 9 and VTK type 22", {
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 1, 1, 0), c(0, 0, 1, 1), data.frame(z = 1:4))
  vora_refine(m, max_area = 0.2)
  tb <- vora_tables(m, elements = "p2")
  nt <- nrow(tb$triangles)
  f <- vora_write(m, tempfile(fileext = ".msh"), "gmsh", elements = "p2")
  lines <- readLines(f)
  el <- lines[(match("$Elements", lines) + 2):(match("$EndElements", lines) - 1)]
  tris <- el[vapply(strsplit(el, " "), `[`, "", 2) == "9"]
  expect_length(tris, nt)
  first <- as.integer(strsplit(tris[1], " ")[[1]][6:11])
  expect_identical(first, unlist(tb$triangles[1, c("v0", "v1", "v2", "m01", "m12", "m20")],
                                 use.names = FALSE))
  expect_identical(as.integer(lines[match("$Nodes", lines) + 1]), nrow(tb$vertices))
  f <- vora_write(m, tempfile(fileext = ".vtk"), "vtk", binary = FALSE, elements = "p2")
  lines <- readLines(f)
  at <- grep("^CELL_TYPES", lines)
  expect_identical(unique(lines[at + seq_len(nt)]), "22")
  expect_identical(lines[grep("^CELLS", lines)], sprintf("CELLS %d %d", nt, 7L * nt))
  expect_error(vora_write(m, tempfile(), "triangle", elements = "p2"),
               "`elements` \"p2\" is written to gmsh and vtk files only", fixed = TRUE)
})
