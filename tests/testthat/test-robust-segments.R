# Segments run through the vertices their input and their crossings give them:
# repeats share edges, crossings are shared by every constraint through them,
# and removals give back exactly the constraints that were there before.

# The constrained edges as coordinate rows, independent of vertex rows.
edge_rows <- function(m) {
  tb <- vora_tables(m)
  v <- tb$vertices
  s <- tb$segments
  e <- data.frame(x0 = v$x[s$v0], y0 = v$y[s$v0], x1 = v$x[s$v1], y1 = v$y[s$v1],
                  segment = s$segment, count = s$count)
  e[do.call(order, e), , drop = FALSE]
}

expect_same_edges <- function(m, before) {
  after <- edge_rows(m)
  rownames(after) <- rownames(before) <- NULL
  expect_identical(after, before)
}

rotate <- function(x, y, th) cbind(x * cos(th) - y * sin(th), x * sin(th) + y * cos(th))

u <- 2^-13
big <- function(k) 1e12 + k * u  # a frame whose lattice step is u

test_that("a road across the boundary of a refined polygon leaves it as it was", {
  # The first case is the reported one; the others turn square and road together.
  cases <- list(list(th = 0.3, road = structure(c(-1.64823393231101, 2.03825716900739,
                                                  3.10102509001048, 6.82613123951319),
                                                dim = c(2L, 2L))))
  for (th in c(0, 0.7, 1.1, 2.5)) {
    cases[[length(cases) + 1]] <- list(th = th, road = rotate(c(-1, 3.5), c(3.5, 5.5), th))
  }
  for (case in cases) {
    th <- case$th
    m <- vora_mesh()
    vora_add_polygon(m, rotate(c(0, 10, 10, 0), c(0, 0, 10, 10), th))
    vora_refine(m, min_angle = 30, max_area = 0.67051627375185485, progress = FALSE)
    before <- edge_rows(m)
    n_before <- nrow(vora_vertices(m))
    id <- vora_add_points(m, case$road)
    s <- vora_add_segments(m, id[1], id[2])
    expect_equal(vora_counts(m)$crossing, 1L, info = th)
    vora_remove_segments(m, s)
    expect_same_edges(m, before)
    expect_equal(vora_counts(m)$crossing, 0L)
    expect_equal(nrow(vora_vertices(m)), n_before + 2L, info = th)
    expect_refinement_finishes(m, min_angle = 30, max_area = 1)
    expect_valid_mesh(m)
  }
})

test_that("a road across the shared border of two refined squares leaves it as it was", {
  # Turned, the shared border's points are rounded off their lattice, so the
  # second square's border runs along the first one's split edges.
  for (th in c(0, 0.3, 1.1, 2.5)) {
    m <- vora_mesh()
    for (x0 in c(0, 1)) vora_add_polygon(m, rotate(x0 + c(0, 1, 1, 0), c(0, 0, 1, 1), th))
    vora_refine(m, min_angle = 30, max_area = 0.01, progress = FALSE)
    before <- edge_rows(m)
    expect_true(any(before$count == 2), info = th)
    id <- vora_add_points(m, rotate(c(0.5, 1.5, 0.3), c(0.31, 0.77, 0.9), th))
    s <- vora_add_segments(m, id[c(1, 3)], id[c(2, 2)])
    expect_gte(vora_counts(m)$crossing, 2)
    vora_remove_segments(m, s)
    expect_same_edges(m, before)
    expect_equal(vora_counts(m)$crossing, 0L, info = th)
    expect_refinement_finishes(m, min_angle = 30, max_area = 0.005)
    expect_valid_mesh(m)
  }
})

test_that("a repeated segment runs along the edges of the first, through its crossing", {
  x <- c(0.041573266498744488, 0.85381681891158223, 0.15457557933405042,
         0.14539600117132068)
  y <- c(0.242807995993644, 0.78175132907927036, 0.22099470254033804,
         0.52098101167939603)
  for (repeat_first in c(FALSE, TRUE)) {
    m <- vora_mesh()
    id <- vora_add_points(m, x, y)
    vora_add_segments(m, id[c(1, 3)], id[c(2, 4)])
    if (repeat_first) vora_refine(m, min_angle = 25, max_area = 0.01, progress = FALSE)
    first <- edge_rows(m)
    s <- vora_add_segments(m, id[2], id[1])
    expect_equal(vora_counts(m)$crossing, 1L)
    e <- edge_rows(m)
    # The same edges; those of segment 1 are now shared, with count 2.
    expect_identical(e[1:4], first[1:4], ignore_attr = TRUE)
    expect_equal(e$count, ifelse(first$segment == 1, 2L, 1L))
    ends <- vora_input_segments(m)
    expect_equal(unname(ends[s, 1:4]), c(x[2], y[2], x[1], y[1]))
    expect_refinement_finishes(m, min_angle = 30, max_area = 0.001)
    expect_valid_mesh(m)
    # Removing the repeat leaves the first one as it was.
    before <- edge_rows(m)
    vora_remove_segments(m, s)
    after <- edge_rows(m)
    expect_identical(after[1:4], before[1:4], ignore_attr = TRUE)
    expect_true(all(after$count == 1))
  }
})

