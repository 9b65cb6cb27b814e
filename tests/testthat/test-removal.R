test_that("segments go by id and by endpoints, with their messages", {
  m <- vora_mesh()
  ids <- vora_add_points(m, c(0, 1, 1, 0), c(0, 0, 1, 1))
  vora_add_segments(m, c(1, 1, 2), c(2, 2, 3))
  expect_equal(vora_remove_segments(m, from = 2, to = 1), 1L)
  expect_equal(vora_input_segments(m)[, 1:4], rbind(c(0, 0, 1, 0), c(1, 0, 1, 1)),
               ignore_attr = TRUE)
  expect_error(nat("remove_segments", m, integer(), integer(), 2L),
               "segment 2 is not in the mesh", fixed = TRUE)
  expect_error(nat("remove_segments", m, integer(), integer(), c(1L, 1L)),
               "segment 1 is not in the mesh", fixed = TRUE)
  expect_equal(vora_counts(m)$segments, 1L)
  expect_error(nat("remove_segments", m, 1L, 1L, integer()),
               "no segment between vertices 1 and 1", fixed = TRUE)
  expect_error(nat("remove_segments", m, 1L, 3L, integer()),
               "no segment between vertices 1 and 3", fixed = TRUE)
  expect_error(nat("remove_segments", m, 1L, 99L, integer()),
               "vertex id 99 is not in the mesh", fixed = TRUE)
  expect_error(nat("remove_segments", m, 1:2, 2L, integer()),
               "to must have one value per from", fixed = TRUE)
  expect_equal(nat("remove_segments", m, integer(), integer(), integer()), 0L)
  # A new segment never takes a removed id.
  expect_identical(vora_add_segments(m, 3, 4), 4L)
  expect_valid_mesh(m)
})

test_that("removing one of two crossing segments straightens the other", {
  m <- vora_mesh("z")
  ids <- vora_add_points(m, c(0, 2, 0, 2, 1), c(0, 2, 2, 0, 3), data.frame(z = 1:5))
  vora_add_segments(m, ids[c(1, 3)], ids[c(2, 4)])
  expect_equal(vora_counts(m)$crossing, 1L)
  vora_remove_segments(m, 1)
  tb <- expect_valid_mesh(m)
  n <- vora_counts(m)
  expect_equal(c(n$crossing, n$segments, n$edges), c(0, 1, 1))
  expect_equal(tb$segments$segment, 2L)
  expect_identical(vora_add_points(m, 3, 3, data.frame(z = 0)), 7L)
})

test_that("removing a segment through three others re-routes each of them", {
  m <- vora_mesh()
  ids <- vora_add_points(m, c(1, 1, 2, 2, 3, 3, 0, 4), c(0, 4, 0, 4, 0, 4, 2, 2))
  vora_add_segments(m, ids[c(1, 3, 5, 7)], ids[c(2, 4, 6, 8)])
  vora_remove_segments(m, 4)
  s <- expect_valid_mesh(m)$segments
  expect_equal(vora_counts(m)$crossing, 0L)
  expect_equal(sort(s$segment), 1:3)
})

test_that("points go with the segments that end at them", {
  m <- vora_mesh()
  ids <- vora_add_points(m, c(0, 2, 0, 2, 5), c(0, 2, 2, 0, 5))
  vora_add_segments(m, c(1, 1, 3), c(2, 5, 4))
  expect_equal(vora_remove_points(m, 1), 1L)
  n <- vora_counts(m)
  expect_equal(c(n$input, n$crossing, n$segments), c(4, 0, 1))
  expect_valid_mesh(m)
  expect_equal(nat("remove_points", m, integer()), 0L)
  expect_error(nat("remove_points", m, 1L), "vertex id 1 is not in the mesh", fixed = TRUE)
})

test_that("a vertex inside a segment is not removed", {
  m <- vora_mesh()
  ids <- vora_add_points(m, c(0, 2, 1, 1), c(0, 0, 0, 1))
  vora_add_segments(m, 1, 2)
  expect_error(nat("remove_points", m, 3L),
               "vertex 3 lies inside a constraint; remove that segment first", fixed = TRUE)
  expect_equal(vora_counts(m)$input, 4L)
  expect_valid_mesh(m)
})

test_that("removal by endpoints takes the latest of two equal segments first", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 0, 5), c(0, 0, 1, 5))
  vora_add_segments(m, c(1, 3, 2), c(2, 4, 1))
  vora_remove_segments(m, from = 1, to = 2)
  s <- vora_segments(m)
  expect_equal(s$segment[s$count == 1 & s$segment != 2], 1L)
  vora_remove_segments(m, from = 2, to = 1)
  expect_equal(vora_input_segments(m), cbind(x0 = 0, y0 = 1, x1 = 5, y1 = 5))
  expect_error(nat("remove_segments", m, 1L, 2L, integer()),
               "no segment between vertices 1 and 2", fixed = TRUE)
})

test_that("removing a vertex that ends two segments prunes the crossings on them", {
  m <- vora_mesh("z")
  ids <- vora_add_points(m, c(0, 4, 4, 2, 2), c(0, 0, 4, -1, 3), data.frame(z = 1:5))
  vora_add_segments(m, c(1, 1, 4), c(2, 3, 5))
  expect_equal(vora_counts(m)$crossing, 2L)
  vora_remove_points(m, 1)
  n <- vora_counts(m)
  expect_equal(c(n$input, n$crossing, n$segments, n$edges), c(4, 0, 1, 1))
  # Segment ids keep their gaps; the matrix rows move up.
  expect_equal(vora_input_segments(m)[1, ], c(x0 = 2, y0 = -1, x1 = 2, y1 = 3))
  expect_valid_mesh(m)
})
