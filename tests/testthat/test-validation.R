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

test_that("every call that leaves vertices without values says so, and only then", {
  m <- vora_mesh(c("a", "b"))
  expect_silent(vora_add_points(m, 0:2, c(0, 0, 1), data.frame(a = 1:3, b = 1:3)))
  # (call, message or NA for silence) after each step, in order.
  steps <- list(
    list(function() vora_add_points(m, 3, 3, data.frame(a = NA, b = 1)),
         "1 of 4 vertices lack values of a\n"),
    list(function() vora_add_points(m, 5, 5), "2 of 5 vertices lack values of a, b"),
    list(function() vora_refine(m, max_area = 1, progress = FALSE), "of [0-9]+ vertices lack"),
    list(function() vora_remove_points(m, vora_vertices(m)$id[!stats::complete.cases(
      vora_vertices(m)[c("a", "b")])]), NA),
    list(function() vora_add_points(m, 7, 7, data.frame(a = 1, b = 2)), NA))
  for (s in steps) {
    if (is.na(s[[2]])) expect_silent(s[[1]]()) else expect_message(s[[1]](), s[[2]])
  }
  # Values everywhere: no message at all, through crossings and refinement.
  m <- vora_mesh("w")
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 4, 4), data.frame(w = 1:4))
  ids <- vora_add_points(m, c(1, 3), c(-1, 5), data.frame(w = 5:6))
  expect_silent(vora_add_segments(m, ids[1], ids[2]))
  expect_silent(vora_refine(m, max_area = 0.5, progress = FALSE))
  expect_output(print(m), "vertices: ")
  expect_false(any(grepl("lacking", capture.output(print(m)))))
})
