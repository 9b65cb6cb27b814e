test_that("the routine table registers the twelve routines first, by symbol only", {
  routines <- getDLLRegisteredRoutines("vorabel")$.Call
  # The twelve of the mesh library in their order; the package's own follow
  # under the same pattern.
  expect_identical(names(routines)[1:12], paste0("_vorabel_vora_", c(
    "add_points", "add_segments", "attr_names", "cgal_version", "counts", "input_segments",
    "new", "refine", "remove_points", "remove_segments", "step", "tables"), "_cpp"))
  expect_match(names(routines), "^_vorabel_vora_[a-z0-9_]+_cpp$")
  # Among them the checker's routine and those that save and rebuild meshes.
  own <- paste0("_vorabel_vora_",
                c("engine_state", "save", "load", "keeper", "reader_cache"), "_cpp")
  expect_true(all(own %in% names(routines)[-(1:12)]))
  by_name <- "\"_vorabel_vora_cgal_version_cpp\" not available for .Call() for package \"vorabel\""
  expect_error(.Call("_vorabel_vora_cgal_version_cpp", PACKAGE = "vorabel"), by_name, fixed = TRUE)
})

test_that("the readers' own routines are registered after the twelve", {
  routines <- getDLLRegisteredRoutines("vorabel")$.Call
  readers <- c(edits = 1, locate = 5, basis = 5, neighbours = 4, interpolate = 6,
               sf_features = 4, dual = 4)
  at <- match(paste0("_vorabel_vora_", names(readers), "_cpp"), names(routines))
  expect_true(all(at > 12))
  expect_identical(unname(vapply(routines[at], function(r) r$numParameters, 0)), unname(readers))
})

test_that("the CGAL version comes from the headers", {
  v <- nat("cgal_version")
  expect_type(v, "character")
  expect_length(v, 1)
  expect_match(v, "^[0-9]+\\.[0-9]+")
  expect_identical(vora_cgal_version(), v)
})

test_that("int parameters take one whole number or NA and refuse anything else", {
  h <- nat("new", character())
  nat("add_points", h, c(0, 1, 0), c(0, 0, 1), no_pa)
  refine_nat(h, steps = 0)
  for (ok in list(2, 2L, NA, NA_real_, NA_integer_)) {
    expect_type(nat("step", h, ok), "integer")
  }
  for (bad in list(2.5, NaN, TRUE, c(1L, 2L), "2", NULL, list(1))) {
    expect_error(nat("step", h, bad), "Expected single integer value", fixed = TRUE)
  }
})

test_that("double parameters take one number or NA and refuse anything else", {
  h <- nat("new", character())
  nat("add_points", h, c(0, 1, 0), c(0, 0, 1), no_pa)
  for (ok in list(5L, NA_integer_, NA, 0)) {
    expect_type(refine_nat(h, min_edge = ok, steps = 0), "integer")
  }
  for (bad in list("5", c(1, 2), numeric(), TRUE, NULL)) {
    expect_error(refine_nat(h, min_edge = bad), "Expected single double value", fixed = TRUE)
  }
})

test_that("vector parameters refuse other types with the type-mismatch message", {
  h <- nat("new", character())
  cases <- list(
    list(x = 1:3, msg = "Invalid input type, expected 'double' actual 'integer'"),
    list(x = NULL, msg = "Invalid input type, expected 'double' actual 'NULL'"),
    list(x = "a", msg = "Invalid input type, expected 'double' actual 'character'")
  )
  for (case in cases) {
    expect_error(nat("add_points", h, case$x, 1, no_pa), case$msg, fixed = TRUE)
  }
  expect_error(nat("add_segments", h, c(1, 2), 1L),
               "Invalid input type, expected 'integer' actual 'double'", fixed = TRUE)
  expect_error(nat("new", NULL), "Invalid input type, expected 'character' actual 'NULL'",
               fixed = TRUE)
  expect_error(nat("add_points", h, 1, 1, NULL),
               "Invalid input type, expected 'double' actual 'NULL'", fixed = TRUE)
  # Arguments convert from the last to the first: PA is named before x.
  expect_error(nat("add_points", h, 1:3, 1, list()),
               "Invalid input type, expected 'double' actual 'list'", fixed = TRUE)
})

test_that("a vector without dimensions is a one-column matrix", {
  h <- nat("new", "a")
  expect_identical(nat("add_points", h, c(0, 1), c(0, 0), c(5, 6)), 1:2)
  expect_equal(nat("tables", h, 0L)$vertices$a, c(5, 6))
})
