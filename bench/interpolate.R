# Point location and interpolation: query points on meshes of random points
# (uniform, and graded towards one corner), and neighbours of all triangles.
suppressPackageStartupMessages(library(vorabel))
set.seed(42)
best <- function(expr, times = 3) {
  f <- substitute(expr)
  e <- parent.frame()
  min(vapply(seq_len(times), function(i) system.time(eval(f, e))[["elapsed"]], 0))
}
mesh_of <- function(n, graded) {
  x <- runif(n); y <- runif(n)
  if (graded) { x <- x^3; y <- y^3 }
  m <- vora_mesh("z")
  invisible(vora_add_points(m, x, y, data.frame(z = x + 2 * y)))
  m
}
rows <- list()
for (graded in c(FALSE, TRUE)) {
  for (n in c(1e4, 1e5, 5e5)) {
    m <- mesh_of(n, graded)
    nt <- vora_counts(m)$faces
    t_tab <- best(vora_tables(m))
    for (nq in c(1e4, 1e5, 1e6)) {
      qx <- runif(nq); qy <- runif(nq)
      rows[[length(rows) + 1]] <- data.frame(
        mesh = if (graded) "graded" else "uniform", triangles = nt, queries = nq,
        tables = t_tab,
        interpolate = best(vora_interpolate(m, qx, qy)),
        basis = best(vora_basis(m, qx, qy)))
    }
    rows[[length(rows)]]$neighbours <- best(vora_neighbours(m))
  }
}
out <- do.call(rbind, lapply(rows, function(r) { if (is.null(r$neighbours)) r$neighbours <- NA; r }))
print(out, row.names = FALSE)
