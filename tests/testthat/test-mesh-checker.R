# The whole-mesh checker must stay exact and fast on large meshes: a segment
# split into thousands of constrained edges, a hull among many inner points.

chain_fixture <- function(n) {
  t <- (0:n) / n
  x <- 3 * t
  y <- 1 + 2 * t
  list(x = x, y = y, key = coord_key(x, y), a = seq_len(n), b = seq_len(n) + 1L)
}

test_that("a segment is chained exactly when its constrained edges join its ends", {
  ch <- chain_fixture(4000)
  chained <- function(a, b, y = ch$y) {
    segment_is_chained(c(0, 1), c(3, 3), ch$x[a], y[a], ch$x[b], y[b], ch$key[a], ch$key[b])
  }
  expect_true(chained(ch$a, ch$b))
  expect_true(chained(rev(ch$b), rev(ch$a)))
  # A gap in the chain, or a chain vertex moved off the segment, breaks it.
  expect_false(chained(ch$a[-2000], ch$b[-2000]))
  lifted <- ch$y
  lifted[1000] <- lifted[1000] + 1e-3
  expect_false(chained(ch$a, ch$b, lifted))
})

test_that("the exact hull drops inner and collinear points among many", {
  set.seed(3)
  u <- runif(20000)
  w <- runif(20000)
  # A diamond with a point in the middle of two of its sides, filled inside.
  x <- c(0.5, 1, 0.5, 0, 0.75, 0.25, 0.5 + (u - w) / 2)
  y <- c(0, 0.5, 1, 0.5, 0.25, 0.75, (u + w) / 2)
  h <- exact_hull(x, y)
  expect_setequal(h, 1:4)
  expect_gt(exact_orientation(x[h[1]], y[h[1]], x[h[2]], y[h[2]], x[h[3]], y[h[3]]), 0)
  # Points in general position: the same hull as grDevices finds.
  a <- runif(5000, 0, 2 * pi)
  r <- sqrt(runif(5000))
  expect_setequal(exact_hull(r * cos(a), r * sin(a)), chull(r * cos(a), r * sin(a)))
  # Corners that coincide (the leftmost point is also the lowest) leave
  # nothing strictly inside the quadrilateral; the hull is still found.
  expect_setequal(exact_hull(c(0, 1, 0.2, 0.1), c(0, 0.1, 1, 0.2)), 1:3)
})

test_that("coinciding points are found among many", {
  x <- c(runif(5000), 0.25)
  y <- c(runif(5000), 0.75)
  expect_false(any_same_point(x, y))
  expect_true(any_same_point(c(x, 0.25), c(y, 0.75)))
  expect_true(any_same_point(c(0, -0), c(1, 1)))
})

# Each rule of the checker, shown by a broken table set that it rejects. The
# sets start from a sound mesh's tables; only what the rule reads is broken.

violations <- function(tb) as.character(mesh_violations(tb))

expect_violation <- function(tb, message) {
  found <- violations(tb)
  expect(any(grepl(message, found, fixed = TRUE)),
         sprintf("no violation \"%s\" among: %s", message, paste(found, collapse = "; ")))
}

row_at <- function(v, x, y) which(v$x == x & v$y == y)

# The rectangle ring of side 4 by 3 and points inside or outside it.
ring_mesh <- function(x, y) {
  m <- vorabel::vora_mesh()
  vorabel::vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
  vorabel::vora_add_points(m, x, y)
  m
}

lattice_tables <- function(n = 3) {
  m <- vorabel::vora_mesh()
  g <- expand.grid(x = 0:n, y = 0:n)
  vorabel::vora_add_points(m, g$x, g$y)
  check_tables(m)
}

test_that("sound meshes pass, read whole whatever their domain", {
  m <- ring_mesh(6, 1)
  tb <- check_tables(m)
  expect_identical(violations(tb), character())
  expect_identical(violations(m), character())
  # The ring leaves one face outside the default domain; it is read too.
  expect_lt(nrow(tb$shown), nrow(tb$triangles))
  outer <- which(!face_key(tb$triangles, nrow(tb$vertices)) %in%
                   face_key(tb$shown, nrow(tb$vertices)))
  flipped <- tb
  flipped$triangles[outer, c("v1", "v2")] <- tb$triangles[outer, c("v2", "v1")]
  expect_violation(flipped, "triangles clockwise or flat")
  dropped <- tb
  dropped$triangles <- tb$triangles[-outer, ]
  expect_violation(dropped, "faces listed")
})

