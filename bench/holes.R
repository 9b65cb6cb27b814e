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
