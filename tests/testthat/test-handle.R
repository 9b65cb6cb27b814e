test_that("handle arguments of the wrong kind are refused", {
  cases <- list(
    list(h = NULL, msg = "Invalid input type, expected 'externalptr' actual 'NULL'"),
    list(h = list(), msg = "Invalid input type, expected 'externalptr' actual 'list'"),
    list(h = 1, msg = "Invalid input type, expected 'externalptr' actual 'double'"),
    list(h = "m", msg = "Invalid input type, expected 'externalptr' actual 'character'")
  )
  for (case in cases) {
    expect_error(nat("counts", case$h), case$msg, fixed = TRUE)
  }
})

test_that("a saved and restored handle is no longer valid, the original still is", {
  # A bare handle, without the attribute through which a vora_mesh is saved.
  h <- structure(nat("new", "z"), class = "vora_mesh")
  nat("add_points", h, c(0, 1, 0), c(0, 0, 1), matrix(NA_real_, 3, 1))
  f <- tempfile(fileext = ".rds")
  saveRDS(h, f)
  r <- readRDS(f)
  msg <- "vorabel handle is no longer valid (was it saved and reloaded?)"
  expect_error(nat("counts", r), msg, fixed = TRUE)
  expect_error(nat("add_points", r, 1, 1, matrix(1)), msg, fixed = TRUE)
  expect_error(vora_refine(r), msg, fixed = TRUE)
  expect_match(format(r), "no longer valid", fixed = TRUE)
  expect_equal(vora_counts(h)$input, 3L)
})

test_that("a foreign external pointer is never taken for a mesh", {
  foreign <- get("_vorabel_vora_counts_cpp", asNamespace("vorabel"))$address
  expect_error(nat("counts", foreign), "external pointer is not a vorabel mesh handle",
               fixed = TRUE)
  nullptr <- unserialize(serialize(foreign, NULL))
  expect_error(nat("counts", nullptr), "no longer valid", fixed = TRUE)
})

test_that("two variables on one handle see one mesh, which outlives collected meshes", {
  a <- vora_mesh()
  b <- a
  vora_add_points(a, c(0, 1, 0), c(0, 0, 1))
  expect_equal(vora_counts(b)$input, 3L)
  for (i in 1:50) {
    m <- vora_mesh("v")
    vora_add_points(m, runif(20), runif(20), data.frame(v = 1:20))
  }
  rm(m)
  invisible(gc())
  expect_equal(vora_counts(a)$faces, 1L)
  expect_equal(vora_vertices(b)[c("x", "y")], data.frame(x = c(0, 1, 0), y = c(0, 0, 1)))
})
