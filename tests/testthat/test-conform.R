# Exact predicates on doubles, in rationals.
exact_incircle <- function(ax, ay, bx, by, cx, cy, dx, dy) {
  q <- function(v) gmp::as.bigq(v)
  adx <- q(ax) - q(dx); ady <- q(ay) - q(dy)
  bdx <- q(bx) - q(dx); bdy <- q(by) - q(dy)
  cdx <- q(cx) - q(dx); cdy <- q(cy) - q(dy)
  det <- (adx^2 + ady^2) * (bdx * cdy - cdx * bdy) - (bdx^2 + bdy^2) * (adx * cdy - cdx * ady) +
    (cdx^2 + cdy^2) * (adx * bdy - bdx * ady)
  sign(as.double(det))
}

exact_dot <- function(ax, ay, bx, by, vx, vy) {
  q <- function(v) gmp::as.bigq(v)
  sign(as.double((q(ax) - q(vx)) * (q(bx) - q(vx)) + (q(ay) - q(vy)) * (q(by) - q(vy))))
}

# Every edge with triangles on both sides, and the two opposite corners.
inner_edges <- function(tr) {
  t3 <- as.matrix(tr[1:3])
  nb <- vorabel:::triangle_neighbours(t3, max(t3))
  k <- which(!is.na(nb))
  t <- (k - 1L) %% nrow(t3) + 1L
  e <- (k - 1L) %/% nrow(t3) + 1L
  u <- nb[k]
  keep <- t < u
  t <- t[keep]; e <- e[keep]; u <- u[keep]
  a <- t3[cbind(t, e %% 3L + 1L)]
  b <- t3[cbind(t, (e + 1L) %% 3L + 1L)]
  far <- vapply(seq_along(u), function(i) setdiff(t3[u[i], ], c(a[i], b[i])), 1L)
  list(t = t, a = a, b = b, near = t3[cbind(t, e)], far = far)
}

test_that("conforming meshes are Delaunay, and Gabriel on their constrained edges, exactly", {
  skip_if_not_installed("gmp")
  set.seed(5)
  cases <- list(
    list(name = "flat triangle fan", x = c(0, 10, 5, 5, 2, 8), y = c(0, 0, 0.3, -0.3, 0.1, -0.1),
         from = c(1, 3), to = c(2, 4)),
    list(name = "crossing segments", x = runif(12), y = runif(12), from = c(1, 3, 5, 7),
         to = c(2, 4, 6, 8)),
    list(name = "sharp corner", x = c(0, 1, 1, 0.5, 0.3), y = c(0, 0.05, -0.05, 0.2, -0.2),
         from = c(1, 1), to = c(2, 3))
  )
  for (type in c("delaunay", "gabriel")) {
    for (case in cases) {
      info <- paste(type, case$name)
      m <- vora_mesh("z")
      id <- vora_add_points(m, case$x, case$y, data.frame(z = case$x + 2 * case$y))
      vora_add_segments(m, id[case$from], id[case$to])
      n <- vora_conform(m, type)
      expect_valid_mesh(m)
      tb <- vora_tables(m, domain = "all")
      v <- tb$vertices
      expect_identical(sum(v$origin == "steiner"), n, info = info)
      # Values of the new vertices lie on the linear field of the input.
      expect_equal(v$z, v$x + 2 * v$y, info = info)
      ed <- inner_edges(tb$triangles)
      tr <- as.matrix(tb$triangles[1:3])
      s <- exact_incircle(v$x[tr[ed$t, 1]], v$y[tr[ed$t, 1]], v$x[tr[ed$t, 2]], v$y[tr[ed$t, 2]],
                          v$x[tr[ed$t, 3]], v$y[tr[ed$t, 3]], v$x[ed$far], v$y[ed$far])
      expect_true(all(s <= 0), info = info)
      if (type == "gabriel") {
        sg <- tb$segments
        # No vertex of the mesh in a constrained edge's diametral circle:
        # the corners beside it see it at an acute angle.
        key <- paste(pmin(ed$a, ed$b), pmax(ed$a, ed$b))
        on <- key %in% paste(pmin(sg$v0, sg$v1), pmax(sg$v0, sg$v1))
        for (corner in list(ed$near, ed$far)) {
          d <- exact_dot(v$x[ed$a[on]], v$y[ed$a[on]], v$x[ed$b[on]], v$y[ed$b[on]],
                         v$x[corner[on]], v$y[corner[on]])
          expect_true(all(d > 0), info = info)
        }
      }
    }
  }
})
