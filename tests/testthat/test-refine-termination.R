# Refinement at the rounding scale of a large frame ends, and stays in the hull.

# Points on the grid of one ulp at 1e12.
at <- function(k) 1e12 + k / 8192

test_that("an edge split at a vertex keeps the queue of bad faces sound", {
  # The flips after such a split changed the vertices of queued faces; the
  # queue, ordered by the faces' vertices, then kept faces that had left the
  # domain, and their circumcentres carried vertices far outside the hull.
  x <- at(c(1488, 1513, 1568, 1646, 1691, 1873, 1888, 1975, 344, 713, 1082, 1451, 1820))
  y <- at(c(4061, 4204, 4518, 4966, 5221, 6263, 6350, 6847, 7311, 5706, 4102, 2498, 894))
  m <- vora_mesh()
  ids <- vora_add_points(m, x, y)
  vora_add_segments(m, ids[c(12, 9, 8, 1, 3)], ids[c(9, 8, 1, 3, 8)])
  vora_refine(m, min_angle = 20, domain = "all", steps = 5000, progress = FALSE)
  v <- vora_vertices(m)
  expect_true(all(v$x >= min(x) & v$x <= max(x) & v$y >= min(y) & v$y <= max(y)))
  u <- vora_counts(m)$unrefined
  expect_equal(u[["budgetHit"]], 0L)
  expect_equal(u[["stalled"]], 0L)
  expect_valid_mesh(m)
})

test_that("a face waiting only for an edge the guard refuses to split is dropped", {
  # Its circumcentre encroached an edge a few ulps long whose rounded midpoint
  # the guard refused; the face was tried again at once, queued the edge again,
  # and the run stalled with most of its faces unrefined.
  m <- vora_mesh()
  vora_add_points(m, at(c(1488, 1513, 1568, 1646, 1691, 1873, 1888, 1975)),
                  at(c(4061, 4204, 4518, 4966, 5221, 6263, 6350, 6847)))
  vora_add_points(m, at(c(512, 2560, 1024)), at(c(0, 512, 512)))
  vora_refine(m, min_angle = 10, max_area = 0.1, steps = 0, progress = FALSE)
  vora_add_points(m, at(c(344, 713, 1082, 1451, 1820)), at(c(7311, 5706, 4102, 2498, 894)))
  vora_add_segments(m, c(12, 9, 8, 1, 3), c(9, 8, 1, 3, 8))
  vora_add_points(m, at(c(459, 427, 396, 379)), at(c(2402, 3770, 5048, 5804)))
  vora_add_polygon(m, at(c(6201, 5768, 5550, 5054, 5297, 5598, 6188)),
                   at(c(3058, 3387, 3391, 2958, 2268, 2162, 2476)))
  vora_refine(m, min_angle = 0, domain = "evenodd", steps = 30, progress = FALSE)
  vora_refine(m, min_angle = 20, domain = "all", progress = FALSE)
  expect_equal(vora_counts(m)$unrefined[["stalled"]], 0L)
  expect_valid_mesh(m)
})
