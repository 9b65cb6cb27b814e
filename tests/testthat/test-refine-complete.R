# A run that reports its work done has refined the domain a new engine would
# take, and its counts are those of a fresh engine's diagnosis of the whole
# domain. Budgeted runs continue one engine: each inserts at most its budget,
# and together they insert the points of one run.

unrefined_causes <- function(m) {
  vora_counts(m)$unrefined[c("bad", "shortEdges", "sharpFixedCorner", "circumcenterOutside")]
}

# The counts of a fresh engine with the same criteria, which diagnoses the
# whole domain afresh; the fresh engine stays, as any new run would leave it.
fresh_causes <- function(m, args) {
  without_feature_warning(do.call(vora_refine, c(list(m, steps = 0, progress = FALSE), args)))
  unrefined_causes(m)
}

# After a run that reports its work done, a fresh engine counts what the run
# counted, and (unless `rerun` is FALSE) a new run with the same criteria
# inserts nothing.
expect_complete_run <- function(m, args, info, rerun = TRUE) {
  u <- vora_counts(m)$unrefined
  if (u[["budgetHit"]] || u[["stalled"]]) return(invisible())
  expect_identical(fresh_causes(m, args), u[names(unrefined_causes(m))], info = info)
  if (!rerun) return(invisible())
  rerun <- without_feature_warning(do.call(vora_refine, c(list(m, steps = 20000,
                                                                progress = FALSE), args)))
  expect_identical(rerun, 0L, info = info)
}

# Eleven points whose segments form an open chain, one end of which lies
# within rounding distance of a segment: refinement splits that segment at the
# end and so closes a ring, whose inside becomes a domain of its own.
rounding_ring <- function() {
  m <- vora_mesh()
  x <- c(0.37011276622451328, 0.65058093055513888, 0.48549758019837214, 0.41887883640328843,
         0.62632435366726513, 0.59906951073486803, 0.42871584263592105, 0.37118799378055195,
         0.37152299383396298, 0.40743442655749484, 0.48257468280017468)
  y <- c(0.76663691492518882, 0.73792906114340839, 0.71213797004072699, 0.70235096932118923,
         0.73282691814682965, 0.72882289236977882, 0.73764349182532818, 0.74893232750907213,
         0.74341625075238016, 0.74720279107710741, 0.75512566100167056)
  id <- vora_add_points(m, x, y)
  vora_add_segments(m, id[c(3, 2, 2, 7, 9, 1, 1, 5, 8, 4)], id[c(7, 5, 11, 10, 10, 11, 8, 6, 9, 6)])
  m
}

test_that("a ring closed by refinement is refined before the run reports completion", {
  for (domain in c("evenodd", "nonzero")) {
    args <- list(min_angle = 25, max_area = 0.0055638494595205354, domain = domain)
    m <- rounding_ring()
    before <- vora_tables(m, domain)$triangles
    expect_identical(nrow(before), 0L)  # an open chain bounds nothing
    without_feature_warning(do.call(vora_refine, c(list(m, steps = 5000, progress = FALSE), args)))
    u <- vora_counts(m)$unrefined
    expect_equal(u[["budgetHit"]], 0)
    expect_equal(u[["stalled"]], 0)
    q <- vora_quality(m, domain)
    expect_gt(nrow(q), 0)
    # Every domain face below the angle is counted; only the sharp corner
    # between two segments of the ring is left.
    expect_identical(sum(q$min_angle < 25), u[["bad"]], info = domain)
    expect_identical(u[["bad"]], u[["sharpFixedCorner"]], info = domain)
    expect_complete_run(m, args, domain)
  }
})

