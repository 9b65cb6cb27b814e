# First calls of the two slowest sf readers, in one process: vora_as_sf() of 1e6
# uniform triangles, the first call after an edit and again; vora_tables() and
# vora_dual() on the NC counties refined to 1.95e6 triangles, each the first call
# after an edit, and their ratio. One line per run (library, figures, load):
#   R_LIBS=<lib> Rscript bench/first_reads.R
# Run two libraries in turn (farm-bench --vs) to compare builds.
suppressPackageStartupMessages(library(vorabel))
suppressPackageStartupMessages({loadNamespace("Matrix"); loadNamespace("sf")})
time1 <- function(expr) system.time(expr)[["elapsed"]]
touch <- function(m) invisible(vora_add_points(m, numeric(), numeric()))
set.seed(1)
m <- vora_mesh("z"); x <- runif(5e5); y <- runif(5e5)
invisible(vora_add_points(m, x, y, data.frame(z = 1 + 2 * x - 3 * y)))
touch(m); sf1 <- time1(vora_as_sf(m)); sf2 <- time1(vora_as_sf(m))
rm(m); gc()
nc <- sf::st_transform(sf::st_read(system.file("shape/nc.shp", package = "sf"), quiet = TRUE), 32119)
m <- suppressMessages({m <- vora_mesh("BIR74"); invisible(vora_add_sf(m, nc)); vora_refine(m, max_area = 1e5, progress = FALSE); m})
touch(m); tab <- time1(vora_tables(m))
touch(m); dual <- time1(vora_dual(m))
cat(sprintf("%s as_sf %.3f %.3f tables %.3f dual %.3f ratio %.2f load %s\n", basename(dirname(find.package("vorabel"))),
            sf1, sf2, tab, dual, dual / tab, readLines("/proc/loadavg")))
