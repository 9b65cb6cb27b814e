# vora_fem() and the SPDE path (points -> mesh -> basis -> FEM) at 1e5 and 1e6
# triangles. Run with `R_LIBS=.lib Rscript bench/fem.R`; figures in bench/README.md.
library(vorabel)
time <- function(expr) system.time(expr)[["elapsed"]]
best <- function(f, n = 3) min(vapply(seq_len(n), function(i) time(f()), 0))

cat("triangles, vora_tables (s, kept by the reader cache after the first call), vora_fem order 2 (s), order 1 (s)\n")
for (area in c(1.5e-5, 1.5e-6)) {
  m <- vora_triangulate(cbind(c(0, 1, 1, 0), c(0, 0, 1, 1)), max_area = area)
  nt <- nrow(vora_triangles(m))
  t_tab <- best(function() vorabel:::raw_tables(m))
  t2 <- best(function() vora_fem(m, order = 2))
  t1 <- best(function() vora_fem(m, order = 1))
  cat(sprintf("%d, %.3f, %.3f, %.3f\n", nt, t_tab, t2, t1))
}

cat("\nSPDE path: points, triangles; mesh (s), basis at the points (s), fem (s), total (s)\n")
for (n in c(2e4, 2e5)) {
  set.seed(1)
  pts <- data.frame(x = runif(n), y = runif(n))
  # An edge bound that gives about 1e5 (1e6) triangles with the extension.
  h <- if (n < 1e5) 0.0072 else 0.00228
  t_mesh <- time(m <- vora_triangulate(NULL, points = pts, max_edge = c(h, 4 * h),
                                        offset = 0.1, cutoff = h / 5))
  t_basis <- time(A <- vora_basis(m, pts$x, pts$y))
  t_fem <- time(fem <- vora_fem(m, order = 2))
  cat(sprintf("%d, %d; %.2f, %.2f, %.2f, %.2f\n", n, nrow(vora_triangles(m)), t_mesh, t_basis,
              t_fem, t_mesh + t_basis + t_fem))
}
