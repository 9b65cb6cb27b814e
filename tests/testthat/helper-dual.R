# The dual cells as the R layer assembled them before they were made
# natively: the reference the native cells must equal.
# Circumcenters of triangles with corners a, b, c.
circumcenter <- function(ax, ay, bx, by, cx, cy) {
  ux <- bx - ax; uy <- by - ay
  wx <- cx - ax; wy <- cy - ay
  d <- 2 * (ux * wy - uy * wx)
  u2 <- ux^2 + uy^2
  w2 <- wx^2 + wy^2
  list(x = ax + (wy * u2 - uy * w2) / d, y = ay + (ux * w2 - wx * u2) / d)
}

# Where the perpendicular bisector of p1 p2 meets the line through s1 s2.
bisector_hit <- function(p1x, p1y, p2x, p2y, s1x, s1y, s2x, s2y) {
  dx <- p2x - p1x; dy <- p2y - p1y
  mx <- (p1x + p2x) / 2; my <- (p1y + p2y) / 2
  lambda <- ((mx - s1x) * dx + (my - s1y) * dy) / ((s2x - s1x) * dx + (s2y - s1y) * dy)
  list(x = s1x + lambda * (s2x - s1x), y = s1y + lambda * (s2y - s1y))
}

# The part of each triangle nearer to its corner a than to b and c, as the
# chain of points from edge ab to edge ca (up to four per corner; NA pads).
corner_chains <- function(ax, ay, bx, by, cx, cy, o) {
  n <- length(ax)
  px <- matrix(NA_real_, n, 4)
  py <- matrix(NA_real_, n, 4)
  mab <- list(x = (ax + bx) / 2, y = (ay + by) / 2)
  mca <- list(x = (cx + ax) / 2, y = (cy + ay) / 2)
  obtuse_a <- (bx - ax) * (cx - ax) + (by - ay) * (cy - ay) < 0
  obtuse_b <- (cx - bx) * (ax - bx) + (cy - by) * (ay - by) < 0
  obtuse_c <- (ax - cx) * (bx - cx) + (ay - cy) * (by - cy) < 0
  acute <- !(obtuse_a | obtuse_b | obtuse_c)
  set <- function(sel, col, p) {
    px[sel, col] <<- p$x[sel]
    py[sel, col] <<- p$y[sel]
  }
  # Circumcenter inside (or on) the triangle: m_ab, o, m_ca.
  set(acute, 1, mab); set(acute, 2, o); set(acute, 3, mca)
  # Obtuse at a: both bisectors leave through bc.
  set(obtuse_a, 1, mab)
  set(obtuse_a, 2, bisector_hit(ax, ay, bx, by, bx, by, cx, cy))
  set(obtuse_a, 3, bisector_hit(cx, cy, ax, ay, bx, by, cx, cy))
  set(obtuse_a, 4, mca)
  # Obtuse at b: the bisector of ab leaves through ca, and m_ca lies nearer b.
  set(obtuse_b, 1, mab)
  set(obtuse_b, 2, bisector_hit(ax, ay, bx, by, cx, cy, ax, ay))
  # Obtuse at c: likewise, the bisector of ca leaves through ab.
  set(obtuse_c, 1, bisector_hit(cx, cy, ax, ay, ax, ay, bx, by))
  set(obtuse_c, 2, mca)
  list(x = px, y = py)
}

r_dual <- function(mesh, domain = NULL, crs = NULL) {
  crs <- vorabel:::output_crs(mesh, crs)
  tb <- vorabel:::domain_tables(mesh, domain)
  v <- tb$vertices
  tri <- as.matrix(tb$triangles[1:3])
  nt <- nrow(tri)
  o <- circumcenter(v$x[tri[, 1]], v$y[tri[, 1]], v$x[tri[, 2]], v$y[tri[, 2]],
                    v$x[tri[, 3]], v$y[tri[, 3]])
  cells <- if (nt) dual_rings(v, tri, o, vorabel:::domain_neighbours(mesh, domain)) else list()
  multi <- any(lengths(cells) > 1)
  # The parts of a cell carried the numbers of their rings as names, which
  # the native cells leave out.
  geom <- if (multi) {
    lapply(cells, function(r) structure(lapply(unname(r), list), class = c("XY", "MULTIPOLYGON", "sfg")))
  } else {
    lapply(cells, function(r) structure(unname(r), class = c("XY", "POLYGON", "sfg")))
  }
  vert <- as.integer(names(cells))
  out <- data.frame(vertex = vert, id = v$id[vert])
  for (nm in vora_attribute_names(mesh)) out[[nm]] <- v[[nm]][vert]
  list(cells = sf::st_sf(out, geometry = sf::st_sfc(unname(geom), crs = crs)),
       circumcenters = data.frame(x = o$x, y = o$y))
}

