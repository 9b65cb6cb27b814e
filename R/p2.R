# Quadratic (6-node) triangles: a node at the midpoint of every edge.

# The tables with a midpoint node per edge of the triangles: the nodes follow
# the vertices in the vertices table (their `origin` and `id` NA, coordinates
# and attribute values the means of the edge's two ends, that is the linear
# interpolation at the midpoint), and the triangles gain `m01`, `m12`, `m20`,
# the rows of the midpoints of their edges v0-v1, v1-v2, v2-v0.
p2_tables <- function(tb, attrs) {
  v <- tb$vertices
  tr <- tb$triangles
  nv <- nrow(v)
  a <- c(tr$v0, tr$v1, tr$v2)
  b <- c(tr$v1, tr$v2, tr$v0)
  lo <- pmin(a, b)
  hi <- pmax(a, b)
  key <- as.double(lo) * nv + hi
  first <- !duplicated(key)
  edge <- match(key, key[first])
  ends <- cbind(lo[first], hi[first])
  mid <- function(col) (col[ends[, 1]] + col[ends[, 2]]) / 2
  nodes <- v[rep(NA_integer_, nrow(ends)), , drop = FALSE]
  nodes$x <- mid(v$x)
  nodes$y <- mid(v$y)
  for (att in attrs) nodes[[att]] <- mid(v[[att]])
  tb$vertices <- rbind(v, nodes)
  rownames(tb$vertices) <- NULL
  nt <- nrow(tr)
  tr$m01 <- nv + edge[seq_len(nt)]
  tr$m12 <- nv + edge[nt + seq_len(nt)]
  tr$m20 <- nv + edge[2L * nt + seq_len(nt)]
  tb$triangles <- tr
  tb
}
