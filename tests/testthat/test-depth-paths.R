# The depths of every triangle are the shortest paths from the outside over
# the triangles' adjacency, where crossing an edge costs what its segments row
# says (counted: the row's count; distinct: 1), computed here in R.
path_depths <- function(tb) {
  tr <- tb$triangles
  nv <- nrow(tb$vertices)
  key <- function(a, b) pmin(a, b) * (nv + 1) + pmax(a, b)
  a <- c(tr$v0, tr$v1, tr$v2)
  b <- c(tr$v1, tr$v2, tr$v0)
  k <- key(a, b)
  face <- rep(seq_len(nrow(tr)), 3)
  count <- tb$segments$count[match(k, key(tb$segments$v0, tb$segments$v1))]
  count[is.na(count)] <- 0L
  o <- order(k)
  k <- k[o]
  face <- face[o]
  count <- count[o]
  twin <- which(k[-1] == k[-length(k)])
  inner <- sort(c(twin, twin + 1))
  hull <- setdiff(seq_along(k), inner)
  lapply(list(depth = count, depth_distinct = as.integer(count > 0)), function(cost) {
    d <- rep(Inf, nrow(tr))
    start <- tapply(cost[hull], face[hull], min)
    d[as.integer(names(start))] <- start
    from <- c(face[twin], face[twin + 1])
    to <- c(face[twin + 1], face[twin])
    step <- c(cost[twin], cost[twin])
    repeat {
      best <- tapply(d[from] + step, to, min)
      at <- as.integer(names(best))
      better <- best < d[at]
      if (!any(better)) break
      d[at[better]] <- best[better]
    }
    as.integer(d)
  })
}

test_that("depths are the shortest paths over the triangles after edits and refinements", {
  set.seed(11)
  m <- vora_mesh()
  square <- function(x0, y0, s) vora_add_polygon(m, x0 + c(0, s, s, 0), y0 + c(0, 0, s, s))
  square(0, 0, 10)
  left <- square(2, 2, 3)
  square(5, 2, 3) # shares an edge with `left`: that edge counts twice
  inner <- square(2.5, 2.5, 1)$vertices
  vora_add_segments(m, inner, c(inner[-1], inner[1])) # a doubled ring
  ids <- vora_add_points(m, runif(40, 0, 10), runif(40, 0, 10))
  vora_add_segments(m, ids[1:10], ids[11:20])
  vora_refine(m, min_angle = 25, max_area = 0.2, progress = FALSE)
  vora_remove_points(m, ids[21:30])
  vora_remove_segments(m, left$segments[1])
  vora_add_points(m, runif(30, 0, 10), runif(30, 0, 10))
  vora_refine(m, min_angle = 25, max_area = 0.1, progress = FALSE)
  expect_valid_mesh(m)
  tb <- vora_tables(m, "all")
  want <- path_depths(tb)
  expect_identical(tb$triangles$depth, want$depth)
  expect_identical(tb$triangles$depth_distinct, want$depth_distinct)
  expect_true(any(want$depth != want$depth_distinct))
  expect_true(max(want$depth) >= 3)
})
