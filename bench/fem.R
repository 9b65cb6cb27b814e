# vora_fem() and the SPDE path (points -> mesh -> basis -> FEM) at 1e5 and 1e6
# triangles. Run with `R_LIBS=.lib Rscript bench/fem.R`; figures in bench/README.md.
library(vorabel)
time <- function(expr) system.time(expr)[["elapsed"]]
# Best and median of n calls: the machine is shared, and the best is the
# figure least disturbed by the other work on it.
spread <- function(f, n = 5) {
  t <- vapply(seq_len(n), function(i) time(f()), 0)
  sprintf("%.3f / %.3f", min(t), stats::median(t))
}

cat("load average:", readLines("/proc/loadavg"), "\n")
cat("triangles; first vora_fem order 2 (s, tables read); vora_tables (s, kept by the reader",
    "cache after the first call); vora_fem order 2, order 1 (s, best / median of 5)\n")
for (area in c(1.5e-5, 1.5e-6)) {
  m <- vora_triangulate(cbind(c(0, 1, 1, 0), c(0, 0, 1, 1)), max_area = area)
  t_first <- time(vora_fem(m, order = 2))
  nt <- nrow(vora_triangles(m))
  t_tab <- spread(function() vorabel:::raw_tables(m))
  t2 <- spread(function() vora_fem(m, order = 2))
  t1 <- spread(function() vora_fem(m, order = 1))
  cat(sprintf("%d; %.3f; %s; %s; %s\n", nt, t_first, t_tab, t2, t1))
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
cat("load average:", readLines("/proc/loadavg"), "\n")
