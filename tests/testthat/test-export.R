# A square with a square hole by the domain rule (no seed points) and an
# island inside the hole, one attribute with missing and infinite values,
# placed at `offset`.
export_mesh <- function(offset = 0) {
  m <- vora_mesh("z")
  vora_add_polygon(m, offset + c(0, 6, 6, 0), c(0, 0, 5, 5), data.frame(z = c(1, 2, NA, 4)))
  vora_add_polygon(m, offset + c(1, 4, 4, 1), c(1, 1, 4, 4), data.frame(z = c(5, 6, 7, Inf)))
  vora_add_polygon(m, offset + c(2, 3, 3, 2), c(2, 2, 3, 3), data.frame(z = c(-Inf, 9, 10, 11)))
  vora_refine(m, max_area = 0.3, domain = "evenodd", progress = FALSE)
  m
}

# What the package's own readers give back of each file: points, triangles
# (vertex rows), and the attribute z by vertex.
read_back <- function(files, format, binary) {
  switch(format,
         triangle = {
           node <- read.table(files[1], skip = 1)
           ele <- read.table(files[2], skip = 1)
           list(x = node[[2]], y = node[[3]], z = node[[4]], tri = as.matrix(ele[2:4]))
         },
         gmsh = {
           msh <- read_msh_file(files)
           tri <- msh_elements(msh, 2)
           list(x = msh$nodes[, 1], y = msh$nodes[, 2], z = msh$node_data$z,
                tri = tri[, ncol(tri) - 2:0, drop = FALSE], depth = tri[, 4] - 1)
         },
         vtk = ,
         vtu = {
           vtk <- if (format == "vtu") read_vtu_file(files) else read_vtk_file(files)
           list(x = vtk$points[, 1], y = vtk$points[, 2], z = vtk$point_data$z,
                tri = vtk$cells[, 2:4] + 1, depth = vtk$cell_data$depth,
                origin = vtk$point_data$origin, id = vtk$point_data$id)
         })
}

write_cases <- list(
  list(format = "triangle", binary = FALSE, ext = "", fill = 0),
  list(format = "gmsh", binary = FALSE, ext = ".msh"),
  list(format = "gmsh", binary = TRUE, ext = ".msh"),
  list(format = "vtk", binary = TRUE, ext = ".vtk"),
  list(format = "vtk", binary = FALSE, ext = ".vtk", attributes = character()),
  list(format = "vtu", binary = TRUE, ext = ".vtu"),
  list(format = "vtu", binary = FALSE, ext = ".vtu", attributes = character()))

test_that("every format reads back with its coordinates, triangles, depths and values", {
  skip_under_valgrind("R reads decimal numbers with long doubles")
  for (offset in c(0, 1e12)) {
    m <- export_mesh(offset)
    tb <- vora_tables(m)
    v <- tb$vertices
    for (case in write_cases) {
      info <- paste(case$format, case$binary, offset)
      files <- vora_write(m, tempfile(), case$format, binary = case$binary,
                          na_value = case$fill, attributes = case$attributes)
      expect_true(all(endsWith(files, case$ext)), info = info)
      back <- read_back(files, case$format, case$binary)
      expect_identical(back$x, v$x, info = info)
      expect_identical(back$y, v$y, info = info)
      z <- if (is.null(case$attributes)) v$z
      if (!is.null(case$fill)) z[!is.finite(z)] <- case$fill
      expect_identical(back$z, z, info = info)
      expect_equal(unname(back$tri), unname(as.matrix(tb$triangles[1:3])) + 0, info = info)
      if (!is.null(back$depth)) expect_equal(back$depth, tb$triangles$depth, info = info)
      if (!is.null(back$origin)) {
        expect_equal(back$origin, match(as.character(v$origin),
                                        c("input", "crossing", "steiner")) - 1, info = info)
        expect_equal(back$id, v$id, info = info)
      }
    }
  }
})

