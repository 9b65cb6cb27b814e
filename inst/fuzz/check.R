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

# Vertices of the convex hull in counterclockwise order (Andrew's monotone
# chain with exact orientations; the points are distinct).
exact_hull <- function(x, y) {
  # A point strictly inside the quadrilateral of the leftmost, lowest,
  # rightmost and highest points is no hull vertex: dropping those first
  # keeps the chain walk short on large meshes.
  inner <- rep(TRUE, length(x))
  corner <- c(which.min(x), which.min(y), which.max(x), which.max(y))
  for (k in seq_along(corner)) {
    a <- corner[k]
    b <- corner[k %% 4 + 1]
    n <- length(x)
    inner <- inner & exact_orientation(rep(x[a], n), rep(y[a], n), rep(x[b], n), rep(y[b], n),
                                       x, y) > 0
  }
  o <- which(!inner)
  o <- o[order(x[o], y[o])]
  n <- length(o)
  if (n < 3) return(o)
  chain <- function(idx) {
    h <- integer()
    for (i in idx) {
      while (length(h) >= 2) {
        a <- h[length(h) - 1]
        b <- h[length(h)]
        if (exact_orientation(x[a], y[a], x[b], y[b], x[i], y[i]) > 0) break
        h <- h[-length(h)]
      }
      h <- c(h, i)
    }
    h
  }
  lower <- chain(o)
  upper <- chain(rev(o))
  c(lower[-length(lower)], upper[-length(upper)])
}

# Doubled signed areas of triangles (a, b, c) with a bound on their rounding
# error, from differences of the original coordinates.
doubled_areas <- function(ax, ay, bx, by, cx, cy) {
  left <- (bx - ax) * (cy - ay)
  right <- (by - ay) * (cx - ax)
  list(value = left - right, error = 1e-15 * (abs(left) + abs(right)))
}

# Doubled area of the convex hull, as a fan of triangles from its first vertex.
convex_hull_area <- function(x, y) {
  h <- exact_hull(x, y)
  if (length(h) < 3) return(list(value = 0, error = 0))
  k <- seq(2, length(h) - 1)
  a <- doubled_areas(x[h[1]], y[h[1]], x[h[k]], y[h[k]], x[h[k + 1]], y[h[k + 1]])
  list(value = sum(a$value), error = sum(a$error))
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
  # Breadth-first walk from p over the kept edges, by node number, so that a
  # chain of many short edges costs time in proportion to its length.
  nodes <- unique(c(kp, key0[keep], key1[keep]))
  target <- match(kq, nodes)
  if (is.na(target)) return(FALSE)
  a <- match(key0[keep], nodes)
  b <- match(key1[keep], nodes)
  adjacent <- split(c(b, a), factor(c(a, b), levels = seq_along(nodes)))
  seen <- logical(length(nodes))
  seen[1] <- TRUE
  frontier <- 1L
  while (length(frontier) && !seen[target]) {
    nxt <- unique(unlist(adjacent[frontier], use.names = FALSE))
    frontier <- nxt[!seen[nxt]]
    seen[frontier] <- TRUE
  }
  seen[target]
}

# Numeric key of an (ordered) pair of rows of a table with n rows, exact for
# any table that fits in memory.
pair_key <- function(a, b, n) as.numeric(a) * (n + 1) + b

# Whether two of the points (x, y) coincide exactly.
any_same_point <- function(x, y) {
  o <- order(x, y)
  k <- length(o)
  k > 1 && any(x[o[-1]] == x[o[-k]] & y[o[-1]] == y[o[-k]])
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
  bad(!any_same_point(v$x, v$y), "two vertices at the same coordinates")
  # Exact coordinate keys of the vertices the segment checks below look at:
  # the ends of constrained edges and of input segments.
  key <- character(nv)
  ends <- c(segs[, 1], segs[, 3])
  keyed <- unique(c(s$v0[rows_in_range(s$v0, nv)], s$v1[rows_in_range(s$v1, nv)],
                    which(v$x %in% ends)))
  key[keyed] <- coord_key(v$x[keyed], v$y[keyed])
  bad(all(v$origin %in% c("input", "crossing", "steiner")), "vertex origin not one of its three")
  bad(nv == n$input + n$crossing + n$steiner, "vertex rows differ from the counts")
  bad(sum(v$origin == "input") == n$input && sum(v$origin == "crossing") == n$crossing &&
        sum(v$origin == "steiner") == n$steiner, "vertex origins differ from the counts")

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
      bad(!anyDuplicated(pair_key(from, to, nv)), "a directed edge shared by two triangles")
      if (nrow(tr) == n$faces) {
        # Every face is listed: together they tile the convex hull.
        area <- doubled_areas(v$x[tr$v0], v$y[tr$v0], v$x[tr$v1], v$y[tr$v1],
                              v$x[tr$v2], v$y[tr$v2])
        hull <- convex_hull_area(v$x, v$y)
        gap <- abs(sum(area$value) - hull$value)
        bad(gap <= sum(area$error) + hull$error + 1e-12 * hull$value,
            sprintf("triangles cover %.17g, the hull %.17g", sum(area$value) / 2,
                    hull$value / 2))
        edge_key <- pair_key(pmin(from, to), pmax(from, to), nv)
        if (nrow(s)) {
          bad(all(pair_key(pmin(s$v0, s$v1), pmax(s$v0, s$v1), nv) %in% edge_key),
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
      bad(!anyDuplicated(pair_key(s$v0, s$v1, nv)), "a constrained edge listed twice")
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
