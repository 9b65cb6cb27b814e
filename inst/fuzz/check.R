# Whole-mesh invariants of a vorabel mesh, shared by the test suite and the
# fuzz harness. `mesh_violations(mesh)` returns one message per broken
# invariant (none for a valid mesh) and the tables it read.

# Sign of the orientation of each triangle (a, b, c), exactly: a floating-point
# filter decides the clear cases and exact rational arithmetic the rest.
exact_orientation <- function(ax, ay, bx, by, cx, cy) {
  left <- (ax - cx) * (by - cy)
  right <- (ay - cy) * (bx - cx)
  det <- left - right
  # Shewchuk's bound for orient2d over doubles, with a margin.
  bound <- 4e-16 * (abs(left) + abs(right))
  s <- sign(det)
  unsure <- which(!is.finite(det) | abs(det) <= bound)
  if (length(unsure)) {
    if (!requireNamespace("gmp", quietly = TRUE)) {
      s[unsure] <- NA
    } else {
      q <- function(v) gmp::as.bigq(v[unsure])
      e <- (q(ax) - q(cx)) * (q(by) - q(cy)) - (q(ay) - q(cy)) * (q(bx) - q(cx))
      s[unsure] <- as.numeric(sign(e))
    }
  }
  s
}

# Exact text of a double, so that equal keys mean equal coordinates.
coord_key <- function(x, y) paste(sprintf("%a", x), sprintf("%a", y))

# Whether the rows are valid 1-based rows of a table with n rows.
rows_in_range <- function(r, n) is.integer(r) && !anyNA(r) && all(r >= 1 & r <= n)

# Area of the convex hull of the points, computed relative to their first
# point and scaled by a power of two to unit extent, so that neither large
# offsets nor tiny extents cost precision or meet chull's tolerances.
convex_hull_area <- function(x, y) {
  if (length(x) < 3) return(0)
  x <- x - x[1]
  y <- y - y[1]
  extent <- max(abs(c(x, y)))
  if (extent == 0) return(0)
  scale <- 2^floor(log2(extent))
  x <- x / scale
  y <- y / scale
  h <- grDevices::chull(x, y)
  abs(sum(x[h] * c(y[h][-1], y[h][1]) - c(x[h][-1], x[h][1]) * y[h])) / 2 * scale^2
}

# Whether the input segment from p to q is covered by a chain of constrained
# edges whose vertices all lie close to the segment.
segment_is_chained <- function(p, q, ex0, ey0, ex1, ey1, key0, key1) {
  kp <- coord_key(p[1], p[2])
  kq <- coord_key(q[1], q[2])
  if (kp == kq) return(TRUE)
  len <- sqrt(sum((q - p)^2))
  tol <- 1e-9 * len + 64 * .Machine$double.eps * max(abs(c(p, q)))
  near <- function(x, y) {
    t <- ((x - p[1]) * (q[1] - p[1]) + (y - p[2]) * (q[2] - p[2])) / len^2
    t <- pmin(1, pmax(0, t))
    sqrt((x - p[1] - t * (q[1] - p[1]))^2 + (y - p[2] - t * (q[2] - p[2]))^2) <= tol
  }
  keep <- near(ex0, ey0) & near(ex1, ey1)
  a <- key0[keep]
  b <- key1[keep]
  seen <- kp
  frontier <- kp
  while (length(frontier)) {
    nxt <- unique(c(b[a %in% frontier], a[b %in% frontier]))
    nxt <- setdiff(nxt, seen)
    if (kq %in% nxt) return(TRUE)
    seen <- c(seen, nxt)
    frontier <- nxt
  }
  FALSE
}