test_that("a new run at sharp corners between constraints inserts nothing", {
  # Wedges of two segments: the new engine's clusters at the apex carry the
  # splits of the run before, so it neither splits their shells again nor
  # refines the faces the reduced corner leaves.
  for (deg in c(5, 10, 20)) {
    for (angle in c(20, 30)) {
      a <- deg * pi / 180
      m <- vora_mesh()
      id <- vora_add_points(m, c(0, 1, cos(a), -0.5, 1.5, 1.5, -0.5),
                            c(0, 0, sin(a), -0.5, -0.5, 1.5, 1.5))
      vora_add_segments(m, id[c(1, 1)], id[c(2, 3)])
      args <- list(min_angle = angle, domain = "all")
      expect_gt(do.call(vora_refine, c(list(m, progress = FALSE), args)), 0)
      expect_complete_run(m, args, paste("wedge", deg, "at", angle))
    }
  }
  for (domain in c("evenodd", "nonzero", "all")) {
    args <- list(min_angle = 25, max_area = 0.0055638494595205354, domain = domain)
    m <- rounding_ring()
    without_feature_warning(do.call(vora_refine, c(list(m, steps = 5000, progress = FALSE), args)))
    expect_complete_run(m, args, domain)
  }
})

test_that("runs that end on their budget leave the engine on the domain a ring closed", {
  # One insertion per run: the run that closes the ring ends on its budget,
  # and the checker after every call compares the engine's marks with the
  # domain rule.
  for (domain in c("evenodd", "nonzero")) {
    args <- list(min_angle = 25, max_area = 0.0055638494595205354, domain = domain)
    m <- rounding_ring()
    without_feature_warning(do.call(vora_refine, c(list(m, steps = 1, progress = FALSE), args)))
    runs <- 1
    while (vora_counts(m)$unrefined[["budgetHit"]] == 1 && runs < 200) {
      expect_lte(vora_step(m, 1, progress = FALSE), 1L)
      runs <- runs + 1
    }
    expect_equal(vora_counts(m)$unrefined[["budgetHit"]], 0, info = domain)
    expect_gt(nrow(vora_tables(m, domain)$triangles), 10)
    expect_complete_run(m, args, domain)
  }
})

test_that("completed runs count what a fresh engine counts, in every domain mode", {
  set.seed(22)
  modes <- list(list(domain = "all"), list(domain = "nonzero"), list(domain = "evenodd"),
                list(holes = cbind(0.5, 0.5)))
  for (case in 1:12) {
    n <- sample(6:14, 1)
    x <- runif(n)
    y <- runif(n)
    k <- sample(3:8, 1)
    from <- sample.int(n, k, replace = TRUE)
    to <- sample.int(n, k, replace = TRUE)
    # Some cases put points within rounding distance of a segment.
    near <- if (case %% 2 == 0) {
      t <- runif(2)
      list(x = x[from[1]] + t * (x[to[1]] - x[from[1]]),
           y = y[from[1]] + t * (y[to[1]] - y[from[1]]))
    }
    for (mode in modes) {
      m <- vora_mesh()
      id <- vora_add_points(m, x, y)
      # A frame around them, so that the hole's seed lies inside the mesh.
      vora_add_points(m, c(-0.1, 1.1, 1.1, -0.1), c(-0.1, -0.1, 1.1, 1.1))
      vora_add_segments(m, id[from], id[to])
      if (!is.null(near)) vora_add_points(m, near$x, near$y)
      args <- c(list(min_angle = sample(c(0, 15, 20, 25), 1),
                     max_area = sample(c(Inf, 0.01, 0.003), 1)), mode)
      without_feature_warning(do.call(vora_refine, c(list(m, steps = 20000, progress = FALSE),
                                                     args)))
      expect_complete_run(m, args, paste("case", case, names(mode), mode[[1]][1]))
      expect_valid_mesh(m)
    }
  }
})