test_that("each edge lies in two triangles or once on the hull", {
  tb <- lattice_tables()
  v <- tb$vertices
  # One triangle taken out and a foreign one of the same area put in: every
  # directed edge is still unique and the areas add up to the hull's.
  gone <- face_key(data.frame(v0 = row_at(v, 1, 2), v1 = row_at(v, 1, 3), v2 = row_at(v, 0, 3)),
                   nrow(v))
  tb$triangles <- rbind(tb$triangles[face_key(tb$triangles, nrow(v)) != gone, ],
                        data.frame(v0 = row_at(v, 0, 0), v1 = row_at(v, 1, 1),
                                   v2 = row_at(v, 2, 3), depth = 0L, depth_distinct = 0L))
  tb$counts <- tb$engine <- tb$shown <- NULL
  expect_violation(tb, "the boundary edges are not one cycle")
})

test_that("the triangles cover the hull exactly, not within a tolerance", {
  m <- vorabel::vora_mesh()
  vorabel::vora_add_points(m, c(0, 1, 1, 0, 0.5), c(0, 0, 1, 1, 0))
  tb <- check_tables(m)
  expect_identical(violations(tb), character())
  # The vertex on the lower side lifted by 1e-12: the triangles miss a sliver
  # of 5e-13 of the hull.
  tb$vertices$y[row_at(tb$vertices, 0.5, 0)] <- 1e-12
  tb$shown <- NULL
  found <- violations(tb)
  expect_true(any(grepl("the boundary turns right", found, fixed = TRUE)))
  expect_true(any(grepl("the triangles cover", found, fixed = TRUE)))
})

# A kite whose short diagonal is the Delaunay one, in a given frame.
kite_tables <- function(long_diagonal, s = 1, o = 0, constrained = FALSE) {
  v <- data.frame(x = o + s * c(0, 1, 3, 1), y = o + s * c(0, -1, 0, 1),
                  origin = factor("input", levels = origin_names), id = 1:4)
  tr <- if (long_diagonal) data.frame(v0 = c(1L, 1L), v1 = c(2L, 3L), v2 = c(3L, 4L))
        else data.frame(v0 = c(1L, 2L), v1 = c(2L, 3L), v2 = c(4L, 4L))
  tr$depth <- tr$depth_distinct <- 0L
  segs <- data.frame(v0 = integer(), v1 = integer(), segment = integer(), count = integer())
  if (constrained) segs <- data.frame(v0 = 1L, v1 = 3L, segment = 1L, count = 1L)
  list(vertices = v, triangles = tr[c("v0", "v1", "v2", "depth", "depth_distinct")],
       segments = segs)
}

test_that("unconstrained edges are Delaunay by an exact in-circle test at any scale", {
  for (frame in list(c(1, 0), c(1e-12, 0), c(1e12, 0), c(1, 1e12))) {
    info <- paste("scale", frame[1], "offset", frame[2])
    expect_identical(violations(kite_tables(FALSE, frame[1], frame[2])), character(), info = info)
    expect_violation(kite_tables(TRUE, frame[1], frame[2]), "unconstrained edges not Delaunay")
    # Across a constrained edge the long diagonal is sound.
    expect_identical(violations(kite_tables(TRUE, frame[1], frame[2], constrained = TRUE)),
                     character(), info = info)
  }
  # Four points on one circle, far from the origin: both diagonals pass; one
  # point moved one ulp inwards leaves one of them.
  o <- 1e12
  x <- o + c(0, 1, 1, 0)
  y <- o + c(0, 0, 1, 1)
  inc <- function(dx) exact_incircle(x[1], y[1], x[2], y[2], x[3], y[3], dx, y[4])
  expect_equal(inc(x[4]), 0)
  expect_equal(inc(x[4] + 2^-12), 1)
  expect_equal(inc(x[4] - 2^-12), -1)
  s <- 1e-12
  expect_equal(exact_incircle(0, 0, s, 0, s, s, 0, s), 0)
  expect_equal(exact_incircle(0, 0, s, 0, s, s, 0, s * (1 - 2^-52)), 1)
})