test_that("a crossing that rounds onto a third constraint splits it too", {
  m <- vora_mesh()
  id <- vora_add_points(m, big(c(0, 100, 100, 30, 30)), big(c(0, 0, 1, 10, -10)))
  vora_add_segments(m, id[c(1, 1)], id[c(2, 3)])
  vora_add_segments(m, id[4], id[5])
  v <- vora_vertices(m)
  cross <- v[v$origin == "crossing", ]
  expect_equal(c(cross$x, cross$y), big(c(30, 0)))
  # B to the crossing is shared by B-P and B-Q; every segment passes it.
  e <- edge_rows(m)
  shared <- e$x0 == big(0) & e$x1 == big(30) & e$y1 == big(0)
  expect_equal(e$count[shared], 2L)
  expect_equal(nrow(e), 5L)
  expect_refinement_finishes(m, min_angle = 20)
  expect_valid_mesh(m)
})

test_that("a crossing that rounds beside needle faces is placed at the crossing", {
  m <- vora_mesh()
  id <- vora_add_points(m, big(c(0, 154, 110, 34, 106, 108)),
                        big(c(0, 1, 1, 0, 40, -40)))
  vora_add_segments(m, id[1], id[2])
  vora_add_segments(m, id[5], id[6])
  v <- vora_vertices(m)
  cross <- v[v$origin == "crossing", ]
  expect_equal(nrow(cross), 1L)
  # The exact crossing is (106.98, 0.69) in lattice steps: the vertex is the
  # representable point nearest to it, not an end of the crossed segment.
  expect_equal((c(cross$x, cross$y) - 1e12) / u, c(107, 1))
  e <- edge_rows(m)
  ab <- e[e$segment == 2, ]
  expect_equal(nrow(ab), 2L)
  expect_refinement_finishes(m, min_angle = 20)
  expect_valid_mesh(m)
})

test_that("a short segment across a vast edge keeps its crossing on its own line", {
  # The rounded crossing of the two lines is off by the rounding of the vast
  # edge's coordinates, far from the short segment though beside the edge.
  a <- c(0x1.56c9e6e1622f7p-1, 0x1.02ceec6226b3ep+0)
  b <- c(0x1.f46fab458d0fdp-2, 0x1.0a49f8b569d0fp+0)
  m <- vora_mesh()
  id <- vora_add_points(m, c(0x1.d2c43d3p-3, 0x1.24305f1373301p+33, a[1], b[1]),
                        c(0x1.11bc0e58p-2, 0x1.1896964577a11p+34, a[2], b[2]))
  vora_add_segments(m, id[1], id[2])
  vora_add_segments(m, id[3], id[4])
  cross <- vora_vertices(m)[vora_vertices(m)$origin == "crossing", ]
  expect_equal(nrow(cross), 1L)
  off <- abs((cross$x - a[1]) * (b[2] - a[2]) - (cross$y - a[2]) * (b[1] - a[1]))
  expect_lte(off / sum((b - a)^2), 8 * .Machine$double.eps)
  expect_valid_mesh(m)
})

test_that("segments among nearly collinear points in a tiny frame cross each other once", {
  # Crossings rounded off their segments made later pieces cross the same
  # constraints again, until the insertion ran out of crossings.
  m <- vora_mesh()
  vora_add_points(m, c(0x1.5f0e4e94b435p-41, 0x1.60d435aeb1bbp-41, 0x1.629a1cc8af41p-41, 0x1.646003e2acc71p-41, 0x1.6625eafcaa4dp-41, 0x1.67ebd216a7d31p-41, 0x1.69b1b930a5592p-41, 0x1.6b77a04aa2df1p-41, 0x1.6d3d8764a0652p-41, 0x1.6f036e7e9deb2p-41, 0x1.70c955989b713p-41), c(0x1.ea0a4dc061066p-41, 0x1.c2bc8fcd08192p-41, 0x1.9b6ed1d9af2bdp-41, 0x1.742113e6563e9p-41, 0x1.4cd355f2fd513p-41, 0x1.258597ffa463fp-41, 0x1.fc6fb41896ed5p-42, 0x1.add43831e512dp-42, 0x1.5f38bc4b33384p-42, 0x1.109d4064815d9p-42, 0x1.840388fb9f062p-43))
  vora_add_segments(m, c(8L, 8L, 3L, 6L, 4L, 10L), c(6L, 9L, 10L, 9L, 8L, 1L))
  expect_valid_mesh(m)
  v <- vora_vertices(m)
  crossing <- v$id[v$origin == "crossing"]
  expect_gt(length(crossing), 0)
  vora_add_segments(m, crossing[c(1, 2)], rev(crossing)[c(1, 2)])
  expect_valid_mesh(m)
})
