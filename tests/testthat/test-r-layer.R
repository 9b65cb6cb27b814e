test_that("points come as vectors, a matrix or a data frame", {
  xy <- data.frame(x = c(0, 1, 0), y = c(0, 0, 1), z = c(5, 6, 7))
  forms <- list(
    vectors = function(m) vora_add_points(m, xy$x, xy$y, xy["z"]),
    matrix = function(m) vora_add_points(m, as.matrix(xy[1:2]), attributes = as.matrix(xy["z"])),
    frame = function(m) vora_add_points(m, xy),
    named_matrix = function(m) vora_add_points(m, as.matrix(xy[c("z", "y", "x")]))
  )
  for (nm in names(forms)) {
    m <- vora_mesh("z")
    expect_identical(forms[[nm]](m), 1:3, info = nm)
    expect_equal(vora_vertices(m)$z, c(5, 6, 7), info = nm)
  }
})

test_that("argument errors name their argument", {
  m <- vora_mesh("z")
  cases <- list(
    list(expr = quote(vora_add_points(m, 1:3)), arg = "`y`"),
    list(expr = quote(vora_add_points(m, 1:3, 1:2)), arg = "`y`"),
    list(expr = quote(vora_add_points(m, 1, 1, data.frame(w = 1))), arg = "`attributes`"),
    list(expr = quote(vora_add_points(m, 1, 1, data.frame(z = 1, w = 1))), arg = "`attributes`"),
    list(expr = quote(vora_add_segments(m, 1)), arg = "`to`"),
    list(expr = quote(vora_add_segments(m, 1.5, 2)), arg = "`from`"),
    list(expr = quote(vora_refine(m, min_angle = "a")), arg = "`min_angle`"),
    list(expr = quote(vora_refine(m, min_angle = 34)), arg = "`min_angle`"),
    list(expr = quote(vora_refine(m, size = 3)), arg = "`size`"),
    list(expr = quote(vora_refine(m, size = list(x = c(0, 2, 3), y = 1, z = 1:3))), arg = "`size`"),
    list(expr = quote(vora_refine(m, size = list(x = 1:2, y = 1:2, z = 1:3))), arg = "`size`"),
    list(expr = quote(vora_refine(m, holes = cbind(NA, 1))), arg = "`holes`"),
    list(expr = quote(vora_counts(list())), arg = "`mesh`"),
    list(expr = quote(vora_mesh(1)), arg = "`attributes`")
  )
  for (case in cases) {
    expect_error(eval(case$expr), case$arg, fixed = TRUE, info = deparse(case$expr))
  }
})

test_that("a progress bar leaves the run as it is, values of a curved field included", {
  f <- function(x, y) sin(x) * cos(y) + x * y
  mk <- function() {
    m <- vora_mesh("f")
    x <- c(0, 10, 10, 0, 3)
    y <- c(0, 0, 10, 10, 6)
    vora_add_polygon(m, x[1:4], y[1:4], data.frame(f = f(x[1:4], y[1:4])))
    vora_add_points(m, x[5], y[5], data.frame(f = f(x[5], y[5])))
    m
  }
  a <- mk()
  b <- mk()
  na <- vora_refine(a, max_area = 0.01, progress = FALSE)
  nb <- vora_refine(b, max_area = 0.01, progress = TRUE)
  expect_gt(na, 5000)
  expect_equal(na, nb)
  expect_identical(vora_tables(a), vora_tables(b))
  expect_identical(vora_counts(a), vora_counts(b))
  expect_null(attr(b, "vorabel_progress"))
  # The run reports to the registered function: vertices so far, and the bad
  # faces still queued.
  c <- mk()
  seen <- NULL
  attr(c, "vorabel_progress") <- function(done, total) seen <<- rbind(seen, c(done, total))
  on.exit(attr(c, "vorabel_progress") <- NULL)
  nc <- vora_refine(c, max_area = 0.0015, progress = FALSE)
  skip_if(is.null(seen), "the run ended before its first report")
  expect_true(all(diff(seen[, 1]) >= 0))
  expect_true(all(seen[, 1] <= nc & seen[, 2] >= 0))
})

