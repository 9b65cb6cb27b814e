# Merging input points that lie closer together than a distance.

#' Merge points closer than a distance
#'
#' Cleans point input before meshing: points closer together than `cutoff`
#' become one. Points are taken in input order; a point is kept when no point
#' kept before it lies closer than `cutoff`, and is otherwise merged into the
#' nearest such kept point (the earlier of two at the same distance). A kept
#' point keeps its own coordinates, as the first point of its group, so kept
#' points lie at least `cutoff` apart and every merged point lies closer than
#' `cutoff` to the point it was merged into. Points with a missing or
#' infinite coordinate are kept as they are. The work is linear in the number
#' of points (a grid of cells as wide as `cutoff`).
#'
#' Tiny input features (points a few units in the last place apart) make
#' refinement insert very many points; merging them first, or giving
#' [vora_refine()] a `min_edge`, avoids that. [vora_triangulate()] merges its
#' `points` with this function when given a `cutoff`.
#'
#' @param x,y The points: two vectors, or `x` a two-column matrix or a data
#'   frame (columns `x` and `y`, or the first two), with `y` missing.
#' @param cutoff The distance: points closer than it are merged; 0 merges
#'   nothing.
#' @param values Optional values per point: a vector, a matrix or a data
#'   frame with one row per point.
#' @param summarise How a kept point's values are made from its group:
#'   "mean" averages them over the group (`NA` values left out, `NA` when all
#'   are missing), "first" keeps the kept point's own.
#' @return A list:
#'   * `points`: a data frame of the kept points, `x`, `y` and the values'
#'     columns, in input order;
#'   * `map`: for each input row, the row of `points` it went to;
#'   * `kept`: for each row of `points`, its input row.
#' @examples
#' p <- vora_merge_points(c(0, 1e-9, 1, 2), c(0, 0, 0, 1e-12), cutoff = 1e-6,
#'                        values = c(1, 3, 5, 7))
#' p$points
#' p$map
#' @export
vora_merge_points <- function(x, y = NULL, cutoff, values = NULL,
                              summarise = c("mean", "first")) {
  summarise <- one_of(summarise)
  p <- point_coords(x, y)
  n <- length(p$x)
  if (length(p$y) != n) arg_error("y", "must have the length of `x`")
  if (!is.numeric(cutoff) || length(cutoff) != 1 || is.na(cutoff) || cutoff < 0) {
    arg_error("cutoff", "must be a single number, 0 or more")
  }
  vals <- merge_values(values, n)
  into <- .Call(`_vorabel_vora_merge_points_cpp`, p$x, p$y, as.double(cutoff))
  kept <- which(into == seq_len(n))
  map <- match(into, kept)
  pts <- data.frame(x = p$x[kept], y = p$y[kept])
  if (!is.null(vals)) {
    # Only the groups of more than one point are averaged.
    gone <- which(into != seq_len(n))
    groups <- unique(map[gone])
    members <- c(kept[groups], gone)
    g <- match(map[members], groups)
    merged <- lapply(vals, function(v) {
      out <- v[kept]
      if (summarise == "first" || !length(gone)) return(out)
      ok <- !is.na(v[members])
      s <- vapply(split(ifelse(ok, v[members], 0), g), sum, 0)
      k <- tabulate(g[ok], length(groups))
      out[groups] <- ifelse(k > 0, s / k, NA_real_)
      out
    })
    pts <- cbind(pts, as.data.frame(merged, optional = TRUE))
  }
  list(points = pts, map = map, kept = kept)
}

# Values per point as a named list of double columns, or NULL.
merge_values <- function(values, n) {
  if (is.null(values)) return(NULL)
  if (is.data.frame(values)) {
    vals <- as.list(values)
  } else if (is.matrix(values)) {
    cols <- colnames(values)
    if (is.null(cols)) cols <- paste0("V", seq_len(ncol(values)))
    vals <- stats::setNames(lapply(seq_len(ncol(values)), function(j) values[, j]), cols)
  } else if (is.numeric(values) || is.logical(values)) {
    vals <- list(value = values)
  } else {
    arg_error("values", "must be a vector, a matrix or a data frame")
  }
  if (!all(vapply(vals, function(v) is.numeric(v) || is.logical(v), logical(1)))) {
    arg_error("values", "must hold numbers")
  }
  if (!all(lengths(vals) == n)) arg_error("values", "must have one row per point (", n, ")")
  lapply(vals, as.double)
}
