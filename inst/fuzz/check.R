# Whole-mesh invariants of a vorabel mesh, shared by the test suite and the
# fuzz harness. `mesh_violations(x)` returns one message per broken invariant
# (none for a valid mesh) and, as attribute "tables", the tables it read.
#
# `x` is a mesh, or a list of tables as `vora_tables(mesh, "all")` returns
# them, so that a hand-made broken mesh can be checked. Such a list may also
# hold what `check_tables()` adds for a mesh; each check that needs a missing
# element is left out:
#   counts          `vora_counts(mesh)`
#   input_segments  `vora_input_segments(mesh)`
#   outside         the faces outside the hull constraints (v0, v1, v2, depth)
#   hull            the edges that hull constraints contain (v0, v1)
#   engine          the engine's faces (v0, v1, v2, depth, in_domain and,
#                   after a completed run, area_bound), its domain_mode,
#                   seeds_x, seeds_y, criteria_set, aspect_bound, min_edge_sq
#   shown           the triangles of the readers' default domain

# Exact signs of determinants: a floating-point value with a bound on its
# rounding error decides the clear cases, exact rational arithmetic (gmp) the
# rest; `exact(i)` gives the signs of the unsure entries i. NA where gmp is
# missing and the filter is unsure.
filtered_sign <- function(det, bound, exact) {
  s <- sign(det)
  # A bound in the subnormal range no longer bounds a relative error.
  unsure <- which(!is.finite(det) | !is.finite(bound) | abs(det) <= bound |
                    bound < 1e-290)
  if (length(unsure)) {
    s[unsure] <- if (requireNamespace("gmp", quietly = TRUE)) exact(unsure) else NA
  }
  s
}

bigq <- function(v, i) gmp::as.bigq(v[i])

# Sign of the orientation of each triangle (a, b, c): positive when
# counterclockwise.
exact_orientation <- function(ax, ay, bx, by, cx, cy) {
  n <- max(length(ax), length(ay), length(bx), length(by), length(cx), length(cy))
  ax <- rep_len(ax, n); ay <- rep_len(ay, n); bx <- rep_len(bx, n)
  by <- rep_len(by, n); cx <- rep_len(cx, n); cy <- rep_len(cy, n)
  left <- (ax - cx) * (by - cy)
  right <- (ay - cy) * (bx - cx)
  # Shewchuk's bound for orient2d over doubles, with a margin.
  filtered_sign(left - right, 4e-16 * (abs(left) + abs(right)), function(i) {
    e <- (bigq(ax, i) - bigq(cx, i)) * (bigq(by, i) - bigq(cy, i)) -
      (bigq(ay, i) - bigq(cy, i)) * (bigq(bx, i) - bigq(cx, i))
    as.numeric(sign(e))
  })
}