test_that("print, format and plot work on fresh, refined and emptied meshes", {
  m <- vora_mesh("z")
  expect_match(format(m), "0 vertices", fixed = TRUE)
  expect_output(print(m), "not refined")
  d <- drawn(plot(m))
  expect_length(d$polygon, 0)
  expect_length(d$segments, 0)
  vora_add_polygon(m, c(0, 2, 2, 0), c(0, 0, 2, 2), data.frame(z = 1:4))
  vora_refine(m, max_area = 0.1)
  expect_output(print(m), "last refinement")
  # Every domain triangle is outlined once and filled by the mean of its
  # corners: the smallest mean takes the palette's first colour, the largest
  # its last; the input segments are drawn over them.
  d <- drawn(plot(m, fill = "z"))
  tb <- vora_tables(m)
  expect_length(d$polygon, 1)
  expect_equal(d$polygon[[1]][c("x", "y")], triangle_outlines(tb))
  z <- tb$vertices$z
  mean_z <- (z[tb$triangles$v0] + z[tb$triangles$v1] + z[tb$triangles$v2]) / 3
  col <- d$polygon[[1]]$col
  expect_length(col, nrow(tb$triangles))
  expect_true(all(col[mean_z == min(mean_z)] == default_palette[1]))
  expect_true(all(col[mean_z == max(mean_z)] == default_palette[64]))
  shade <- match(col, default_palette)
  expect_true(all(diff(shade[order(mean_z)]) >= 0))
  s <- vora_input_segments(m)
  expect_equal(unname(do.call(cbind, d$segments[[1]][1:4])), unname(s))
  # Without its corners the mesh keeps its Steiner vertices and no segment.
  vora_remove_points(m, 1:4)
  d <- drawn(plot(m))
  tb <- vora_tables(m)
  expect_gt(nrow(tb$triangles), 0)
  expect_equal(d$polygon[[1]][c("x", "y")], triangle_outlines(tb))
  expect_length(d$segments, 0)
})

test_that("triangles export to sf with mean attributes and depths", {
  skip_if_not_installed("sf")
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 2, 2, 0), c(0, 0, 2, 2), data.frame(z = c(0, 2, 4, 2)))
  vora_refine(m, max_area = 0.5)
  s <- vora_as_sf(m)
  expect_s3_class(s, "sf")
  expect_equal(nrow(s), nrow(vora_triangles(m, "evenodd")))
  expect_equal(sum(as.numeric(sf::st_area(s))), 4, tolerance = 1e-9)
  expect_true(all(c("z", "depth", "depth_distinct") %in% names(s)))
})

test_that("errors of the R layer name the function the user called", {
  m <- vora_mesh("z")
  sq <- cbind(c(0, 1, 1, 0), c(0, 0, 1, 1))
  cases <- list(
    list(call = quote(vora_refine(m, max_area = -1)),
         message = "vora_refine(): `max_area` must be positive"),
    list(call = quote(vorabel::vora_refine(m, min_angle = 70)),
         message = "vora_refine(): `min_angle` must be below 60 degrees"),
    # Through another package function, the outer one is named.
    list(call = quote(vora_triangulate(sq, max_area = -1)),
         message = "vora_triangulate(): `max_area` must be positive"),
    list(call = quote(vora_triangulate(sq, maxarea = 0.1)),
         message = "vora_triangulate(): `...` must be named arguments of vora_refine(); it has maxarea"),
    list(call = quote(do.call(vorabel::vora_add_points, list(m, "a", 1))),
         message = "vora_add_points(): `x` must be numeric"),
    list(call = quote(plot(m, legend = "middle")),
         message = "plot(): `legend` must be TRUE, FALSE or one of"),
    # Choices among words, as for every argument.
    list(call = quote(vora_write(m, tempfile(), "stl")),
         message = "vora_write(): `format` must be one of \"triangle\", \"gmsh\", \"vtk\""),
    list(call = quote(vora_tables(m, elements = c("p1", "p3"))),
         message = "vora_tables(): `elements` must be one of \"p1\", \"p2\""))
  for (case in cases) {
    err <- tryCatch(eval(case$call), error = identity)
    expect_true(startsWith(conditionMessage(err), case$message),
                info = paste(deparse(case$call), conditionMessage(err)))
    expect_null(conditionCall(err))
  }
})

test_that("adders return their ids invisibly", {
  m <- vora_mesh()
  sq <- cbind(c(0, 1, 1, 0), c(0, 0, 1, 1))
  for (call in list(quote(vora_add_points(m, 2, 2)),
                    quote(vora_add_polygon(m, sq + 3)),
                    quote(vora_add_segments(m, 1, 2)))) {
    expect_invisible(eval(call))
  }
  expect_output(print(m), "triangles in the triangulation")
})