test_that("hull constraints split beside the hull stay closed, and a fresh engine agrees", {
  # Extent 1 at 1e12, where a unit is 8192 ulps: the hull constraints of the
  # first run are split at points rounded inside the hull, and the next run's
  # new points widen the hull. The slivers between a hull edge and its own
  # split constraint grow wider than any fixed number of ulps.
  u <- 2^-13
  x <- 1e12 + u * c(1162, 188, 5376, 6559, 7680, 2048, 5959, 173, 214, 2954)
  y <- 1e12 + u * c(5441, 4782, 5316, 4433, 0, 2048, 7516, 6966, 7907, 8172)
  for (args in list(list(min_edge = 0.02), list(max_area = 0.003),
                    list(max_area = 0.001, min_edge = 0.02))) {
    info <- paste(names(args), args, collapse = " ")
    m <- vora_mesh()
    vora_add_points(m, x[1:6], y[1:6])
    without_feature_warning(vora_refine(m, max_area = 0.005, progress = FALSE))
    vora_add_points(m, x[7:10], y[7:10])
    without_feature_warning(do.call(vora_refine, c(list(m, steps = 20000, progress = FALSE),
                                                   args)))
    expect_equal(vora_counts(m)$unrefined[["budgetHit"]], 0, info = info)
    # At 8192 ulps to the unit a new run may still split a few-ulp edge.
    expect_complete_run(m, args, info, rerun = FALSE)
    expect_valid_mesh(m)
  }
})

# A point within 2e-15 of a vertex, and attributes: a continued engine once
# carried a snapshot whose faces no longer matched the mesh, and the next
# run's interpolation walked its hull for ever.
near_duplicate_mesh <- function() {
  m <- vora_mesh("f1")
  vora_add_points(m, x = c(0.41982435388490558, 0.072885609464719892, 0.8537053803447634,
                           0.24427790334448218, 0.42161912657320499, 0.90393694490194321),
                  y = c(0.67981690866872668, 0.94686392298899591, 0.25782578624784946,
                        0.07552563096396625, 0.6536596764344722, 0.87205291329883039),
                  attributes = data.frame(f1 = rep(1, 6)))
  vora_refine(m, progress = FALSE)
  # The second point lies 2e-15 from a vertex.
  vora_add_points(m, x = c(0.8537053803447614, 0.87952665402553976),
                  y = c(0.25782578624784946, 0.063753176014870405),
                  attributes = data.frame(f1 = rep(1, 2)))
  m
}

test_that("continued budgeted runs insert at most their budgets, the points of one run", {
  # Its input has a point 2e-15 from a vertex, a tiny feature on purpose.
  without_feature_warning({
    a <- near_duplicate_mesh()
    b <- near_duplicate_mesh()
    budgets <- c(1000, 25, 10, 1, 0, 7)
    expect_identical(vora_refine(a, min_angle = 33, steps = budgets[1], progress = FALSE), 1000L)
    for (s in budgets[-1]) expect_identical(vora_step(a, s, progress = FALSE), as.integer(s))
    expect_identical(vora_refine(b, min_angle = 33, steps = sum(budgets), progress = FALSE),
                     as.integer(sum(budgets)))
    va <- vora_tables(a, "all")$vertices
    vb <- vora_tables(b, "all")$vertices
    expect_identical(va[c("x", "y", "origin", "id")], vb[c("x", "y", "origin", "id")])
    expect_false(anyNA(va$f1))
    expect_valid_mesh(a)
  })
})

test_that("a chain of budgeted runs with changing criteria stays within its budgets", {
  # Its input has a point 2e-15 from a vertex, a tiny feature on purpose.
  without_feature_warning({
    m <- near_duplicate_mesh()
    set.seed(5)
    total <- vora_counts(m)$steiner
    for (k in 1:30) {
      budget <- sample(c(0, 1, 5, 40), 1)
      got <- if (k %% 4 == 1) {
        vora_refine(m, min_angle = sample(c(20, 28, 33), 1), max_area = sample(c(Inf, 0.01), 1),
                    steps = budget, progress = FALSE)
      } else {
        vora_step(m, budget, progress = FALSE)
      }
      expect_lte(got, budget)
      total <- total + got
      expect_identical(vora_counts(m)$steiner, total)
    }
    expect_valid_mesh(m)
  })
})