test_that("text files hold the numbers as C's printf writes them, in chunks of whole lines", {
  set.seed(3)
  x <- c(0, 0.1, 1 / 3, 2 / 3 * 1e300, 5e-324, 2.2250738585072014e-308, 1e15 + 0.5, 1e16 + 2,
         1e17, 1e22, 123456789012345678, .Machine$double.xmax, 1e12 + 1 / 7,
         runif(500) * 10^runif(500, -300, 300))
  x <- c(x, -x)
  i <- c(0L, 1L, -7L, .Machine$integer.max, -.Machine$integer.max)
  ii <- rep_len(i, length(x))
  expected <- sprintf("%d %.17g 7 %d", seq_along(x), x, ii)
  whole <- vorabel:::text_rows(seq_along(x), x, 7L, ii)
  expect_identical(strsplit(whole, "\n")[[1]], expected)
  chunks <- vorabel:::text_rows(seq_along(x), x, 7L, ii, chunk_bytes = 100)
  expect_gt(length(chunks), 1)
  expect_true(all(nchar(chunks) <= 100 | !grepl("\n", chunks)))
  expect_identical(unlist(strsplit(chunks, "\n")), expected)
  expect_identical(vorabel:::text_rows(c(NA, NaN, Inf, -Inf, -0), NA_integer_),
                   "nan NA\nnan NA\ninf NA\n-inf NA\n-0 NA")
  expect_identical(vorabel:::text_rows(integer(), 1), character())
})

test_that("an empty mesh is written to every format", {
  m <- vora_mesh("z")
  for (case in write_cases) {
    files <- vora_write(m, tempfile(), case$format, binary = case$binary)
    expect_true(all(file.exists(files)), info = case$format)
    if (case$format %in% c("vtk", "vtu")) {
      vtk <- if (case$format == "vtu") read_vtu_file(files) else read_vtk_file(files)
      expect_equal(dim(vtk$points), c(0, 3), info = paste(case$format, case$binary))
    }
  }
})

test_that(".vtu files hold 6-node triangles as VTK type 22, corners then midpoints", {
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 1, 1, 0), c(0, 0, 1, 1), data.frame(z = 1:4))
  vora_refine(m, max_area = 0.2, progress = FALSE)
  tb <- vora_tables(m, elements = "p2")
  nodes <- unname(as.matrix(tb$triangles[c("v0", "v1", "v2", "m01", "m12", "m20")]))
  for (binary in c(TRUE, FALSE)) {
    back <- read_vtu_file(vora_write(m, tempfile(), "vtu", binary = binary, elements = "p2",
                                     attributes = character()))
    expect_equal(nrow(back$points), nrow(tb$vertices), info = binary)
    expect_equal(unique(back$types), 22, info = binary)
    expect_equal(unname(back$cells[, -1]), nodes - 1, info = binary)
  }
})

test_that("values a format cannot hold are refused by attribute and format", {
  m <- export_mesh()
  f <- tempfile()
  cases <- list(
    list(args = list(format = "triangle"),
         message = paste("attribute `z` has", sum(!is.finite(vora_vertices(m)$z)),
                         "missing or infinite values, which Triangle files cannot hold")),
    list(args = list(format = "vtk", binary = FALSE),
         message = "attribute `z` has missing or infinite values, which ASCII VTK files cannot hold"))
  for (case in cases) {
    expect_error(do.call(vora_write, c(list(m, f), case$args)), case$message, fixed = TRUE,
                 info = case$args$format)
    # Left out, the attribute is no obstacle.
    files <- do.call(vora_write, c(list(m, f, attributes = character()), case$args))
    expect_true(all(file.exists(files)), info = case$args$format)
  }
  expect_error(vora_write(m, f, attributes = "q"), "`attributes` must name attributes of the mesh: q",
               fixed = TRUE)
})

test_that("a .poly gives back the domain: one hole point inside every hole", {
  skip_under_valgrind("R reads decimal numbers with long doubles")
  seeded <- export_mesh()
  vora_refine(seeded, max_area = 0.3, holes = cbind(c(1.5, 2.5), c(1.5, 2.5)), progress = FALSE)
  outer_only <- export_mesh()
  vora_refine(outer_only, max_area = 0.3, domain = "nonzero", progress = FALSE)
  cases <- list(list(name = "evenodd", mesh = export_mesh(), holes = 1),
                list(name = "evenodd far away", mesh = export_mesh(1e12), holes = 1),
                list(name = "seeds", mesh = seeded, holes = 2),
                list(name = "nonzero", mesh = outer_only, holes = 0))
  for (case in cases) {
    base <- tempfile()
    files <- vora_write(case$mesh, base, "triangle", attributes = character())
    back <- vora_read_poly(files[3])
    expect_equal(nrow(back$holes), case$holes, info = case$name)
    # Each hole point lies in a triangle outside the domain.
    inside <- vora_locate(case$mesh, back$holes[, 1], back$holes[, 2])
    expect_true(all(is.na(inside)), info = case$name)
    vora_refine(back$mesh, min_angle = 0, holes = back$holes, progress = FALSE)
    expect_equal(sum(vora_quality(back$mesh)$area), sum(vora_quality(case$mesh)$area),
                 tolerance = 1e-12, info = case$name)
  }
})

