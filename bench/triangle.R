# Refinement of the 20-holes square by vorabel, plain CGAL (bench/cgal_baseline
# at R's flags) and Triangle 1.6 through RTriangle,
# in interleaved rounds: each round runs the three tools in turn on the same
# case, and every figure is the median of the rounds.
#   R_LIBS=.lib Rscript bench/triangle.R [areas, comma-separated] [rounds] [tools]
# tools, comma-separated, leaves out the others (plain CGAL takes minutes at
# 9e6 triangles); a ratio to a tool left out is NA.
# RTriangle is installed from CRAN into bench/.rtriangle-lib on first use; it is
# timed only.
library(vorabel)
source("bench/holes.R")

args <- commandArgs(TRUE)
areas <- if (length(args) >= 1) as.numeric(strsplit(args[1], ",")[[1]]) else c(0.157, 0.0157)
rounds <- if (length(args) >= 2) as.integer(args[2]) else 3
tools <- if (length(args) >= 3) strsplit(args[3], ",")[[1]] else c("vorabel", "cgal", "triangle")

source("bench/baseline.R")
library(RTriangle, lib.loc = rtriangle_library())
bin <- baseline_binary()

pslg_holes <- holes_pslg()

time <- function(expr) system.time(expr)[["elapsed"]]
run <- list(
  vorabel = function(area) {
    h <- holes_mesh()
    t <- time(vora_refine(h$mesh, min_angle = 20.7, max_area = area, holes = h$seeds,
                          progress = FALSE))
    c(t, vora_counts(h$mesh)$faces)
  },
  cgal = function(area) {
    out <- system2(bin, c("refine", format(10000 / area, scientific = FALSE)), stdout = TRUE)
    scan(text = out, quiet = TRUE)[1:2]
  },
  triangle = function(area) {
    t <- time(tr <- triangulate(pslg_holes, a = area, q = 20.7, S = Inf))
    c(t, nrow(tr$T))
  }
)

run <- run[names(run) %in% tools]
ratio <- function(t, tool) if (is.null(res[[tool]])) NA_real_ else median(t / res[[tool]][, 1])

cat(sprintf("commit %s, %d rounds, load %s\n",
            system2("git", c("rev-parse", "--short", "HEAD"), stdout = TRUE), rounds,
            paste(readLines("/proc/loadavg"), collapse = "")))
cat("area, tool, median s, min s, triangles, median / Triangle (pairwise), median / CGAL\n")
for (area in areas) {
  res <- lapply(run, function(f) matrix(NA_real_, rounds, 2))
  for (r in seq_len(rounds)) {
    for (tool in names(run)) {
      gc()
      res[[tool]][r, ] <- run[[tool]](area)
    }
  }
  for (tool in names(run)) {
    t <- res[[tool]][, 1]
    cat(sprintf("%6g %-9s %8.3f %8.3f %9d %6.2f %6.2f\n", area, tool, median(t), min(t),
                as.integer(res[[tool]][1, 2]), ratio(t, "triangle"), ratio(t, "cgal")))
  }
}