test_that("every constrained edge lies on a live input segment", {
  tb <- check_tables(ring_mesh(2, 1))
  expect_identical(violations(tb), character())
  # A diagonal listed as constrained and counted, though no segment runs there.
  v <- tb$vertices
  extra <- data.frame(v0 = row_at(v, 0, 0), v1 = row_at(v, 2, 1), segment = 1L, count = 1L)
  tb$segments <- rbind(tb$segments, extra)
  tb$counts$edges <- tb$counts$edges + 1L
  expect_violation(tb, "constrained edges on no live input segment")
  tb$segments$count[nrow(tb$segments) - 1] <- 2L
  expect_violation(tb, "a constrained edge counts more input segments than run along it")
})

test_that("the readers show the domain that the engine refines", {
  m <- ring_mesh(c(6, -2), c(1, 2))
  vorabel::vora_refine(m, max_area = 1, progress = FALSE)
  tb <- check_tables(m)
  expect_identical(violations(tb), character())
  shown_all <- tb
  shown_all$shown <- tb$triangles
  expect_violation(shown_all, "the readers show")
  unmarked <- tb
  unmarked$engine$faces$in_domain[which(unmarked$engine$faces$in_domain)[1]] <- FALSE
  expect_violation(unmarked, "the engine marks")
})

test_that("the holes domain the readers show is the one the engine refined", {
  m <- vorabel::vora_mesh()
  vorabel::vora_add_points(m, c(0, 10, 10, 0), c(0, 0, 10, 10))
  vorabel::vora_refine(m, max_area = 5, progress = FALSE)
  vorabel::vora_add_points(m, c(20, -10), c(5, 5))
  vorabel::vora_add_polygon(m, c(4, 6, 6, 4), c(4, 4, 6, 6))
  vorabel::vora_refine(m, max_area = 0.5, holes = cbind(5, 5), progress = FALSE)
  with_known_fault("the readers show", "the readers' holes domain crosses hull constraints",
                   expect_valid_mesh(m))
})

test_that("a completed run counts every face of its domain that fails the criteria", {
  m <- vorabel::vora_mesh()
  vorabel::vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
  vorabel::vora_refine(m, min_angle = 25, max_area = 0.5, progress = FALSE)
  tb <- check_tables(m)
  expect_identical(violations(tb), character())
  # The same faces judged against a stricter angle or a smaller area bound.
  stricter <- tb
  stricter$engine$aspect_bound <- sin(40 * pi / 180)^2
  expect_violation(stricter, "a completed run counted 0 bad faces")
  smaller <- tb
  smaller$engine$faces$area_bound <- 0.01
  expect_violation(smaller, "a completed run counted 0 bad faces")
})

test_that("a finished run leaves no uncounted bad face", {
  p <- list(x = c(0.37011276622451328, 0.65058093055513888, 0.48549758019837214,
                  0.41887883640328843, 0.62632435366726513, 0.59906951073486803,
                  0.42871584263592105, 0.37118799378055195, 0.37152299383396298,
                  0.40743442655749484, 0.48257468280017468),
            y = c(0.76663691492518882, 0.73792906114340839, 0.71213797004072699,
                  0.70235096932118923, 0.73282691814682965, 0.72882289236977882,
                  0.73764349182532818, 0.74893232750907213, 0.74341625075238016,
                  0.74720279107710741, 0.75512566100167056),
            from = c(3, 2, 2, 7, 9, 1, 1, 5, 8, 4), to = c(7, 5, 11, 10, 10, 11, 8, 6, 9, 6))
  m <- vorabel::vora_mesh()
  id <- vorabel::vora_add_points(m, p$x, p$y)
  vorabel::vora_add_segments(m, id[p$from], id[p$to])
  vorabel::vora_refine(m, min_angle = 25, max_area = 0.0055638494595205354, domain = "evenodd",
                       steps = 5000, progress = FALSE)
  with_known_fault(c("a completed run counted", "the engine marks"),
                   "a finished refinement can leave bad faces uncounted", expect_valid_mesh(m))
})

