# A holed square with one attribute, one value of it missing.
export_mesh <- function() {
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = c(1, 2, NA, 4)))
  vora_add_polygon(m, c(1, 2, 2, 1), c(1, 1, 2, 2), data.frame(z = 5:8))
  vora_refine(m, max_area = 0.3, holes = cbind(1.5, 1.5))
  m
}

# The numeric fields of the lines between two marker lines of a file.
section <- function(lines, from, to) {
  i <- match(from, lines) + 1L
  j <- match(to, lines) - 1L
  lines[seq_len(j - i + 1L) + i - 1L]
}
# Files write missing values as nan, which R reads as NaN.
as_num <- function(x) {
  x <- as.numeric(x)
  x[is.nan(x)] <- NA
  x
}
fields <- function(lines) {
  do.call(rbind, lapply(strsplit(trimws(lines), " +"), as_num))
}

test_that("Triangle files keep the points, attributes, triangles and segments", {
  skip_under_valgrind("R reads decimal numbers with long doubles")
  m <- export_mesh()
  tb <- vora_tables(m, "evenodd")
  base <- tempfile()
  files <- vora_write(m, paste0(base, ".node"), "triangle", domain = "evenodd")
  expect_equal(files, paste0(base, c(".node", ".ele", ".poly")))
  node <- readLines(files[1])
  expect_equal(node[1], sprintf("%d 2 1 1", nrow(tb$vertices)))
  nd <- fields(node[-1])
  expect_equal(nd[, 1], seq_len(nrow(tb$vertices)))
  expect_identical(nd[, 2], tb$vertices$x)
  expect_identical(nd[, 3], tb$vertices$y)
  expect_identical(nd[, 4], tb$vertices$z)
  # The boundary markers are the ends of the constrained edges, the domain's boundary here.
  expect_equal(which(nd[, 5] == 1), sort(unique(c(tb$segments$v0, tb$segments$v1))))
  ele <- fields(readLines(files[2])[-1])
  expect_equal(unname(ele[, 2:4]), unname(as.matrix(tb$triangles[1:3])) + 0)
  poly <- readLines(files[3])
  seg <- fields(poly[3:(2 + nrow(tb$segments))])
  expect_equal(unname(seg[, 2:4]), unname(as.matrix(tb$segments[1:3])) + 0)
})

test_that("gmsh and VTK files hold the same points and triangles", {
  skip_under_valgrind("R reads decimal numbers with long doubles")
  m <- export_mesh()
  tb <- vora_tables(m, "evenodd")
  v <- tb$vertices
  tri <- unname(as.matrix(tb$triangles[1:3])) + 0
  msh <- readLines(vora_write(m, tempfile(fileext = ".msh"), "gmsh", domain = "evenodd"))
  nodes <- fields(section(msh, "$Nodes", "$EndNodes")[-1])
  expect_identical(nodes[, 2], v$x)
  expect_identical(nodes[, 3], v$y)
  el <- section(msh, "$Elements", "$EndElements")
  expect_equal(as.integer(el[1]), nrow(tb$segments) + nrow(tri))
  el <- strsplit(el[-1], " ")
  tris <- do.call(rbind, lapply(el[vapply(el, `[`, "", 2) == "2"], as.numeric))
  expect_equal(unname(tris[, 6:8]), tri)
  expect_equal(tris[, 4], tb$triangles$depth + 1)
  vtk <- readLines(vora_write(m, tempfile(fileext = ".vtk"), "vtk", domain = "evenodd"))
  pts <- fields(section(vtk, sprintf("POINTS %d double", nrow(v)),
                        sprintf("CELLS %d %d", nrow(tri), 4 * nrow(tri))))
  expect_identical(pts[, 1], v$x)
  cells <- fields(section(vtk, sprintf("CELLS %d %d", nrow(tri), 4 * nrow(tri)),
                          sprintf("CELL_TYPES %d", nrow(tri))))
  expect_equal(unname(cells[, 2:4]) + 1, tri)
  z <- as_num(vtk[match("LOOKUP_TABLE default", vtk) + seq_len(nrow(v))])
  expect_identical(z, v$z)
})

test_that("a written mesh reads back with its points, attributes and segments", {
  skip_under_valgrind("R reads decimal numbers with long doubles")
  m <- export_mesh()
  tb <- vora_tables(m, "evenodd")
  base <- tempfile()
  vora_write(m, base, "triangle", domain = "evenodd")
  back <- vora_read_poly(paste0(base, ".poly"))
  v <- vora_vertices(back$mesh)
  expect_equal(vora_attribute_names(back$mesh), "a1")
  expect_identical(v$x, tb$vertices$x)
  expect_identical(v$y, tb$vertices$y)
  expect_identical(v$a1, tb$vertices$z)
  s <- vora_segments(back$mesh)
  key <- function(s, v) paste(v$x[s$v0], v$y[s$v0], v$x[s$v1], v$y[s$v1])
  expect_setequal(key(s, v), key(tb$segments, tb$vertices))
  expect_equal(nrow(back$holes), 0)
})

test_that("a .poly file with comments, 0-based points, holes and regions is read", {
  f <- tempfile(fileext = ".poly")
  writeLines(c("# a square with a square hole",
               "8 2 1 0", "0 0 0 10", "1 4 0 20", "2 4 3 30", "3 0 3 40",
               "4 1 1 0", "5 2 1 0", "6 2 2 0", "7 1 2 0",
               "", "8 1", "1 0 1 5", "2 1 2 5", "3 2 3 5", "4 3 0 5",
               "5 4 5 6", "6 5 6 6", "7 6 7 6", "8 7 4 6  # last segment",
               "1", "1 1.5 1.5",
               "1", "1 3 2.5 7 0.2"), f)
  p <- vora_read_poly(f)
  v <- vora_vertices(p$mesh)
  expect_equal(v$x, c(0, 4, 4, 0, 1, 2, 2, 1))
  expect_equal(v$a1, c(10, 20, 30, 40, 0, 0, 0, 0))
  expect_equal(nrow(vora_input_segments(p$mesh)), 8)
  expect_equal(p$holes, cbind(1.5, 1.5))
  expect_equal(p$regions, data.frame(x = 3, y = 2.5, attribute = 7, max_area = 0.2))
  vora_refine(p$mesh, max_area = 0.2, holes = p$holes)
  expect_equal(sum(vora_quality(p$mesh, "evenodd")$area), 11)
  expect_valid_mesh(p$mesh)
})

test_that("a .poly file that lists a segment to a missing point is refused", {
  f <- tempfile(fileext = ".poly")
  writeLines(c("3 2 0 0", "1 0 0", "2 1 0", "3 0 1", "1 0", "1 1 4"), f)
  expect_error(vora_read_poly(f), "has a segment to a point it does not list", fixed = TRUE)
})

test_that("the hole points of the last refinement are written and read back", {
  m <- export_mesh()
  seeds <- cbind(c(1.5, 1.25), c(1.5, 1.75))
  vora_refine(m, max_area = 0.5, holes = seeds, progress = FALSE)
  tb <- vora_tables(m)
  base <- tempfile()
  vora_write(m, base, "triangle")
  back <- suppressMessages(vora_read_poly(paste0(base, ".poly")))
  expect_identical(back$holes, unname(seeds))
  vora_refine(back$mesh, max_area = 0.5, holes = back$holes, progress = FALSE)
  expect_equal(sum(vora_quality(back$mesh)$area), sum(vora_quality(m)$area))
  expect_equal(sum(vora_quality(m)$area), 11)
  expect_identical(vora_vertices(back$mesh)$a1[seq_len(nrow(tb$vertices))], tb$vertices$z)
})
