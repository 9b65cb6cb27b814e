# The mesh of the SPDE path (vora_triangulate of points with a pair of edge
# bounds, an offset extension and a cutoff) and where its time goes, at about
# 1e5 and 1e6 triangles. Run with `R_LIBS=.lib Rscript bench/spde.R`; figures
# in bench/README.md.
library(vorabel)
cat("points, triangles; mesh (s); of it, by R's profiler: native calls, extension regions,",
    "point merging (s)\n")
for (n in c(2e4, 2e5)) {
  set.seed(1)
  pts <- data.frame(x = runif(n), y = runif(n))
  h <- if (n < 1e5) 0.0072 else 0.00228
  prof <- tempfile()
  Rprof(prof, interval = 0.01)
  t <- system.time(m <- suppressWarnings(
    vora_triangulate(NULL, points = pts, max_edge = c(h, 4 * h), offset = 0.1, cutoff = h / 5)))
  Rprof(NULL)
  by <- summaryRprof(prof)$by.total
  at <- function(f) if (f %in% rownames(by)) by[f, "total.time"] else 0
  cat(sprintf("%d, %d; %.2f; %.2f, %.2f, %.2f\n", n, nrow(vora_triangles(m)), t[["elapsed"]],
              at("\".Call\""), at("\"extension_regions\""), at("\"vora_merge_points\"")))
  unlink(prof)
}
