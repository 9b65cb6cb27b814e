# The refinement benchmarks' mesh: a 100 x 100 square with 20 square holes, and
# a seed point in each hole.
holes_mesh <- function(attrs = character()) {
  m <- vora_mesh(attrs)
  pa <- function(n) if (length(attrs)) data.frame(z = rep(0, n)) else NULL
  vora_add_polygon(m, c(0, 100, 100, 0), c(0, 0, 100, 100), pa(4))
  seeds <- NULL
  for (i in 0:19) {
    x0 <- 8 + (i %% 5) * 19
    y0 <- 10 + (i %/% 5) * 22
    vora_add_polygon(m, x0 + c(0, 6, 6, 0), y0 + c(0, 0, 6, 6), pa(4))
    seeds <- rbind(seeds, c(x0 + 3, y0 + 3))
  }
  list(mesh = m, seeds = seeds)
}

# The same square with holes as a Triangle PSLG (RTriangle attached).
holes_pslg <- function() {
  square <- function(x0, y0, s) cbind(x0 + c(0, s, s, 0), y0 + c(0, 0, s, s))
  pts <- square(0, 0, 100)
  seeds <- NULL
  for (i in 0:19) {
    x0 <- 8 + (i %% 5) * 19
    y0 <- 10 + (i %/% 5) * 22
    pts <- rbind(pts, square(x0, y0, 6))
    seeds <- rbind(seeds, c(x0 + 3, y0 + 3))
  }
  first <- seq(1, nrow(pts), 4)
  seg <- do.call(rbind, lapply(first, function(k) cbind(k + 0:3, k + c(1:3, 0))))
  pslg(P = pts, S = seg, H = seeds)
}
