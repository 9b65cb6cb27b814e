# Segments among nearly collinear points cross at angles far below the lattice
# step: the faces beside a crossed edge are too thin to hold a representable
# point, and each crossing must stay on both segments' lines.

# The largest distance of a vertex on a segment from that segment's straight
# line, in lattice steps of the segment's coordinates, computed exactly.
max_gap_steps <- function(m) {
  tb <- vora_tables(m)
  v <- tb$vertices
  e <- tb$segments
  ends <- vora_input_segments(m)
  q <- function(x) gmp::as.bigq(x)
  worst <- 0
  for (r in seq_len(nrow(e))) {
    s <- ends[e$segment[r], ]
    a <- c(s[["x0"]], s[["y0"]])
    b <- c(s[["x1"]], s[["y1"]])
    step <- max(abs(c(a, b))) * .Machine$double.eps
    for (k in c(e$v0[r], e$v1[r])) {
      cr <- (q(v$x[k]) - q(a[1])) * (q(b[2]) - q(a[2])) -
        (q(v$y[k]) - q(a[2])) * (q(b[1]) - q(a[1]))
      len2 <- (q(b[1]) - q(a[1]))^2 + (q(b[2]) - q(a[2]))^2
      worst <- max(worst, sqrt(as.numeric(cr^2 / len2)) / step)
    }
  }
  worst
}

test_that("segments along a bundle of nearly collinear segments cross on both lines", {
  skip_if_not_installed("gmp")
  # Eleven points on one line in a frame of extent 1e-12, rounded off it.
  x <- c(0x1.5f0e4e94b435p-41, 0x1.60d435aeb1bbp-41, 0x1.629a1cc8af41p-41,
         0x1.646003e2acc71p-41, 0x1.6625eafcaa4dp-41, 0x1.67ebd216a7d31p-41,
         0x1.69b1b930a5592p-41, 0x1.6b77a04aa2df1p-41, 0x1.6d3d8764a0652p-41,
         0x1.6f036e7e9deb2p-41, 0x1.70c955989b713p-41)
  y <- c(0x1.ea0a4dc061066p-41, 0x1.c2bc8fcd08192p-41, 0x1.9b6ed1d9af2bdp-41,
         0x1.742113e6563e9p-41, 0x1.4cd355f2fd513p-41, 0x1.258597ffa463fp-41,
         0x1.fc6fb41896ed5p-42, 0x1.add43831e512dp-42, 0x1.5f38bc4b33384p-42,
         0x1.109d4064815d9p-42, 0x1.840388fb9f062p-43)
  # The first crosses where an apex of the thin faces is the crossing, the
  # second, from the last crossing made, where an end of the crossed edge is.
  # Placing such crossings at new points beside the thin faces bent the
  # crossed segments across their neighbours, whose crossings bent those in
  # turn, until the insertion ran out of crossings.
  cases <- list(list(from = c(8, 8, 3, 6, 4, 10), to = c(6, 9, 10, 9, 8, 1), last = FALSE),
                list(from = c(8, 8, 3, 6, 4), to = c(6, 9, 10, 9, 8), last = TRUE))
  for (case in cases) {
    m <- vora_mesh()
    id <- vora_add_points(m, x, y)
    vora_add_segments(m, id[case$from], id[case$to])
    if (case$last) {
      v <- vora_vertices(m)
      s <- vora_add_segments(m, max(v$id[v$origin == "crossing"]), id[11])
      expect_false(is.na(s))
    }
    expect_valid_mesh(m)
    expect_lte(max_gap_steps(m), 2)
    expect_refinement_finishes(m, min_angle = 20)
    expect_valid_mesh(m)
  }
})
