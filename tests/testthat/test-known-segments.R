test_that("removal by id knows the live segments after every kind of edit", {
  m <- vora_mesh()
  ids <- vora_add_points(m, c(0, 1, 1, 0, 0.5), c(0, 0, 1, 1, 0.2))
  s <- vora_add_segments(m, ids[1:4], ids[c(2:4, 1)])
  again <- vora_add_segments(m, ids[1], ids[2])  # along the first one
  live <- function() vora_counts(m)$segments
  vora_remove_segments(m, s[1])
  expect_error(vora_remove_segments(m, s[1]), "not in the mesh", fixed = TRUE)
  expect_error(vora_remove_segments(m, c(again, s[1])), "not in the mesh", fixed = TRUE)
  expect_identical(live(), 4L)
  vora_remove_segments(m, again)
  # Removing a vertex takes the segments that end at it.
  vora_remove_points(m, ids[3])
  expect_identical(live(), 1L)
  # A refused call removes nothing, not even the ids before the bad one.
  expect_error(vora_remove_segments(m, c(s[4], s[2])), "not in the mesh", fixed = TRUE)
  expect_error(vora_remove_segments(m, c(s[4], s[3])), "not in the mesh", fixed = TRUE)
  expect_identical(live(), 1L)
  expect_false(is.null(attr(m, "vora_segments")))  # kept again from the tables
  cross <- vora_add_segments(m, ids[5], ids[4])
  vora_remove_segments(m, from = ids[4], to = ids[1])
  expect_error(vora_remove_segments(m, s[4]), "not in the mesh", fixed = TRUE)
  vora_remove_segments(m, cross)
  expect_identical(live(), 0L)
})
