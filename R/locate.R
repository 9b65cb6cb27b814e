# Point location on the triangles of a mesh's domain, and the helpers that the
# functions reading a mesh's geometry share.

# The tables of a mesh over `domain`; NULL reads the domain vora_tables() reads
# by default, so the functions built on the tables follow its default.
domain_tables <- function(mesh, domain) {
  check_mesh(mesh)
  if (is.null(domain)) vora_tables(mesh) else vora_tables(mesh, domain)
}

# Query points as x and y from two vectors, a two-column matrix, a data frame
# or sf / sfc / terra points in the mesh's CRS.
query_coords <- function(mesh, x, y) {
  if (is.null(y) && inherits(x, c("sf", "sfc", "sfg", "SpatVector"))) {
    return(spatial_points(mesh, x, "x"))
  }
  point_coords(x, y)
}

# Signed double area of (ax, ay), (bx, by) measured from p, in the one order of
# operations that every caller uses: swapping a and b negates it exactly, so
# two triangles that share an edge never both miss a point on it.
cross_from <- function(px, py, ax, ay, bx, by) {
  (ax - px) * (by - py) - (ay - py) * (bx - px)
}

# A cell index of every triangle, in a hierarchy of square grids whose cell
# sides are powers of two times a base size. A triangle sits at the one level
# whose cell side is at least its bounding box's larger side and less than
# twice that, so it touches at most 2 x 2 cells (3 x 3 with rounding), and a
# cell holds few triangles whatever the mesh's grading.
build_locator <- function(vx, vy, tri) {
  x0 <- min(vx)
  y0 <- min(vy)
  ax <- vx[tri[, 1]]; bx <- vx[tri[, 2]]; cx <- vx[tri[, 3]]
  ay <- vy[tri[, 1]]; by <- vy[tri[, 2]]; cy <- vy[tri[, 3]]
  xmin <- pmin(ax, bx, cx); xmax <- pmax(ax, bx, cx)
  ymin <- pmin(ay, by, cy); ymax <- pmax(ay, by, cy)
  ext <- pmax(xmax - xmin, ymax - ymin)
  base <- stats::median(ext)
  if (!(base > 0)) base <- max(ext, 1)
  lev <- ceiling(log2(ext / base))
  # The cell keys of all levels share one double range, exact below 2^53.
  span <- max(max(vx) - x0, max(vy) - y0)
  lev <- pmax(lev, floor(log2(span / base)) - 24L)
  lev[!is.finite(lev)] <- max(lev[is.finite(lev)], 0)
  lev <- as.integer(lev)
  levels <- sort(unique(lev))
  side <- base * 2^levels
  ncell <- floor(span / side) + 2
  offset <- c(0, cumsum(ncell^2))[seq_along(levels)]
  k <- match(lev, levels)
  s <- side[k]
  ix0 <- floor((xmin - x0) / s); ix1 <- floor((xmax - x0) / s)
  iy0 <- floor((ymin - y0) / s); iy1 <- floor((ymax - y0) / s)
  keys <- list()
  tris <- list()
  for (dx in 0:2) for (dy in 0:2) {
    sel <- which(ix0 + dx <= ix1 & iy0 + dy <= iy1)
    if (!length(sel)) next
    keys[[length(keys) + 1]] <- offset[k[sel]] + (ix0[sel] + dx) * ncell[k[sel]] + iy0[sel] + dy
    tris[[length(tris) + 1]] <- sel
  }
  keys <- unlist(keys)
  tris <- unlist(tris)
  o <- order(keys, tris, method = "radix")
  keys <- keys[o]
  tris <- tris[o]
  first <- which(c(TRUE, keys[-1] != keys[-length(keys)]))
  # Levels are searched from the most populated down, so that most points are
  # found at the first or second level looked at.
  busy <- order(-tabulate(k, length(levels)), levels)
  list(x0 = x0, y0 = y0, side = side[busy], ncell = ncell[busy], offset = offset[busy],
       cell_key = keys[first], cell_start = first,
       cell_count = diff(c(first, length(keys) + 1L)), cell_tris = tris)
}

