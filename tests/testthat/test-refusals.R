crossed_square <- function() {
  m <- vora_mesh("z")
  square_ring(m, s = 2, attributes = data.frame(z = 1:4))
  ids <- vora_add_points(m, c(0.5, 1.5, 1, 1), c(1, 1, 0.5, 1.5), data.frame(z = 5:8))
  vora_add_segments(m, ids[c(1, 3)], ids[c(2, 4)])
  m
}

test_that("a negative or missing steps is refused by both refiners", {
  m <- crossed_square()
  vora_refine(m, max_area = 0.5, steps = 3, progress = FALSE)
  msg <- "`steps` must be a non-negative number or Inf"
  for (steps in list(-1, -Inf, NA, NA_real_, c(1, 2), "5")) {
    expect_refused(m, vora_refine(m, max_area = 0.1, steps = steps), msg, info = deparse(steps))
    expect_refused(m, vora_step(m, steps), msg, info = deparse(steps))
  }
  expect_equal(vora_step(m, 0), 0L)
  expect_gt(vora_step(m, Inf), 0L)
})

test_that("a bad ring adds nothing", {
  m <- crossed_square()
  cases <- list(
    two_points = quote(vora_add_polygon(m, c(5, 6), c(5, 6))),
    repeated = quote(vora_add_polygon(m, c(5, 6, 5, 6), c(5, 6, 5, 6))),
    missing_y = quote(vora_add_polygon(m, c(5, 6, 6), c(5, NA, 6))),
    infinite = quote(vora_add_polygon(m, c(5, 6, Inf), c(5, 5, 6))),
    attributes = quote(vora_add_polygon(m, c(5, 6, 6), c(5, 5, 6), data.frame(w = 1:3))),
    rows = quote(vora_add_polygon(m, c(5, 6, 6), c(5, 5, 6), data.frame(z = 1:2)))
  )
  for (nm in names(cases)) {
    expect_refused(m, eval(cases[[nm]]), "`", info = nm)
  }
  expect_refused(m, vora_add_polygon(m, c(5, 6), c(5, 6)), "at least three distinct points")
})

test_that("a removal naming anything unknown removes nothing", {
  m <- crossed_square()
  good <- vora_vertices(m)$id[1]
  cases <- list(
    points_unknown = quote(vora_remove_points(m, c(good, 99))),
    points_na = quote(vora_remove_points(m, c(good, NA))),
    points_twice = quote(vora_remove_points(m, c(good, good))),
    segments_unknown = quote(vora_remove_segments(m, c(1, 99))),
    segments_na = quote(vora_remove_segments(m, c(1, NA))),
    segments_twice = quote(vora_remove_segments(m, c(1, 1))),
    pair_unknown_vertex = quote(vora_remove_segments(m, from = c(1, 1), to = c(2, 99))),
    pair_no_segment = quote(vora_remove_segments(m, from = c(1, 1), to = c(2, 3))),
    pair_twice = quote(vora_remove_segments(m, from = c(1, 2), to = c(2, 1))),
    pair_removed_by_id = quote(vora_remove_segments(m, ids = 1, from = 1, to = 2))
  )
  for (nm in names(cases)) {
    expect_refused(m, eval(cases[[nm]]), "`", info = nm)
  }
  expect_refused(m, vora_remove_segments(m, from = c(1, 1), to = c(2, 3)),
                 "no segment between vertices 1 and 3")
  expect_refused(m, vora_add_segments(m, c(1, NA), c(2, 3)), "`from` must not hold NA ids")
})

test_that("removals that name live segments and vertices still work", {
  m <- crossed_square()
  vora_add_segments(m, c(1, 1), c(2, 2))  # two more segments along the first side
  expect_equal(vora_remove_segments(m, from = c(2, 1), to = c(1, 2)), 2L)
  expect_equal(vora_remove_segments(m, ids = 5, from = 2, to = 3), 2L)
  expect_valid_mesh(m)
  expect_equal(vora_remove_points(m, c(1, 4)), 2L)
  expect_valid_mesh(m)
  expect_equal(vora_counts(m)$segments, 1L)
})