mesh_violations <- function(mesh) {
  out <- character()
  bad <- function(ok, what) if (!isTRUE(ok)) out <<- c(out, what)
  tb <- vora_tables(mesh)
  n <- vora_counts(mesh)
  segs <- vora_input_segments(mesh)
  v <- tb$vertices
  tr <- tb$triangles
  s <- tb$segments
  nv <- nrow(v)

  bad(is.integer(v$id) && !anyNA(v$id) && all(v$id >= 1), "vertex ids not all >= 1")
  bad(!anyDuplicated(v$id), "duplicate vertex ids")
  bad(!is.unsorted(v$id, strictly = TRUE), "vertex rows not in ascending id order")
  bad(all(is.finite(v$x) & is.finite(v$y)), "vertex coordinates not finite")
  key <- coord_key(v$x, v$y)
  bad(!anyDuplicated(key), "two vertices at the same coordinates")
  bad(all(v$origin %in% 0:2), "vertex origin outside 0:2")
  bad(nv == n$input + n$crossing + n$steiner, "vertex rows differ from the counts")
  bad(sum(v$origin == 0) == n$input && sum(v$origin == 1) == n$crossing &&
        sum(v$origin == 2) == n$steiner, "vertex origins differ from the counts")

  bad(nrow(tr) <= n$faces, "more triangles listed than faces counted")
  if (nrow(tr)) {
    rows_ok <- rows_in_range(tr$v0, nv) && rows_in_range(tr$v1, nv) && rows_in_range(tr$v2, nv)
    bad(rows_ok, "triangle rows out of range")
    if (rows_ok) {
      bad(all(tr$v0 != tr$v1 & tr$v1 != tr$v2 & tr$v2 != tr$v0), "triangle with a repeated vertex")
      o <- exact_orientation(v$x[tr$v0], v$y[tr$v0], v$x[tr$v1], v$y[tr$v1],
                             v$x[tr$v2], v$y[tr$v2])
      bad(!anyNA(o), "orientation undecided (gmp missing)")
      bad(all(o > 0, na.rm = TRUE),
          sprintf("%d triangles clockwise or flat", sum(o <= 0, na.rm = TRUE)))
      # Each directed edge belongs to one triangle at most.
      from <- c(tr$v0, tr$v1, tr$v2)
      to <- c(tr$v1, tr$v2, tr$v0)
      bad(!anyDuplicated(paste(from, to)), "a directed edge shared by two triangles")
      if (nrow(tr) == n$faces) {
        # Every face is listed: together they tile the convex hull.
        x <- v$x - v$x[1]
        y <- v$y - v$y[1]
        area <- sum(((x[tr$v1] - x[tr$v0]) * (y[tr$v2] - y[tr$v0]) -
                       (y[tr$v1] - y[tr$v0]) * (x[tr$v2] - x[tr$v0])) / 2)
        hull <- convex_hull_area(v$x, v$y)
        # Each area in doubles is off by a few ulps of the squared extent: on
        # a hull of (near) zero width that is most of the area.
        slack <- 8 * .Machine$double.eps * nrow(tr) * max(abs(c(x, y)))^2
        bad(abs(area - hull) <= 1e-9 * hull + slack,
            sprintf("triangles cover %.17g, the hull %.17g", area, hull))
        edge_key <- paste(pmin(from, to), pmax(from, to))
        if (nrow(s)) {
          bad(all(paste(s$v0, s$v1) %in% edge_key | paste(s$v1, s$v0) %in% edge_key),
              "constrained edge that is no triangle edge")
        }
      }
    }
  }

  bad(nrow(s) <= n$edges, "more segment rows than constrained edges counted")
  if (nrow(s)) {
    rows_ok <- rows_in_range(s$v0, nv) && rows_in_range(s$v1, nv)
    bad(rows_ok, "segment rows out of range")
    if (rows_ok) {
      bad(all(v$id[s$v0] < v$id[s$v1]), "segment ends not in id order")
      bad(!anyDuplicated(paste(s$v0, s$v1)), "a constrained edge listed twice")
    }
    bad(all(s$count >= 1), "segment row with count below 1")
  }

  # Every live segment runs between two live vertices along constrained edges.
  bad(nrow(segs) == n$segments, "input segment rows differ from the counts")
  if (nrow(segs)) {
    bad(all(coord_key(segs[, 1], segs[, 2]) %in% key) &&
          all(coord_key(segs[, 3], segs[, 4]) %in% key), "input segment end is no vertex")
    if (nrow(s) && rows_in_range(s$v0, nv) && rows_in_range(s$v1, nv)) {
      chained <- vapply(seq_len(nrow(segs)), function(i) {
        segment_is_chained(segs[i, 1:2], segs[i, 3:4], v$x[s$v0], v$y[s$v0], v$x[s$v1],
                           v$y[s$v1], key[s$v0], key[s$v1])
      }, logical(1))
      bad(all(chained), sprintf("%d input segments not covered by constrained edges",
                                sum(!chained)))
    } else {
      bad(all(coord_key(segs[, 1], segs[, 2]) == coord_key(segs[, 3], segs[, 4])),
          "input segments without constrained edges")
    }
  }
  structure(out, tables = tb)
}