# Locates each query point: the row of a triangle of `tri` that contains it
# (NA when none does), with the three signed double areas of the point against
# the triangle's edges (edge i opposite vertex i, positive inside). Points walk
# from a triangle near them across the edges they lie beyond; those whose walk
# leaves the triangles or runs long are looked up in the grid hierarchy.
locate_points <- function(vx, vy, tri, qx, qy) {
  nq <- length(qx)
  out <- list(tri = rep(NA_integer_, nq), d0 = rep(NA_real_, nq),
              d1 = rep(NA_real_, nq), d2 = rep(NA_real_, nq))
  if (!nrow(tri) || !nq) return(out)
  ok <- which(is.finite(qx) & is.finite(qy))
  nb <- triangle_neighbours(tri, length(vx))
  walk <- walk_points(vx, vy, tri, nb, qx, qy, ok)
  out$tri[walk$q] <- walk$t
  # In a convex domain a point beyond a boundary edge is outside.
  left <- if (is_convex_disk(vx, vy, tri, nb)) walk$long else c(walk$blocked, walk$long)
  if (length(left)) out <- grid_points(vx, vy, tri, qx, qy, left, out)
  q <- which(!is.na(out$tri))
  d <- edge_areas(vx, vy, tri, out$tri[q], qx[q], qy[q])
  out$d0[q] <- d[[1]]
  out$d1[q] <- d[[2]]
  out$d2[q] <- d[[3]]
  out
}

# Signed double areas of points q against the edges of triangles t.
edge_areas <- function(vx, vy, tri, t, px, py) {
  a <- tri[t, 1]; b <- tri[t, 2]; c <- tri[t, 3]
  list(cross_from(px, py, vx[b], vy[b], vx[c], vy[c]),
       cross_from(px, py, vx[c], vy[c], vx[a], vy[a]),
       cross_from(px, py, vx[a], vy[a], vx[b], vy[b]))
}

# The walk: each point starts at the triangle whose centroid falls last into
# its cell of a grid with about four triangles per cell; a cell that holds no
# centroid takes the start of a cell near it.
walk_points <- function(vx, vy, tri, nb, qx, qy, ok, max_steps = 1024L) {
  nt <- nrow(tri)
  x0 <- min(vx); y0 <- min(vy)
  span <- max(max(vx) - x0, max(vy) - y0)
  ncell <- max(1, ceiling(sqrt(nt / 4)))
  side <- span / ncell
  if (!(side > 0)) return(list(q = integer(), t = integer(), blocked = integer(), long = ok))
  cell_of <- function(x, y) {
    ix <- pmin(pmax(floor((x - x0) / side), 0), ncell - 1)
    iy <- pmin(pmax(floor((y - y0) / side), 0), ncell - 1)
    ix * ncell + iy + 1
  }
  gx <- (vx[tri[, 1]] + vx[tri[, 2]] + vx[tri[, 3]]) / 3
  gy <- (vy[tri[, 1]] + vy[tri[, 2]] + vy[tri[, 3]]) / 3
  start <- rep(NA_integer_, ncell^2)
  start[cell_of(gx, gy)] <- seq_len(nt)
  start <- fill_cells(matrix(start, ncell, ncell, byrow = TRUE))
  # Points of one cell walk together, which keeps the look-ups local in memory.
  cell <- cell_of(qx[ok], qy[ok])
  ok <- ok[order(cell, method = "radix")]
  t <- start[cell_of(qx[ok], qy[ok])]
  blocked <- list(ok[is.na(t)])
  q <- ok[!is.na(t)]
  t <- t[!is.na(t)]
  found_q <- list()
  found_t <- list()
  for (step in seq_len(max_steps)) {
    if (!length(q)) break
    d <- edge_areas(vx, vy, tri, t, qx[q], qy[q])
    inside <- d[[1]] >= 0 & d[[2]] >= 0 & d[[3]] >= 0
    found_q[[step]] <- q[inside]
    found_t[[step]] <- t[inside]
    # Cross the edge the point lies farthest beyond.
    e <- rep(3L, length(q))
    e[d[[2]] <= d[[3]]] <- 2L
    e[d[[1]] <= pmin(d[[2]], d[[3]])] <- 1L
    nxt <- nb[cbind(t, e)]
    stop_here <- !inside & is.na(nxt)
    blocked[[step + 1]] <- q[stop_here]
    go <- !inside & !stop_here
    q <- q[go]
    t <- nxt[go]
  }
  list(q = unlist(found_q), t = unlist(found_t), blocked = unlist(blocked), long = q)
}

# Fills the empty cells of a grid of starts (NA) from their neighbours, ring
# by ring, then from the last filled cell before them, so that every cell
# has a start close to it.
fill_cells <- function(g, rings = 8L) {
  n <- nrow(g)
  for (r in seq_len(rings)) {
    if (!anyNA(g)) break
    h <- g
    if (n > 1) {
      shift <- list(rbind(g[-1, , drop = FALSE], NA), rbind(NA, g[-n, , drop = FALSE]),
                    cbind(g[, -1, drop = FALSE], NA), cbind(NA, g[, -n, drop = FALSE]))
      for (s in shift) h[is.na(h)] <- s[is.na(h)]
    }
    g <- h
  }
  v <- as.vector(t(g))
  filled <- cummax(ifelse(is.na(v), 0L, seq_along(v)))
  filled[filled == 0L] <- NA_integer_
  v[filled]
}

