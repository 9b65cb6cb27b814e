test_that("nonsense arguments are refused by name before anything changes", {
  m <- vora_mesh("z")
  square_ring(m, s = 2, attributes = data.frame(z = 1:4))
  cases <- list(
    list(quote(vora_refine(m, min_angle = -5)), "`min_angle` must be 0 or more"),
    list(quote(vora_refine(m, min_angle = 70, steps = 10)), "`min_angle` must be below 60"),
    list(quote(vora_refine(m, max_area = 0)), "`max_area` must be positive"),
    list(quote(vora_refine(m, max_area = -1)), "`max_area` must be positive"),
    list(quote(vora_refine(m, min_edge = -1)), "`min_edge`"),
    list(quote(vora_refine(m, domain = "inside")), "`domain` must be one of"),
    list(quote(vora_refine(m, holes = c(1, 1))), "`holes` must be seed points"),
    list(quote(vora_refine(m, size = function(x) 1)), "`size` must be a function of two"),
    list(quote(vora_tables(m, "odd")), "`domain` must be one of"),
    list(quote(vora_add_points(m, 5, 5, data.frame(z = factor("a")))), "must be numeric"),
    list(quote(vora_add_points(m, 5, 5, data.frame(z = "1"))), "must be numeric"),
    list(quote(vora_add_points(m, 5, Inf)), "must be finite"),
    list(quote(vora_add_segments(m, NA, 2)), "`from` must not hold NA"),
    list(quote(vora_remove_points(m, NA)), "`ids`"),
    list(quote(vora_remove_segments(m, NA)), "`ids`"),
    list(quote(vora_refine(m, size = function(x, y) "a")), "`size` must return one number"),
    list(quote(vora_refine(m, size = function(x, y) numeric())), "`size` must return one number"),
    list(quote(plot(m, fill = "w")), "`fill` must name an attribute")
  )
  pdf(NULL)
  on.exit(dev.off())
  for (case in cases) {
    expect_refused(m, eval(case[[1]]), case[[2]], info = deparse(case[[1]]))
  }
})

test_that("attribute names are checked when the mesh is made", {
  for (bad in list(c("a", "a"), "", NA_character_, "x", "y", "id", "origin", "region")) {
    expect_error(vora_mesh(bad), "`attributes`", fixed = TRUE, info = deparse(bad))
  }
  expect_identical(vora_attribute_names(vora_mesh(c("depth", "temp"))), c("depth", "temp"))
})

test_that("the native message for a wrong sizing result is still what the routine says", {
  m <- vora_mesh()
  square_ring(m)
  expect_error(refine_nat(m, fn = function(x, y) c(1, 2)), "Expected single double value",
               fixed = TRUE)
})

test_that("missing attribute values are reported where they come in", {
  m <- vora_mesh(c("a", "b"))
  expect_message(vora_add_points(m, 0:2, c(0, 0, 1), data.frame(a = c(1, NA, 3), b = 1:3)),
                 "1 of 3 points lack values of a", fixed = TRUE)
  expect_silent(vora_add_points(m, 5, 5))
  expect_silent(vora_add_points(m, 6, 5, data.frame(a = 1, b = 2)))
})
