# Segments kept whole by refinement: no Steiner point lands on them.

# A ring with `k` points per side of the unit square, its top and left sides
# bent slightly inwards so that the ring is not a rectangle.
fine_ring <- function(k) {
  t <- seq(0, 1, length.out = k + 1)[-(k + 1)]
  cbind(c(t, rep(1, k), rev(t) + 0.05, rep(0, k)), c(rep(0, k), t, rep(1, k), rev(t) + 0.05))
}

# The constrained edges of input segments `ids`, by their ends' coordinates.
edges_of <- function(m, ids) {
  v <- vora_vertices(m)
  s <- vora_segments(m)
  s <- s[s$segment %in% ids, ]
  a <- paste(v$x[s$v0], v$y[s$v0])
  b <- paste(v$x[s$v1], v$y[s$v1])
  sort(paste(pmin(a, b), pmax(a, b)))
}

test_that("kept segments keep their edges while the rest of the domain is refined", {
  cases <- list(
    list(name = "every segment", keep = TRUE, rings = list(fine_ring(12)), inner = NULL),
    list(name = "the boundary, with a segment inside", keep = "boundary",
         rings = list(fine_ring(12)), inner = c(0.2, 0.3, 0.8, 0.6)),
    list(name = "listed segments", keep = c(1, 5, 13, 40), rings = list(fine_ring(12)),
         inner = NULL),
    # Every circumcentre of its few triangles encroaches a side: nothing is
    # inserted, and the bad triangles are counted.
    list(name = "a coarse polygon", keep = TRUE,
         rings = list(cbind(c(0, 4, 4, 2, 0), c(0, 0, 3, 0.2, 3))), inner = NULL,
         refined = FALSE),
    list(name = "a hole's ring", keep = "boundary", domain = "evenodd",
         rings = list(fine_ring(10), cbind(c(0.4, 0.6, 0.6, 0.4), c(0.4, 0.4, 0.6, 0.6))),
         inner = NULL)
  )
  for (case in cases) {
    m <- vora_mesh()
    for (r in case$rings) vora_add_polygon(m, r[, 1], r[, 2])
    if (!is.null(case$inner)) {
      vora_add_segments(m, vora_add_points(m, case$inner[c(1, 3)], case$inner[c(2, 4)])[1],
                        nrow(vora_vertices(m)))
    }
    n_input <- nrow(vora_input_segments(m))
    kept <- if (isTRUE(case$keep)) seq_len(n_input) else if (is.numeric(case$keep)) {
      case$keep
    } else {
      seq_len(n_input - !is.null(case$inner))
    }
    before <- edges_of(m, kept)
    expect_refinement_finishes(m, min_angle = 25, max_area = 0.002, domain = case$domain,
                               keep_segments = case$keep)
    expect_identical(edges_of(m, kept), before, info = case$name)
    u <- vora_counts(m)$unrefined
    if (isFALSE(case$refined)) {
      expect_equal(u[["inserted"]], 0L, info = case$name)
      expect_gt(u[["bad"]], 0)
      next
    }
    # The rest is refined: other segments are split, the domain gets new points.
    expect_gt(u[["inserted"]], 0)
    if (length(kept) < n_input) {
      expect_gt(length(edges_of(m, setdiff(seq_len(n_input), kept))), n_input - length(kept))
    }
  }
})

test_that("without kept segments, refinement splits the same segments", {
  m <- vora_mesh()
  r <- fine_ring(12)
  vora_add_polygon(m, r[, 1], r[, 2])
  before <- edges_of(m, 1:48)
  vora_refine(m, min_angle = 25, max_area = 0.002, keep_segments = FALSE, progress = FALSE)
  expect_false(identical(edges_of(m, 1:48), before))
  expect_error(vora_refine(m, keep_segments = 49), "`keep_segments` must be TRUE", fixed = TRUE)
  expect_error(vora_refine(m, keep_segments = "all"), "`keep_segments` must be TRUE",
               fixed = TRUE)
})

test_that("a copy goes on keeping the segments its last refinement kept", {
  m <- vora_mesh()
  r <- fine_ring(12)
  vora_add_polygon(m, r[, 1], r[, 2])
  before <- edges_of(m, 1:48)
  vora_refine(m, min_angle = 25, max_area = 0.002, keep_segments = c(2, 30), steps = 40,
              progress = FALSE)
  copy <- vora_copy(m)
  vora_step(m, progress = FALSE)
  vora_step(copy, progress = FALSE)
  expect_identical(vora_tables(copy), vora_tables(m))
  expect_identical(edges_of(copy, c(2, 30)), before[before %in% edges_of(m, c(2, 30))])
  expect_length(edges_of(copy, c(2, 30)), 2)
})