# Whether the triangles make one convex region without holes: one component
# and no hole (Euler characteristic 1, every boundary loop counterclockwise),
# and a left turn or none at every boundary vertex.
is_convex_disk <- function(vx, vy, tri, nb) {
  open <- which(is.na(nb))
  if (!length(open)) return(FALSE)
  nt <- nrow(tri)
  t <- (open - 1L) %% nt + 1L
  e <- (open - 1L) %/% nt + 1L
  from <- tri[cbind(t, e %% 3L + 1L)]
  to <- tri[cbind(t, (e + 1L) %% 3L + 1L)]
  nv_used <- sum(tabulate(tri, length(vx)) > 0)
  n_edges <- (3 * nt + length(open)) / 2
  if (nv_used - n_edges + nt != 1 || anyDuplicated(from)) return(FALSE)
  nxt <- to[match(to, from)]
  if (anyNA(nxt)) return(FALSE)
  all(cross_from(vx[from], vy[from], vx[to], vy[to], vx[nxt], vy[nxt]) >= 0)
}

# The exhaustive look-up: every candidate triangle of the point's cell at each
# level of the grid hierarchy; sets the triangles of the points it finds.
grid_points <- function(vx, vy, tri, qx, qy, ok, out) {
  loc <- build_locator(vx, vy, tri)
  for (l in seq_along(loc$side)) {
    if (!length(ok)) break
    s <- loc$side[l]
    ix <- floor((qx[ok] - loc$x0) / s)
    iy <- floor((qy[ok] - loc$y0) / s)
    inside <- ix >= 0 & iy >= 0 & ix < loc$ncell[l] & iy < loc$ncell[l]
    key <- loc$offset[l] + ix * loc$ncell[l] + iy
    pos <- findInterval(key, loc$cell_key)
    hit <- inside & pos > 0
    hit[hit] <- loc$cell_key[pos[hit]] == key[hit]
    q <- ok[hit]
    cell <- pos[hit]
    if (!length(q)) next
    # One pair per query point and candidate triangle of its cell.
    cnt <- loc$cell_count[cell]
    pq <- rep(q, cnt)
    within <- seq_along(pq) - rep(cumsum(cnt) - cnt, cnt)
    pt <- loc$cell_tris[rep(loc$cell_start[cell], cnt) + within - 1L]
    d <- edge_areas(vx, vy, tri, pt, qx[pq], qy[pq])
    hit <- d[[1]] >= 0 & d[[2]] >= 0 & d[[3]] >= 0
    # Of the triangles sharing an edge or vertex with the point, the first in
    # the cell's list, which is ordered by triangle row.
    hit <- which(hit)
    hit <- hit[!duplicated(pq[hit])]
    out$tri[pq[hit]] <- pt[hit]
    ok <- setdiff(ok, pq[hit])
  }
  out
}

# Barycentric weights of the located points as three columns of vertex rows
# and three of weights; rows of points outside hold NA vertices. A point on an
# edge is weighted along the edge from its lower to its higher vertex row, the
# same from both triangles, so it gets the one value the two triangles share.
barycentric <- function(vx, vy, tri, qx, qy) {
  loc <- locate_points(vx, vy, tri, qx, qy)
  t <- loc$tri
  v <- cbind(tri[t, 1], tri[t, 2], tri[t, 3])
  d <- cbind(loc$d0, loc$d1, loc$d2)
  w <- d / rowSums(d)
  zero <- d == 0
  edge <- which(rowSums(zero) == 1)
  if (length(edge)) {
    opp <- max.col(zero[edge, , drop = FALSE], ties.method = "first")
    i1 <- opp %% 3 + 1
    i2 <- i1 %% 3 + 1
    r1 <- v[cbind(edge, i1)]
    r2 <- v[cbind(edge, i2)]
    lo <- pmin(r1, r2)
    hi <- pmax(r1, r2)
    ex <- vx[hi] - vx[lo]
    ey <- vy[hi] - vy[lo]
    along_x <- abs(ex) >= abs(ey)
    f <- ifelse(along_x, (qx[edge] - vx[lo]) / ex, (qy[edge] - vy[lo]) / ey)
    w[edge, ] <- 0
    w[cbind(edge, ifelse(r1 == lo, i1, i2))] <- 1 - f
    w[cbind(edge, ifelse(r1 == lo, i2, i1))] <- f
  }
  list(tri = t, v = v, w = w)
}