# The rings of the cells, from the triangles and their neighbours `nb`, as a
# list per vertex row (named by the row) of closed two-column coordinate
# matrices, one per fan of corners.
dual_rings <- function(v, tri, o, nb) {
  nt <- nrow(tri)
  # One record per corner: corner k of triangle t is record (k - 1) * nt + t.
  k1 <- rep(1:3, each = nt)
  t <- rep(seq_len(nt), 3)
  a <- tri[cbind(t, k1)]
  b <- tri[cbind(t, k1 %% 3L + 1L)]
  c <- tri[cbind(t, (k1 + 1L) %% 3L + 1L)]
  ch <- corner_chains(v$x[a], v$y[a], v$x[b], v$y[b], v$x[c], v$y[c],
                      list(x = rep(o$x, 3), y = rep(o$y, 3)))
  # Around its vertex the corners follow each other counterclockwise in the
  # direction of their triangle's centroid; a fan of corners starts where no
  # triangle of the domain lies across edge ab.
  ang <- atan2((v$y[b] + v$y[c]) / 2 - v$y[a], (v$x[b] + v$x[c]) / 2 - v$x[a])
  first <- is.na(nb[cbind(t, (k1 + 1L) %% 3L + 1L)])
  ord <- order(a, ang)
  a <- a[ord]; first <- first[ord]
  n_of <- tabulate(a, nrow(v))
  pos <- seq_along(a) - (cumsum(n_of) - n_of)[a]
  start_pos <- rep(NA_integer_, nrow(v))
  fs <- which(first)
  start_pos[rev(a[fs])] <- rev(pos[fs])
  shift <- ifelse(is.na(start_pos[a]), 0L, start_pos[a] - 1L)
  rot <- (pos - 1L - shift) %% n_of[a]
  ord2 <- order(a, rot)
  ord <- ord[ord2]; a <- a[ord2]; first <- first[ord2]
  # A ring per fan, or one closed ring around an inner vertex.
  ring <- cumsum(first | c(TRUE, a[-1] != a[-length(a)]))
  cx <- ch$x[ord, , drop = FALSE]
  cy <- ch$y[ord, , drop = FALSE]
  # A fan's ring runs from its vertex through its chains back to the vertex.
  lead <- first
  px <- cbind(ifelse(lead, v$x[a], NA), cx)
  py <- cbind(ifelse(lead, v$y[a], NA), cy)
  pr <- rep(ring, ncol(px))
  keep <- !is.na(t(px))
  xs <- t(px)[keep]; ys <- t(py)[keep]; rs <- t(matrix(pr, ncol = ncol(px)))[keep]
  # A corner that two triangles share, such as the circumcenter of a right
  # triangle on its hypotenuse, comes out of different formulas a rounding
  # step apart; two such copies would fold the ring. Points of a ring closer
  # than four rounding steps of their coordinates are one point.
  step <- 4 * .Machine$double.eps
  near <- function(i, j) {
    tol <- step * pmax(abs(xs[i]), abs(ys[i]), abs(xs[j]), abs(ys[j]))
    abs(xs[i] - xs[j]) <= tol & abs(ys[i] - ys[j]) <= tol & rs[i] == rs[j]
  }
  n <- length(xs)
  dup <- c(FALSE, near(seq_len(n)[-1], seq_len(n)[-n]))
  xs <- xs[!dup]; ys <- ys[!dup]; rs <- rs[!dup]
  # The last point of a ring may copy its first.
  n <- length(xs)
  last <- c(rs[-1] != rs[-n], TRUE)
  first_of <- match(rs, rs)
  drop <- last & near(seq_len(n), first_of) & seq_len(n) != first_of
  xs <- xs[!drop]; ys <- ys[!drop]; rs <- rs[!drop]
  ring_vertex <- a[!duplicated(ring)]
  rings <- lapply(split(seq_along(xs), rs), function(i) {
    m <- cbind(xs[i], ys[i])
    if (any(m[1, ] != m[nrow(m), ])) m <- rbind(m, m[1, ])
    m
  })
  split(rings, ring_vertex)
}
