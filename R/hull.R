# Boundaries around point data: a non-convex hull, and the outer ring of an
# extension at a distance around the data.

#' Non-convex hull of points
#'
#' A ring around the points that follows their outline into concavities: the
#' Delaunay triangulation of the points is eaten from its boundary, a triangle
#' at a time, wherever a boundary edge is longer than `length` and taking the
#' triangle keeps the region one piece with every point inside or on its
#' boundary (the "chi-shape" of the points). `length = Inf` gives the convex
#' hull. The ring can be given to [vora_triangulate()] as the domain of the
#' points, or with its `offset` as the inner boundary of the extension.
#'
#' @param x,y The points: two vectors, or `x` a two-column matrix or a data
#'   frame (columns `x` and `y`, or the first two), with `y` missing.
#' @param length Boundary edges longer than this are cut into; by default a
#'   tenth of the larger side of the points' bounding box.
#' @return A two-column matrix (`x`, `y`) of the ring's points,
#'   counterclockwise, without the closing point.
#' @examples
#' set.seed(1)
#' a <- runif(400, 0, 2 * pi)
#' r <- sqrt(runif(400, 1, 4))
#' h <- vora_hull(r * cos(a), r * sin(a), length = 0.6)
#' plot(r * cos(a), r * sin(a), asp = 1)
#' polygon(h, border = "red")
#' @export
vora_hull <- function(x, y = NULL, length = NULL) {
  p <- point_coords(x, y)
  ok <- is.finite(p$x) & is.finite(p$y)
  px <- p$x[ok]
  py <- p$y[ok]
  if (is.null(length)) length <- max(diff(range(px)), diff(range(py))) / 10
  if (!is.numeric(length) || base::length(length) != 1 || is.na(length) || length <= 0) {
    arg_error("length", "must be a positive number (Inf for the convex hull)")
  }
  m <- vora_mesh()
  vora_add_points(m, px, py)
  tb <- raw_tables(m)
  v <- tb$vertices
  tri <- as.matrix(tb$triangles[1:3])
  if (!nrow(tri)) arg_error("x", "must hold at least three points that are not on one line")
  nv <- nrow(v)
  nb <- triangle_neighbours(tri, nv)
  alive <- rep(TRUE, nrow(tri))
  on_boundary <- rep(FALSE, nv)
  open <- is.na(nb)
  on_boundary[unique(c(tri[cbind(row(open)[open], col(open)[open] %% 3L + 1L)]))] <- TRUE
  len2 <- function(a, b) (v$x[a] - v$x[b])^2 + (v$y[a] - v$y[b])^2
  repeat {
    # Boundary edges: across them no live triangle.
    across <- !is.na(nb) & alive[ifelse(is.na(nb), 1L, nb)]
    free <- alive & !across
    t <- row(free)[free]
    e <- col(free)[free]
    a <- tri[cbind(t, e %% 3L + 1L)]
    b <- tri[cbind(t, (e + 1L) %% 3L + 1L)]
    opp <- tri[cbind(t, e)]
    long <- len2(a, b) > length^2
    # A triangle with one boundary edge whose opposite corner is inside:
    # taking it keeps the region one piece and every point on or in it.
    n_free <- tabulate(t, nrow(tri))
    cand <- long & n_free[t] == 1L & !on_boundary[opp]
    if (!any(cand)) break
    # Longest edges first; one triangle per opposite corner in a round.
    o <- order(-len2(a, b)[cand])
    pick <- which(cand)[o]
    pick <- pick[!duplicated(opp[pick])]
    alive[t[pick]] <- FALSE
    on_boundary[opp[pick]] <- TRUE
  }
  ring_of(tri[alive, , drop = FALSE], v)
}

# The boundary of a set of triangles that makes one disk, as a ring of points.
ring_of <- function(tri, v) {
  nb <- triangle_neighbours(tri, nrow(v))
  open <- is.na(nb)
  t <- row(open)[open]
  e <- col(open)[open]
  a <- tri[cbind(t, e %% 3L + 1L)]
  b <- tri[cbind(t, (e + 1L) %% 3L + 1L)]
  nxt <- integer(nrow(v))
  nxt[a] <- b
  ring <- integer(length(a))
  ring[1] <- a[1]
  for (k in seq_along(a)[-1]) ring[k] <- nxt[ring[k - 1]]
  cbind(x = v$x[ring], y = v$y[ring])
}

# The outer ring of an extension at distance `d` around the points: their
# convex hull grown by d, with arcs at the corners drawn outside the true
# circle (every edge touches or clears it), so that the ring holds every
# point's disk of radius d. `step` is about the length of an arc's pieces.
extension_ring <- function(px, py, d, step) {
  h <- rev(grDevices::chull(px, py))  # counterclockwise
  hx <- px[h]
  hy <- py[h]
  n <- base::length(h)
  # The outward normal angle of each hull edge k (from corner k to k + 1).
  nxt <- c(seq_len(n)[-1], 1L)
  ang <- atan2(-(hx[nxt] - hx), hy[nxt] - hy)
  out <- list()
  for (k in seq_len(n)) {
    from <- ang[if (k == 1) n else k - 1]
    to <- ang[k]
    turn <- (to - from) %% (2 * pi)
    pieces <- max(1L, ceiling(turn * d / step), ceiling(turn / (pi / 8)))
    delta <- turn / pieces
    r <- d / cos(delta / 2)
    # Corners of the circumscribed polygon of the arc, between the two edge
    # normals (themselves at distance d, on the tangent lines).
    mids <- from + delta * (seq_len(pieces) - 0.5)
    out[[k]] <- cbind(c(hx[k] + d * cos(from), hx[k] + r * cos(mids), hx[k] + d * cos(to)),
                      c(hy[k] + d * sin(from), hy[k] + r * sin(mids), hy[k] + d * sin(to)))
  }
  ring <- do.call(rbind, out)
  keep <- c(TRUE, rowSums(abs(diff(ring))) > 0)
  ring <- ring[keep, , drop = FALSE]
  if (all(ring[1, ] == ring[nrow(ring), ])) ring <- ring[-nrow(ring), , drop = FALSE]
  colnames(ring) <- c("x", "y")
  ring
}
