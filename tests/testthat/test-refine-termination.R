# Refinement at the rounding scale of a large frame ends, and stays in the hull.

# Points on the grid of one ulp at 1e12.
at <- function(k) 1e12 + k / 8192

test_that("an edge split at a vertex keeps the queue of bad faces sound", {
  # The flips after such a split changed the vertices of queued faces; the
  # queue, ordered by the faces' vertices, then kept faces that had left the
  # domain, and their circumcenters carried vertices far outside the hull.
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
  # Its circumcenter encroached an edge a few ulps long whose rounded midpoint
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

test_that("a face whose encroached edges will not be split is dropped, not tried for ever", {
  # Its circumcenter encroached an edge the guard had refused and an edge
  # that CGAL's cluster rules do not split; with nothing for the edge level
  # to do, the face was tried again and again within one step.
  skip_under_valgrind("the crossings of these segments need directed rounding")
  m <- vora_mesh()
  vora_add_points(m,
    c(0x1.00c0d9e5623d5p+39, 0x1.015606874e278p+39, 0x1.06accf19a2d4p+39,
    0x1.0ba3933f8c429p+39, 0x1.1127fcc1d506ap+39, 0x1.12067e62f2b7fp+39,
    0x1.1f4bb6bec74a1p+39, 0x1.210b46f65252ap+39, 0x1.2661d793cf7dfp+39,
    0x1.3626a5e86f879p+39),
    c(0x1.47c75f587a1bbp+36, 0x1.459122153b743p+36, 0x1.314d10e024ef6p+36,
    0x1.1e7576967809bp+36, 0x1.0984329e3b9d5p+36, 0x1.06379a653aa6bp+36,
    0x1.a7b0b7de26741p+35, 0x1.9a6af9f33d0f1p+35, 0x1.71e480562ba1cp+35,
    0x1.f45d02957b602p+34))
  vora_add_points(m,
    c(0x1.1204bfd4d0938p+39, 0x1.1c0a1fccdf7b6p+39, 0x1.1edd8ae9cbf7dp+39,
    0x1.17cd31a17d05cp+39),
    c(0x1.063e39708c66dp+36, 0x1.c06908d0471bfp+35, 0x1.aaf5195609452p+35,
    0x1.e09570a6d9d19p+35))
  vora_add_segments(m, c(8, 8, 4, 5, 1, 1), c(8, 2, 4, 14, 9, 1))
  vora_add_points(m,
    c(0x1.be68b7bad533ap+39, 0x1.a10f2ab10e98fp+39, 0x1.83b59da747fe3p+39,
    0x1.665c109d81638p+39, 0x1.49028393bac8cp+39, 0x1.2ba8f689f42e1p+39,
    0x1.0e4f69802d936p+39, 0x1.e1ebb8eccdf14p+38, 0x1.a7389ed940bbcp+38,
    0x1.6c8584c5b3865p+38, 0x1.31d26ab22650fp+38, 0x1.ee3ea13d3236fp+37),
    c(0x1.c14d0efe3761cp+38, 0x1.dc31ab7fb2405p+38, 0x1.f71648012d1edp+38,
    0x1.08fd724153febp+39, 0x1.166fc082116dfp+39, 0x1.23e20ec2cedd2p+39,
    0x1.31545d038c4c6p+39, 0x1.3ec6ab4449bbap+39, 0x1.4c38f985072aep+39,
    0x1.59ab47c5c49a2p+39, 0x1.671d960682097p+39, 0x1.748fe4473f78bp+39))
  vora_add_points(m,
    c(0x1.1429cf6e07f38p+35, 0x1.3aa1e7ec027f9p+34),
    c(0x1.01cc390abb394p+38, 0x1.4a2e022778e28p+37))
  vora_add_segments(m, c(21, 11, 20, 28, 27), c(11, 20, 28, 27, 21))
  vora_add_segments(m, c(19, 6, 23, 22, 13), c(29, 1, 8, 26, 9))
  vora_refine(m, min_angle = 25, domain = "evenodd", steps = 200, progress = FALSE)
  vora_refine(m, min_angle = 10, domain = "evenodd", steps = 30, progress = FALSE)
  expect_valid_mesh(m)
})

test_that("a hull edge whose hull constraint was rerouted inside is not closed again", {
  # Two points a few ulps inside the hull edge a-b: the engine reroutes the
  # hull constraint a-b through them and on through the points it splits
  # nearby, which leaves a long sliver behind the hull edge. Each new engine
  # closed the edge again, the engine rerouted the new constraint the same
  # way, and a run went on for ever without inserting a point.
  x <- c(0x1.4306f778fea0dp-1, 0x1.3df6ae8fc1c19p-1, 0x1.899eded90cdbcp-1,
         0x1.6e0b8877874cbp-1, 0x1.6f4cc9b701d94p-1)
  y <- c(0x1.ac5a97b04ec03p-1, 0x1.ab2fa7af6b2ccp-1, 0x1.4cf66a114abf8p-1,
         0x1.72398be3684fep-1, 0x1.7087710b39f79p-1)
  m <- vora_mesh()
  vora_add_points(m, x, y)
  expect_identical(suppressWarnings(
    vora_refine(m, min_angle = 20, domain = "all", steps = 50, progress = FALSE)), 50L)
  expect_lt(vora_step(m, 3000), 3000L)
  u <- vora_counts(m)$unrefined
  expect_identical(u[c("bad", "budgetHit", "stalled")], c(bad = 0L, budgetHit = 0L, stalled = 0L))
})