test_that("segments crossing among points a few ulps apart leave a constrained Delaunay mesh", {
  m <- vorabel::vora_mesh("z")
  vorabel::vora_add_points(m,
    c(0x1.5fd7fe1796495p-41, 0x1.ec94ca210599ep-41, 0x1.a636641c4df1ap-41, 0x1.5fd7fe1796495p-41,
      0x1.07e1fe91b0b7p-40, 0x0p+0, 0x1.19799812dea11p-41, 0x1.5fd7fe1796495p-41,
      0x1.19799812dea11p-42, 0x1.ec94ca210599ep-42, 0x1.5fd7fe1796495p-42, 0x1.19799812dea11p-42),
    c(0x1.ec94ca210599ep-42, 0x1.ec94ca210599ep-42, 0x1.a636641c4df1ap-42, 0x1.ec94ca210599ep-41,
      0x1.19799812dea11p-41, 0x1.19799812dea11p-44, 0x1.19799812dea11p-42, 0x1.07e1fe91b0b7p-40,
      0x1.19799812dea11p-40, 0x1.a636641c4df1ap-41, 0x1.5fd7fe1796495p-42, 0x1.a636641c4df1ap-42))
  vorabel::vora_add_points(m,
    c(0x1.df12c6ec3daf2p-41, 0x1.df12c5e5ce997p-41, 0x1.df12ddbad4e2dp-41, 0x1.df12cc4f61c53p-41,
      0x1.df12c90465595p-41, 0x1.df12c5e59ac68p-41, 0x1.df12dfec4fe22p-41, 0x1.df12d3cdd9286p-41,
      0x1.df12d455cb3d6p-41),
    c(0x1.515428ba2420ap-43, 0x1.515434006c3c4p-43, 0x1.51545110777abp-43, 0x1.5153ea4cd396cp-43,
      0x1.515414364a052p-43, 0x1.515447f5fd36p-43, 0x1.51544959ba19p-43, 0x1.51541dc1db7a8p-43,
      0x1.5154590284549p-43))
  vorabel::vora_add_segments(m, c(2L, 1L, 3L), c(6L, 14L, 3L))
  z <- data.frame(z = c(0.25, 0.5, 0.75))
  vorabel::vora_add_points(m, c(0x1.834ab35a6452bp-42, 0x1.834ab35a6452ep-42, 0x1.834ab35a6452bp-42),
                           c(0x1.d8b3aee933055p-43, 0x1.d8b3aee933053p-43, 0x1.d8b3aee933053p-43), z)
  vorabel::vora_add_points(m, c(0x1.b12ebca019761p-41, 0x1.b12ebca019763p-41, 0x1.b12ebca019761p-41),
                           c(0x1.1d7fb17258bd9p-42, 0x1.1d7fb17258bd9p-42, 0x1.1d7fb17258bdap-42), z)
  vorabel::vora_add_segments(m, c(24L, 19L, 1L, 25L), c(12L, 16L, 16L, 18L))
  expect_valid_mesh(m)
})

test_that("a crossing placed off both faces beside the crossed edge leaves a constrained Delaunay mesh", {
  # The crossing of 1-6 with 4-8 lands at the representable point nearest to
  # it, beyond the thin faces beside the crossed edge: the flips around it
  # never reached the unmarked crossed edge, which stayed non-Delaunay.
  m <- vora_mesh()
  vora_add_points(m,
    c(0x1.f8d92cfe5e383p-42, 0x1.76a76d52ebfdfp-44, 0x1.3a154d60ba7cep-42, 0x1.6085a7a0f56b2p-42,
      0x1.06b87791b0419p-42, 0x1.05bc9b46e1a52p-42, 0x1.eb24b6078f785p-43, 0x1.e6e2d18dd1ee2p-43),
    c(0x1.36f7d71b8e40fp-41, 0x1.1c2c75a0255cdp-41, 0x1.e3f3bbb80c7dp-42, 0x1.6400728eaf56p-41,
      0x1.e905459053244p-42, 0x1.e693e2ce9d755p-42, 0x1.be70581318efep-42, 0x1.b927352a44808p-42))
  vora_add_segments(m, 2, 3)
  vora_add_segments(m, c(4, 1), c(8, 6))
  expect_valid_mesh(m)
})
