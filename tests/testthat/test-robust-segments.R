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

# Exact checks that the whole-mesh checker does not make.
expect_sound_vertices <- function(m) {
  v <- vora_vertices(m)
  expect_false(anyDuplicated(v[c("x", "y")]) > 0)
  invisible(v)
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
    expect_gte(vora_refine(m, min_angle = 30, max_area = 1, progress = FALSE), 0)
    expect_sound_vertices(m)
    expect_valid_mesh(m)
  }
})

test_that("a road across the shared border of two refined squares leaves it as it was", {
  m <- vora_mesh()
  square_ring(m, 0, 0)
  square_ring(m, 1, 0)
  vora_refine(m, min_angle = 30, max_area = 0.01, progress = FALSE)
  before <- edge_rows(m)
  expect_true(any(before$count == 2))
  id <- vora_add_points(m, c(0.5, 1.5, 0.3), c(0.31, 0.77, 0.9))
  s <- vora_add_segments(m, id[c(1, 3)], id[c(2, 2)])
  expect_gte(vora_counts(m)$crossing, 2)
  vora_remove_segments(m, s)
  expect_same_edges(m, before)
  expect_equal(vora_counts(m)$crossing, 0L)
  expect_gte(vora_refine(m, min_angle = 30, max_area = 0.005, progress = FALSE), 0)
  expect_valid_mesh(m)
  expect_sound_vertices(m)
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
    expect_gte(vora_refine(m, min_angle = 30, max_area = 0.001, progress = FALSE), 0)
    expect_valid_mesh(m)
    expect_sound_vertices(m)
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
  cross <- v[v$origin == 1, ]
  expect_equal(c(cross$x, cross$y), big(c(30, 0)))
  # B to the crossing is shared by B-P and B-Q; every segment passes it.
  e <- edge_rows(m)
  shared <- e$x0 == big(0) & e$x1 == big(30) & e$y1 == big(0)
  expect_equal(e$count[shared], 2L)
  expect_equal(nrow(e), 5L)
  expect_gte(vora_refine(m, min_angle = 20, min_edge = 1, progress = FALSE), 0)
  expect_valid_mesh(m)
  expect_sound_vertices(m)
})

test_that("a crossing that rounds beside needle faces is placed at the crossing", {
  m <- vora_mesh()
  id <- vora_add_points(m, big(c(0, 154, 110, 34, 106, 108)),
                        big(c(0, 1, 1, 0, 40, -40)))
  vora_add_segments(m, id[1], id[2])
  vora_add_segments(m, id[5], id[6])
  v <- vora_vertices(m)
  cross <- v[v$origin == 1, ]
  expect_equal(nrow(cross), 1L)
  # The exact crossing is (106.98, 0.69) in lattice steps: the vertex is the
  # representable point nearest to it, not an end of the crossed segment.
  expect_equal((c(cross$x, cross$y) - 1e12) / u, c(107, 1))
  e <- edge_rows(m)
  ab <- e[e$segment == 2, ]
  expect_equal(nrow(ab), 2L)
  expect_gte(vora_refine(m, min_angle = 20, min_edge = 1, progress = FALSE), 0)
  expect_valid_mesh(m)
  expect_sound_vertices(m)
})