test_that("a .poly file with comments, 0-based points, markers, holes and regions is read", {
  f <- tempfile(fileext = ".poly")
  writeLines(c("# a square with a square hole",
               "8 2 1 1", "0 0 0 10 1", "1 4 0 20 1", "2 4 3 30 1", "3 0 3 40 1",
               "4 1 1 0 2", "5 2 1 0 2", "6 2 2 0 2", "  7 1 2 0 2",
               "", "8 1", "1 0 1 5", "2 1 2 5", "3 2 3 5", "4 3 0 5",
               "5 4 5 6", "6 5 6 6", "7 6 7 6", "8 7 4 6  # last segment",
               "1", "1 1.5 1.5",
               "1", "1 3 2.5 7 0.2"), f)
  p <- vora_read_poly(f)
  v <- vora_vertices(p$mesh)
  expect_equal(v$x, c(0, 4, 4, 0, 1, 2, 2, 1))
  expect_equal(v$a1, c(10, 20, 30, 40, 0, 0, 0, 0))
  expect_equal(p$points, data.frame(id = 1:8, marker = rep(1:2, each = 4)))
  expect_equal(p$segments, data.frame(id = 1:8, marker = rep(5:6, each = 4)))
  expect_equal(p$holes, cbind(1.5, 1.5))
  expect_equal(p$regions, data.frame(x = 3, y = 2.5, attribute = 7, max_area = 0.2))
  vora_refine(p$mesh, max_area = 0.2, holes = p$holes, progress = FALSE)
  expect_equal(sum(vora_quality(p$mesh)$area), 11)
  expect_valid_mesh(p$mesh)
})

test_that("numbers are read as C's strtod() reads them, whatever the blanks and line ends", {
  x <- c(0.1, 1 / 3, -2.5e-300, 1e12 + 1 / 7)
  lines <- c("4\t2 0 0", sprintf("%d\t%.17g  %s", 1:4, x, c("+0.5", "5E-1", "0x1p-1", "-0")),
             "0 0")
  f <- tempfile(fileext = ".poly")
  writeBin(charToRaw(paste0(paste(lines, collapse = "\r\n"), "\r\n")), f)
  v <- vora_vertices(vora_read_poly(f)$mesh)
  expect_identical(v$x, x)
  expect_identical(v$y, c(0.5, 0.5, 0.5, 0))
})

test_that("a malformed .poly file is refused with its line and what was expected", {
  pts <- c("3 2 0 0", "1 0 0", "2 1 0", "3 0 1")
  cases <- list(
    list(lines = c("5 2 0 0", pts[-1], "1 0", "1 1 2"),
         message = "line 5: expected a point: index, x, y (3 numbers), found \"1 0\""),
    list(lines = c("4 2 0 0", pts[-1]), message = "ends: expected 4 points, found 3"),
    list(lines = "2 1 abc", message = "line 1: expected the points header"),
    list(lines = c(pts[1:2], "2 1 abc", pts[4], "0 0"),
         message = "line 3: expected a point: index, x, y, found \"2 1 abc\": `abc` is not a number"),
    list(lines = c("4 3 0 0", "1 0 0 0"), message = "line 1: the points have 3 dimensions; a mesh has 2"),
    list(lines = "-4 2 0 0", message = "line 1: expected the points header (whole numbers, 0 or more), found \"-4 2 0 0\""),
    list(lines = c(pts, "0 0", "1", "1 0.2"),
         message = "line 7: expected a hole: index, x, y (3 numbers), found \"1 0.2\""),
    list(lines = c(pts[1:2], "1 1 0", pts[4], "0 0"), message = "line 3: point 1 is listed twice"),
    list(lines = c(pts[1:3], "4 0 1", "0 0"), message = "line 4: expected point 3, found 4"),
    list(lines = c(pts[1:2], "2 nan 0", pts[4], "0 0"),
         message = "line 3: point coordinates must be finite numbers"),
    list(lines = c(pts[1:2], "2 Inf 0", pts[4], "0 0"),
         message = "line 3: point coordinates must be finite numbers"),
    list(lines = c(pts, "1 0", "1 1 4"),
         message = "line 6: a segment ends at a point the file does not list"),
    list(lines = c(pts, "2 0", "1 1 2", "1 2 3"), message = "line 7: segment 1 is listed twice"),
    list(lines = c(pts, "2 0", "1 1 2"), message = "ends: expected 2 segments, found 1"),
    list(lines = c(pts, "0 0", "0", "0", "5"), message = "line 8: expected the end of the file, found \"5\""),
    list(lines = c(pts, "0 3"), message = "line 5: expected 0 or 1 boundary markers, found 3"),
    list(lines = character(), message = "ends: expected the points header"))
  for (case in cases) {
    f <- tempfile(fileext = ".poly")
    writeLines(case$lines, f)
    expect_error(vora_read_poly(f), paste0("vora_read_poly(): `", basename(f), "` ", case$message),
                 fixed = TRUE, info = case$message)
  }
})

