# Saving and loading meshes of about 1e6 triangles: time of saveRDS()/readRDS()
# (uncompressed and R's default gzip), serialize()/unserialize() and
# vora_copy(), and the saved size against the size of the mesh's tables.
# `Rscript bench/persist.R` from the package directory, vorabel installed.
library(vorabel)

time <- function(expr) system.time(expr)[["elapsed"]]
best <- function(n, f) min(vapply(seq_len(n), function(i) time(f()), numeric(1)))
mb <- function(bytes) sprintf("%.1f", bytes / 2^20)

kinds <- list(
  points = function() {
    # A Delaunay triangulation of n points has about 2n triangles.
    set.seed(1)
    m <- vora_mesh("z")
    n <- 5e5
    x <- runif(n)
    vora_add_points(m, x, runif(n), data.frame(z = x))
    m
  },
  refined = function() {
    # A square with 20 square holes, refined: segments, hull and Steiner
    # vertices, one attribute interpolated everywhere.
    m <- vora_mesh("z")
    vora_add_polygon(m, c(0, 10, 10, 0), c(0, 0, 10, 10), data.frame(z = 1:4))
    for (i in 0:19) {
      x0 <- 0.5 + (i %% 5) * 1.9
      y0 <- 0.5 + (i %/% 5) * 2.4
      vora_add_polygon(m, x0 + c(0, 1, 1, 0), y0 + c(0, 0, 1, 1), data.frame(z = 1:4))
    }
    vora_refine(m, min_angle = 25, max_area = 1.2e-4, holes = cbind(
      1 + (0:19 %% 5) * 1.9, 1 + (0:19 %/% 5) * 2.4), progress = FALSE)
    m
  }
)

f <- tempfile(fileext = ".rds")
cat("kind, triangles, vertices, tables (MB, object.size), tables (MB, serialized),",
    "mesh (MB, serialized), ratio to object.size, ratio to serialized tables,",
    "saveRDS uncompressed (s), readRDS uncompressed (s), saveRDS gzip (s),",
    "readRDS gzip (s), gzip file (MB), serialize (s), unserialize (s), vora_copy (s),",
    "saveRDS gzip of the tables (s)\n")
for (kind in names(kinds)) {
  m <- kinds[[kind]]()
  tb <- vora_tables(m, "all")
  size_tables <- as.numeric(object.size(tb))
  size_tables_ser <- length(serialize(tb, NULL))
  bytes <- serialize(m, NULL)
  t_save <- best(3, function() saveRDS(m, f, compress = FALSE))
  t_read <- best(3, function() readRDS(f))
  t_gz_save <- best(1, function() saveRDS(m, f))
  t_gz_read <- best(3, function() readRDS(f))
  gz <- file.size(f)
  t_ser <- best(3, function() serialize(m, NULL))
  t_unser <- best(3, function() unserialize(bytes))
  t_copy <- best(3, function() vora_copy(m))
  t_tables_gz <- best(1, function() saveRDS(tb, f))
  stopifnot(identical(vora_tables(unserialize(bytes), "all"), tb))
  cat(kind, nrow(tb$triangles), nrow(tb$vertices), mb(size_tables), mb(size_tables_ser),
      mb(length(bytes)), sprintf("%.2f", length(bytes) / size_tables),
      sprintf("%.2f", length(bytes) / size_tables_ser),
      sprintf("%.3f", c(t_save, t_read, t_gz_save, t_gz_read)), mb(gz),
      sprintf("%.3f", c(t_ser, t_unser, t_copy, t_tables_gz)), "\n", sep = ", ")
}
unlink(f)
