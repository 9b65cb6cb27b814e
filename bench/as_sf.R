# Benchmark: a mesh out to sf (vora_as_sf) at 1e5 and 1e6 triangles, with
# one attribute; best of 3. Run with R_LIBS=.lib Rscript bench/as_sf.R.
library(vorabel)
time <- function(expr) system.time(expr)[["elapsed"]]
cat("vora_as_sf (best of 3): triangles, tables (s), triangles to sf (s), edges (s), vertices (s)\n")
for (n in c(5e4, 5e5)) {
  set.seed(1)
  m <- vora_mesh("z")
  x <- runif(n)
  y <- runif(n)
  vora_add_points(m, x, y, data.frame(z = x + y))
  best <- function(f) min(replicate(3, time(f())))
  t_tab <- best(function() vora_tables(m))
  t_tri <- best(function() vora_as_sf(m))
  t_edge <- best(function() vora_as_sf(m, "edges"))
  t_vert <- best(function() vora_as_sf(m, "vertices"))
  cat(sprintf("%d, %.2f, %.2f, %.2f, %.2f\n", vora_counts(m)$faces, t_tab, t_tri, t_edge, t_vert))
}