# The files as programs of other authors read them: counts, missing values and
# full-precision coordinates, far from the origin.
client_files <- function() {
  m <- export_mesh(1e12)
  tb <- vora_tables(m)
  list(mesh = m, tb = tb, nan = sum(is.na(tb$vertices$z)), inf = sum(is.infinite(tb$vertices$z)),
       files = c(gmsh_ascii = vora_write(m, tempfile(), "gmsh"),
                 gmsh_binary = vora_write(m, tempfile(), "gmsh", binary = TRUE),
                 vtk_binary = vora_write(m, tempfile(), "vtk"),
                 vtu_binary = vora_write(m, tempfile(), "vtu")))
}

test_that("meshio reads the gmsh and VTK files", {
  w <- client_files()
  v <- w$tb$vertices
  # A vertex of the refinement, whose coordinates need all 17 digits.
  k <- which(v$origin == "steiner")[1]
  code <- c("import meshio, numpy as np",
            sprintf("for f in %s:", paste0("[", paste0("'", w$files, "'", collapse = ", "), "]")),
            "    m = meshio.read(f)",
            "    z = m.point_data['z']",
            "    t = [len(c.data) for c in m.cells if c.type == 'triangle'][0]",
            "    print(len(m.points), t, int(np.isnan(z).sum()), int(np.isinf(z).sum()),",
            sprintf("          repr(float(m.points[%d, 0])), repr(float(m.points[%d, 1])))", k - 1, k - 1))
  out <- strsplit(grep(".", python_with("meshio", code), value = TRUE), " ")
  expect_length(out, length(w$files))
  for (o in out) {
    expect_equal(as.integer(o[1:4]), c(nrow(v), nrow(w$tb$triangles), w$nan, w$inf))
    expect_identical(as.numeric(o[5:6]), c(v$x[k], v$y[k]))
  }
})

test_that("VTK's own readers read the cell and point data", {
  w <- client_files()
  readers <- c(vtk_binary = "vtkUnstructuredGridReader(); r.ReadAllScalarsOn()",
               vtu_binary = "vtkXMLUnstructuredGridReader()")
  for (f in names(readers)) {
    code <- c("import vtk, math",
              sprintf("r = vtk.%s", readers[[f]]),
              sprintf("r.SetFileName('%s')", w$files[[f]]),
              "r.Update(); g = r.GetOutput()",
              "pd, cd = g.GetPointData(), g.GetCellData()",
              "z = pd.GetArray('z'); d = cd.GetArray('depth')",
              "vals = [z.GetValue(i) for i in range(z.GetNumberOfTuples())]",
              "print(g.GetNumberOfPoints(), g.GetNumberOfCells(), sum(map(math.isnan, vals)),",
              "      sum(map(math.isinf, vals)), int(sum(d.GetValue(i) for i in range(g.GetNumberOfCells()))))")
    out <- python_with("vtk", code)
    expect_equal(out, paste(nrow(w$tb$vertices), nrow(w$tb$triangles), w$nan, w$inf,
                            sum(w$tb$triangles$depth)), info = f)
  }
})

test_that("gmsh reads its files, ASCII and binary, with their node data", {
  gmsh <- Sys.which("gmsh")
  if (!nzchar(gmsh)) skip("gmsh is not installed")
  w <- client_files()
  for (f in w$files[c("gmsh_ascii", "gmsh_binary")]) {
    out <- tempfile(fileext = ".msh")
    log <- system2(gmsh, c(f, "-0", "-v", "99", "-format", "msh22", "-o", out), stdout = TRUE,
                   stderr = TRUE)
    expect_false(any(grepl("^Error", log)), info = f)
    expect_true(any(grepl("Reading view `z'", log, fixed = TRUE)), info = f)
    back <- read_msh_file(out)
    expect_equal(nrow(back$nodes), nrow(w$tb$vertices), info = f)
    expect_equal(nrow(msh_elements(back, 2)), nrow(w$tb$triangles), info = f)
  }
})
