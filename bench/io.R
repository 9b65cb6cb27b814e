# Writing and reading files: every writer and vora_read_poly() on a refined
# square of about 1e5 vertices with one attribute. Best of three calls each.
# Run: R_LIBS=.lib Rscript bench/io.R. To compare two builds, install each
# into a library of its own and run them in turn:
#   farm-bench -n 3 --vs "sh -c 'exec env R_LIBS=OLD Rscript bench/io.R >>old.txt'" -- \
#     sh -c "exec env R_LIBS=NEW Rscript bench/io.R >>new.txt"
library(vorabel)

m <- vora_mesh("z")
vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
vora_refine(m, max_area = 0.000082, progress = FALSE)
n <- vora_counts(m)
cat(sprintf("%d vertices, %d triangles\n", n$input + n$steiner, n$faces))

best <- function(f) min(vapply(1:3, function(i) system.time(f())[["elapsed"]], numeric(1)))
base <- tempfile()
cases <- list(
  "triangle (.node, .ele, .poly)" = function() vora_write(m, base, "triangle"),
  "gmsh ASCII" = function() vora_write(m, base, "gmsh"),
  "gmsh binary" = function() vora_write(m, paste0(base, "b"), "gmsh", binary = TRUE),
  "VTK ASCII" = function() vora_write(m, paste0(base, "a"), "vtk", binary = FALSE),
  "VTK binary" = function() vora_write(m, base, "vtk"),
  "VTK XML ASCII" = function() vora_write(m, paste0(base, "a"), "vtu", binary = FALSE),
  "VTK XML binary" = function() vora_write(m, base, "vtu"),
  "vora_read_poly" = function() vora_read_poly(paste0(base, ".poly")))
# A build without a format says so and goes on.
for (nm in names(cases)) {
  s <- tryCatch(sprintf("%6.3f s", best(cases[[nm]])), error = function(e) "   n/a")
  cat(sprintf("%-32s %s\n", nm, s))
}