# Sign of the in-circle determinant of each (a, b, c, d), with (a, b, c)
# counterclockwise: positive when d lies strictly inside the circle through
# a, b and c, 0 on it.
exact_incircle <- function(ax, ay, bx, by, cx, cy, dx, dy) {
  adx <- ax - dx; ady <- ay - dy
  bdx <- bx - dx; bdy <- by - dy
  cdx <- cx - dx; cdy <- cy - dy
  al <- adx * adx + ady * ady
  bl <- bdx * bdx + bdy * bdy
  cl <- cdx * cdx + cdy * cdy
  det <- al * (bdx * cdy - bdy * cdx) + bl * (cdx * ady - cdy * adx) +
    cl * (adx * bdy - ady * bdx)
  permanent <- al * (abs(bdx * cdy) + abs(bdy * cdx)) + bl * (abs(cdx * ady) + abs(cdy * adx)) +
    cl * (abs(adx * bdy) + abs(ady * bdx))
  # Shewchuk's first-stage bound for incircle is about 1.1e-15.
  filtered_sign(det, 4e-15 * permanent, function(i) {
    qdx <- bigq(dx, i); qdy <- bigq(dy, i)
    a1 <- bigq(ax, i) - qdx; a2 <- bigq(ay, i) - qdy
    b1 <- bigq(bx, i) - qdx; b2 <- bigq(by, i) - qdy
    c1 <- bigq(cx, i) - qdx; c2 <- bigq(cy, i) - qdy
    e <- (a1 * a1 + a2 * a2) * (b1 * c2 - b2 * c1) + (b1 * b1 + b2 * b2) * (c1 * a2 - c2 * a1) +
      (c1 * c1 + c2 * c2) * (a1 * b2 - a2 * b1)
    as.numeric(sign(e))
  })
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
    inner <- inner & exact_orientation(x[a], y[a], x[b], y[b], x, y) > 0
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
        if (isTRUE(exact_orientation(x[a], y[a], x[b], y[b], x[i], y[i]) > 0)) break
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

# The exact hull, found fast: grDevices' hull in double, kept when exact
# orientations confirm it (strict turns, no point to the right of an edge),
# otherwise the exact monotone chain.
confirmed_hull <- function(x, y) {
  h <- rev(grDevices::chull(x, y))
  k <- length(h)
  if (k >= 3) {
    nxt <- c(h[-1], h[1])
    prv <- c(h[k], h[-k])
    ok <- all(exact_orientation(x[prv], y[prv], x[h], y[h], x[nxt], y[nxt]) > 0, na.rm = FALSE)
    for (i in seq_len(k)) {
      if (!isTRUE(ok)) break
      ok <- all(exact_orientation(x[h[i]], y[h[i]], x[nxt[i]], y[nxt[i]], x, y) >= 0)
    }
    if (isTRUE(ok)) return(h)
  }
  exact_hull(x, y)
}

# Twice the signed area of the closed polygon through the points, exactly
# (a rational); NULL without gmp.
exact_shoelace <- function(x, y) {
  if (!requireNamespace("gmp", quietly = TRUE) || length(x) < 3) return(NULL)
  nx <- c(x[-1], x[1])
  ny <- c(y[-1], y[1])
  # Each product of two doubles is exact as a rational.
  sum(gmp::as.bigq(x) * gmp::as.bigq(ny) - gmp::as.bigq(nx) * gmp::as.bigq(y))
}

# Whether the input segment from p to q is covered by a chain of constrained
# edges whose vertices all lie close to the segment.
segment_is_chained <- function(p, q, ex0, ey0, ex1, ey1, key0, key1) {
  kp <- coord_key(p[1], p[2])
  kq <- coord_key(q[1], q[2])
  if (kp == kq) return(TRUE)
  near <- near_segment(p, q)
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

# A test of whether points lie on the segment from p to q, up to the rounding
# of the vertices that split it (crossings, midpoints).
near_segment <- function(p, q) {
  len <- sqrt(sum((q - p)^2))
  tol <- 1e-9 * len + 64 * .Machine$double.eps * max(abs(c(p, q)))
  function(x, y) {
    t <- ((x - p[1]) * (q[1] - p[1]) + (y - p[2]) * (q[2] - p[2])) / len^2
    t <- pmin(1, pmax(0, t))
    sqrt((x - p[1] - t * (q[1] - p[1]))^2 + (y - p[2] - t * (q[2] - p[2]))^2) <= tol
  }
}

# Numeric key of an (ordered) pair of rows of a table with n rows, exact for
# any table that fits in memory.
pair_key <- function(a, b, n) as.numeric(a) * (n + 1) + b

# Key of an undirected edge.
undirected_key <- function(a, b, n) pair_key(pmin(a, b), pmax(a, b), n)

# Key of a face, whatever vertex it starts at.
face_key <- function(tr, n) {
  lo <- pmin(tr$v0, tr$v1, tr$v2)
  hi <- pmax(tr$v0, tr$v1, tr$v2)
  mid <- tr$v0 + tr$v1 + tr$v2 - lo - hi
  (as.numeric(lo) * (n + 1) + mid) * (n + 1) + hi
}

# Whether two of the points (x, y) coincide exactly.
any_same_point <- function(x, y) {
  o <- order(x, y)
  k <- length(o)
  k > 1 && any(x[o[-1]] == x[o[-k]] & y[o[-1]] == y[o[-k]])
}

# The tables of a mesh with everything the checks read: all faces whatever
# the domain, the hull constraints, the engine's domain and criteria, the
# readers' default domain.
check_tables <- function(mesh) {
  tb <- vorabel::vora_tables(mesh, "all")
  tb$counts <- vorabel::vora_counts(mesh)
  tb$input_segments <- vorabel::vora_input_segments(mesh)
  u <- tb$counts$unrefined
  completed <- tb$counts$refined && tb$counts$mesher_alive && u[["budgetHit"]] == 0 &&
    u[["stalled"]] == 0
  state <- .Call(get("_vorabel_vora_engine_state_cpp", asNamespace("vorabel")), mesh,
                 as.integer(completed))
  tb$engine <- state[setdiff(names(state), "hull")]
  tb$hull <- state$hull
  f <- state$faces
  tb$outside <- f[f$depth < 0, c("v0", "v1", "v2", "depth"), drop = FALSE]
  rownames(tb$outside) <- NULL
  tb$shown <- vorabel::vora_tables(mesh)$triangles
  tb
}

# For each edge of each face (the edge opposite v0, v1, v2, in the columns'
# order), the face across it, NA on the boundary; duplicated undirected edges
# beyond two faces are left to the manifold check.
face_neighbours <- function(tr, nv) {
  nt <- nrow(tr)
  a <- c(tr$v1, tr$v2, tr$v0)
  b <- c(tr$v2, tr$v0, tr$v1)
  key <- undirected_key(a, b, nv)
  o <- order(key, method = "radix")
  k <- key[o]
  m <- length(k)
  same <- which(k[-1] == k[-m])
  across <- rep(NA_integer_, 3 * nt)
  face <- (seq_len(3 * nt) - 1L) %% nt + 1L
  across[o[same]] <- face[o[same + 1L]]
  across[o[same + 1L]] <- face[o[same]]
  list(across = across, key = key, a = a, b = b)
}

# Which faces a flood from `start` reaches across the slots of `across` that
# are open. The checker floods on its own, apart from the readers' code that
# it checks.
flood_faces <- function(across, open, start) {
  nt <- length(across) %/% 3L
  across[!open] <- NA_integer_
  reached <- logical(nt)
  f <- unique(start)
  reached[f] <- TRUE
  while (length(f)) {
    n <- across[c(f, f + nt, f + 2L * nt)]
    n <- n[!is.na(n)]
    f <- unique(n[!reached[n]])
    reached[f] <- TRUE
  }
  reached
}

# The faces (rows of `tr`) that hold the point, on their boundary included.
faces_holding <- function(v, tr, x, y) {
  o <- function(i, j) exact_orientation(v$x[i], v$y[i], v$x[j], v$y[j], x, y)
  s0 <- o(tr$v1, tr$v2); s1 <- o(tr$v2, tr$v0); s2 <- o(tr$v0, tr$v1)
  hold <- which(s0 >= 0 & s1 >= 0 & s2 >= 0)
  structure(hold, strict = all(s0[hold] > 0 & s1[hold] > 0 & s2[hold] > 0))
}

# The faces (rows of `tr`, all finite faces) of the domain that the engine
# refines. With seeds: every face but the regions that hold a seed, the
# region the outside reaches and the faces outside the hull constraints (which
# no reader shows), regions being bounded by every constrained edge, hull
# constraints included. Without: the faces the rule selects by their
# depth; no face at depth 0 or more is then reachable from the outside
# without crossing an input segment or a hull constraint, and the faces
# outside the hull constraints (depth -1) are refined only once a run has
# closed the new hull, which is when the readers show them too. NULL when a
# seed lies on an edge or vertex between regions, where the engine's choice
# of side is its own.
engine_domain <- function(v, tr, nb, constrained, rule, any_segment, sx, sy) {
  d <- tr$depth
  if (!length(sx)) {
    return(d >= 0 & (if (!any_segment || rule == 0) TRUE else if (rule == 1) d > 0
                     else d %% 2 == 1))
  }
  open <- !constrained
  boundary <- which(is.na(nb$across) & open)
  outside <- (boundary - 1L) %% nrow(tr) + 1L
  start <- integer()
  for (i in seq_along(sx)) {
    h <- faces_holding(v, tr, sx[i], sy[i])
    if (length(h) > 1 && !all(flood_faces(nb$across, open, h[1])[h])) return(NULL)
    start <- c(start, h)
  }
  !flood_faces(nb$across, open, c(start, outside)) & d >= 0
}

origin_names <- c("input", "crossing", "steiner")

# Collects the messages of the broken invariants: `bad(ok, what)` records
# `what` unless `ok` is TRUE, `found()` gives them all.
collector <- function() {
  out <- character()
  list(bad = function(ok, what) if (!isTRUE(ok)) out <<- c(out, what), found = function() out)
}

mesh_violations <- function(x) {
  col <- collector()
  bad <- col$bad
  tb <- if (inherits(x, "vora_mesh")) check_tables(x) else x
  v <- tb$vertices
  s <- tb$segments
  nv <- nrow(v)
  n <- tb$counts
  segs <- tb$input_segments
  hull <- if (is.null(tb$hull)) data.frame(v0 = integer(), v1 = integer()) else tb$hull
  # Every face whatever the domain: those inside the hull constraints and
  # those outside them.
  all_faces <- tb$triangles[c("v0", "v1", "v2", "depth")]
  if (!is.null(tb$outside)) all_faces <- rbind(all_faces, tb$outside[names(all_faces)])
  nt <- nrow(all_faces)

  bad(is.integer(v$id) && !anyNA(v$id) && all(v$id >= 1), "vertex ids not all >= 1")
  bad(!anyDuplicated(v$id), "duplicate vertex ids")
  bad(!is.unsorted(v$id, strictly = TRUE), "vertex rows not in ascending id order")
  bad(all(is.finite(v$x) & is.finite(v$y)), "vertex coordinates not finite")
  bad(!any_same_point(v$x, v$y), "two vertices at the same coordinates")
  # Origins by name (the readers' factor), or by their codes 0, 1, 2.
  origin <- if (is.numeric(v$origin)) origin_names[v$origin + 1] else as.character(v$origin)
  bad(all(origin %in% origin_names), "vertex origin not one of its three")
  if (!is.null(n)) {
    bad(nv == n$input + n$crossing + n$steiner, "vertex rows differ from the counts")
    bad(sum(origin == "input") == n$input && sum(origin == "crossing") == n$crossing &&
          sum(origin == "steiner") == n$steiner, "vertex origins differ from the counts")
    bad(nt == n$faces, sprintf("%d faces listed, %d counted", nt, n$faces))
  }
  if (!is.null(tb$outside)) {
    bad(all(tb$triangles$depth >= 0), "a face inside the hull constraints at depth below 0")
    bad(all(tb$outside$depth < 0), "a face outside the hull constraints at depth 0 or more")
  }

  rows_ok <- rows_in_range(all_faces$v0, nv) && rows_in_range(all_faces$v1, nv) &&
    rows_in_range(all_faces$v2, nv)
  bad(rows_ok, "triangle rows out of range")
  seg_ok <- rows_in_range(s$v0, nv) && rows_in_range(s$v1, nv)
  bad(seg_ok, "segment rows out of range")
  hull_ok <- rows_in_range(hull$v0, nv) && rows_in_range(hull$v1, nv)
  bad(hull_ok, "hull constraint rows out of range")
  tiled <- FALSE
  if (rows_ok && nt) {
    tiling <- check_tiling(v, all_faces)
    for (m in tiling) bad(FALSE, m)
    tiled <- !length(tiling)
  } else if (rows_ok && nv >= 3) {
    bad(length(confirmed_hull(v$x, v$y)) < 3, "no triangles, though the vertices span the plane")
  }

  if (seg_ok && nrow(s)) {
    bad(all(v$id[s$v0] < v$id[s$v1]), "segment ends not in id order")
    bad(!anyDuplicated(pair_key(s$v0, s$v1, nv)), "a constrained edge listed twice")
    bad(all(s$count >= 1), "segment row with count below 1")
  }
  if (!is.null(n) && seg_ok && hull_ok) {
    edges <- unique(c(undirected_key(s$v0, s$v1, nv), undirected_key(hull$v0, hull$v1, nv)))
    bad(length(edges) == n$edges,
        sprintf("%d constrained edges listed, %d counted", length(edges), n$edges))
  }
  nb <- NULL
  if (tiled) {
    nb <- face_neighbours(all_faces, nv)
    con <- c(undirected_key(s$v0, s$v1, nv), undirected_key(hull$v0, hull$v1, nv))
    bad(all(con %in% nb$key), "constrained edge that is no triangle edge")
    constrained <- nb$key %in% con
    check_delaunay(v, all_faces, nb, constrained, bad)
  }
  if (!is.null(segs) && seg_ok) check_segments(v, s, segs, n, bad)
  if (tiled && !is.null(tb$engine) && isTRUE(tb$engine$criteria_set)) {
    check_domain(tb, v, all_faces, nb, constrained, bad)
  }
  structure(col$found(), tables = tb)
}

# The faces tile the convex hull of the vertices exactly once: each is
# counterclockwise, each undirected edge lies in two faces (in opposite
# directions) or in one on the boundary, the boundary is one convex cycle,
# every vertex is a corner, and the boundary encloses the hull's area exactly.
# Then every point of the hull lies in one face. Returns the messages; the
# checks that walk the faces' adjacency need none.
check_tiling <- function(v, tr) {
  nv <- nrow(v)
  col <- collector()
  bad <- col$bad
  bad(all(tr$v0 != tr$v1 & tr$v1 != tr$v2 & tr$v2 != tr$v0), "triangle with a repeated vertex")
  o <- exact_orientation(v$x[tr$v0], v$y[tr$v0], v$x[tr$v1], v$y[tr$v1], v$x[tr$v2], v$y[tr$v2])
  bad(!anyNA(o), "orientation undecided (gmp missing)")
  bad(all(o > 0, na.rm = TRUE),
      sprintf("%d triangles clockwise or flat", sum(o <= 0, na.rm = TRUE)))
  from <- c(tr$v0, tr$v1, tr$v2)
  to <- c(tr$v1, tr$v2, tr$v0)
  bad(!anyDuplicated(pair_key(from, to, nv)), "a directed edge shared by two triangles")
  key <- undirected_key(from, to, nv)
  uses <- tabulate(match(key, unique(key)))
  bad(all(uses <= 2), "an edge in more than two triangles")
  once <- !key %in% key[duplicated(key)]
  bad(all(tabulate(c(tr$v0, tr$v1, tr$v2), nv) > 0), "a vertex that is no triangle corner")
  a <- from[once]
  b <- to[once]
  nxt <- match(b, a)
  cycle <- length(a) >= 3 && !anyDuplicated(a) && !anyNA(nxt)
  if (cycle) {
    k <- 1L
    steps <- 1L
    while ((k <- nxt[k]) != 1L && steps <= length(a)) steps <- steps + 1L
    cycle <- steps == length(a)
  }
  bad(cycle, "the boundary edges are not one cycle")
  if (cycle) {
    c2 <- b[nxt]
    turn <- exact_orientation(v$x[a], v$y[a], v$x[b], v$y[b], v$x[c2], v$y[c2])
    bad(all(turn >= 0, na.rm = TRUE), "the boundary turns right: it is not the convex hull")
    # Walk the cycle in order for the enclosed area.
    ring <- integer(length(a))
    k <- 1L
    for (i in seq_along(ring)) {
      ring[i] <- a[k]
      k <- nxt[k]
    }
    h <- confirmed_hull(v$x, v$y)
    inside <- exact_shoelace(v$x[ring], v$y[ring])
    whole <- exact_shoelace(v$x[h], v$y[h])
    if (!is.null(inside) && !is.null(whole)) {
      bad(inside == whole, sprintf("the triangles cover %.17g, the hull %.17g",
                                   as.numeric(inside) / 2, as.numeric(whole) / 2))
    }
  }
  col$found()
}

# Constrained Delaunay: no vertex lies strictly inside the circumcircle of a
# face across an edge that carries no constraint.
check_delaunay <- function(v, tr, nb, constrained, bad) {
  nt <- nrow(tr)
  corner <- cbind(tr$v0, tr$v1, tr$v2)
  slot <- which(!is.na(nb$across) & !constrained)
  # Each interior edge once: from the face with the smaller row.
  f <- (slot - 1L) %% nt + 1L
  g <- nb$across[slot]
  slot <- slot[f < g]
  f <- (slot - 1L) %% nt + 1L
  g <- nb$across[slot]
  # The corner of g that is not on the shared edge.
  ea <- nb$a[slot]
  eb <- nb$b[slot]
  gc <- corner[cbind(g, 1)]
  gc <- ifelse(gc == ea | gc == eb, corner[cbind(g, 2)], gc)
  gc <- ifelse(gc == ea | gc == eb, corner[cbind(g, 3)], gc)
  x <- v$x; y <- v$y
  inc <- exact_incircle(x[tr$v0[f]], y[tr$v0[f]], x[tr$v1[f]], y[tr$v1[f]], x[tr$v2[f]],
                        y[tr$v2[f]], x[gc], y[gc])
  bad(!anyNA(inc), "in-circle test undecided (gmp missing)")
  bad(all(inc <= 0, na.rm = TRUE),
      sprintf("%d unconstrained edges not Delaunay", sum(inc > 0, na.rm = TRUE)))
}

# Every live input segment runs between two vertices along constrained edges,
# and every constrained edge lies on as many live input segments as it counts.
check_segments <- function(v, s, segs, n, bad) {
  if (!is.null(n)) bad(nrow(segs) == n$segments, "input segment rows differ from the counts")
  if (!nrow(segs)) {
    bad(!nrow(s), "constrained edges without a live input segment")
    return(invisible())
  }
  key <- coord_key(v$x, v$y)
  bad(all(coord_key(segs[, 1], segs[, 2]) %in% key) &&
        all(coord_key(segs[, 3], segs[, 4]) %in% key), "input segment end is no vertex")
  if (!nrow(s)) {
    bad(all(coord_key(segs[, 1], segs[, 2]) == coord_key(segs[, 3], segs[, 4])),
        "input segments without constrained edges")
    return(invisible())
  }
  ex0 <- v$x[s$v0]; ey0 <- v$y[s$v0]; ex1 <- v$x[s$v1]; ey1 <- v$y[s$v1]
  on <- integer(nrow(s))
  chained <- logical(nrow(segs))
  for (i in seq_len(nrow(segs))) {
    p <- segs[i, 1:2]
    q <- segs[i, 3:4]
    if (all(p == q)) {
      chained[i] <- TRUE
      next
    }
    near <- near_segment(p, q)
    on <- on + (near(ex0, ey0) & near(ex1, ey1))
    chained[i] <- segment_is_chained(p, q, ex0, ey0, ex1, ey1, key[s$v0], key[s$v1])
  }
  bad(all(chained), sprintf("%d input segments not covered by constrained edges", sum(!chained)))
  bad(all(on >= 1), sprintf("%d constrained edges on no live input segment", sum(on < 1)))
  bad(all(s$count <= on), "a constrained edge counts more input segments than run along it")
}

# The readers show the domain that the engine refines, and the engine's own
# marks (while it lives) are that domain; after a run that says it completed,
# the faces of that domain that fail the criteria are those it counted.
check_domain <- function(tb, v, tr, nb, constrained, bad) {
  e <- tb$engine
  nv <- nrow(v)
  any_segment <- if (is.null(tb$counts)) nrow(tb$segments) > 0 else tb$counts$segments > 0
  dom <- engine_domain(v, tr, nb, constrained, e$domain_mode, any_segment, e$seeds_x,
                       e$seeds_y)
  if (is.null(dom)) return(invisible())
  key <- face_key(tr, nv)
  ef <- e$faces
  if (!is.null(ef) && nrow(ef) && !anyNA(ef$in_domain)) {
    marked <- face_key(ef, nv)[ef$in_domain]
    bad(setequal(marked, key[dom]),
        sprintf("the engine marks %d faces in its domain, %d lie in it, %d of them marked",
                length(marked), sum(dom), sum(key[dom] %in% marked)))
  }
  if (!is.null(tb$shown)) {
    shown <- face_key(tb$shown, nv)
    bad(setequal(shown, key[dom]),
        sprintf("the readers show %d triangles, the engine's domain has %d, %d of them shown",
                length(shown), sum(dom), sum(key[dom] %in% shown)))
  }
  if (!is.null(ef$area_bound) && !is.null(tb$counts)) {
    # The faces of the domain as the rule defines it: the engine's marks are
    # checked above, and a face it failed to mark must not hide from the count.
    check_bounds(v, ef[face_key(ef, nv) %in% key[dom], ], e, tb$counts$unrefined, bad)
  }
}

# The faces of the domain that are too big or too flat, and those of them
# with an edge below the minimum edge length, are as many as the run counted.
check_bounds <- function(v, f, e, unrefined, bad) {
  x0 <- v$x[f$v0]; y0 <- v$y[f$v0]
  x1 <- v$x[f$v1]; y1 <- v$y[f$v1]
  x2 <- v$x[f$v2]; y2 <- v$y[f$v2]
  a2 <- ((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)) * 0.5
  area <- abs(a2)
  la <- (x1 - x2)^2 + (y1 - y2)^2
  lb <- (x2 - x0)^2 + (y2 - y0)^2
  lc <- (x0 - x1)^2 + (y0 - y1)^2
  largest <- pmax(la, lb, lc)
  second <- la + lb + lc - largest - pmin(la, lb, lc)
  sine_sq <- 4 * a2^2 / (largest * second)
  # A bound from an R function is not known here (NA): such a face may fail.
  unknown <- is.na(f$area_bound)
  too_big <- !unknown & is.finite(f$area_bound) & area > f$area_bound
  too_flat <- e$aspect_bound > sine_sq
  failing <- too_big | too_flat
  short <- failing & e$min_edge_sq > pmin(la, lb, lc)
  # The products of the squared lengths round: a face within a few ulps of
  # a bound may be judged either way.
  near <- abs(sine_sq - e$aspect_bound) <= 1e-12 * e$aspect_bound |
    !unknown & abs(area - f$area_bound) <= 1e-12 * area | unknown
  lo <- sum(failing & !near)
  hi <- sum(failing | near)
  bad(unrefined[["bad"]] >= lo && unrefined[["bad"]] <= hi,
      sprintf("a completed run counted %d bad faces, %d fail the criteria", unrefined[["bad"]],
              sum(failing)))
  bad(unrefined[["shortEdges"]] >= sum(short & !near) &&
        unrefined[["shortEdges"]] <= sum(short | near & e$min_edge_sq > pmin(la, lb, lc)),
      sprintf("a completed run counted %d faces with a short edge, %d fail with one",
              unrefined[["shortEdges"]], sum(short)))
}
