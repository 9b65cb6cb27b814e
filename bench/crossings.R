# k random segments between 2k random points, added in one call, against plain
# CGAL inserting its own random segments one by one (bench/cgal_baseline at R's
# flags), in interleaved rounds; medians of the rounds.
#   R_LIBS=.lib Rscript bench/crossings.R [k, comma-separated] [rounds]
library(vorabel)
source("bench/baseline.R")
bin <- baseline_binary()

args <- commandArgs(TRUE)
ks <- if (length(args) >= 1) as.integer(strsplit(args[1], ",")[[1]]) else c(200L, 300L, 2000L)
rounds <- if (length(args) >= 2) as.integer(args[2]) else 3

vorabel_run <- function(k) {
  set.seed(2)
  m <- vora_mesh()
  ids <- vora_add_points(m, runif(2 * k), runif(2 * k))
  t <- system.time(vora_add_segments(m, ids[1:k], ids[k + 1:k]))[["elapsed"]]
  c(t, vora_counts(m)$crossing)
}
cgal_run <- function(k) scan(text = system2(bin, c("segments", k), stdout = TRUE), quiet = TRUE)

invisible(vorabel_run(30))  # loads and warms the package
cat(sprintf("commit %s, %d rounds, load %s\n",
            system2("git", c("rev-parse", "--short", "HEAD"), stdout = TRUE), rounds,
            readLines("/proc/loadavg")))
cat("k, vorabel median s, crossings, CGAL median s, crossings, ratio (median of pairs)\n")
for (k in ks) {
  v <- c_ <- matrix(NA_real_, rounds, 2)
  for (r in seq_len(rounds)) {
    v[r, ] <- vorabel_run(k)
    c_[r, ] <- cgal_run(k)
  }
  cat(sprintf("%5d %8.4f %7d %8.4f %7d %6.2f\n", k, median(v[, 1]), as.integer(v[1, 2]),
              median(c_[, 1]), as.integer(c_[1, 2]), median(v[, 1] / c_[, 1])))
}
