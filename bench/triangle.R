# Refinement of the 20-holes square by vorabel, plain CGAL (bench/cgal_baseline
# at R's flags) and Triangle 1.6 through RTriangle,
# in interleaved rounds: each round runs the three tools in turn on the same
# case, and every figure is the median of the rounds.
#   R_LIBS=.lib Rscript bench/triangle.R [areas, comma-separated] [rounds]
# RTriangle is installed from CRAN into bench/.rtriangle-lib on first use; it is
# timed only.
library(vorabel)
source("bench/holes.R")

args <- commandArgs(TRUE)
areas <- if (length(args) >= 1) as.numeric(strsplit(args[1], ",")[[1]]) else c(0.157, 0.0157)
rounds <- if (length(args) >= 2) as.integer(args[2]) else 3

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
                as.integer(res[[tool]][1, 2]), median(t / res$triangle[, 1]),
                median(t / res$cgal[, 1])))
  }
}
