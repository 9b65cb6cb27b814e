# An R sizing function against the same constant bound given as `max_area`, on
# the 20-holes square: `R_LIBS=.lib Rscript bench/size_function.R [targets] [what]`,
# targets as in 1e5,3e5 (about 1.4 faces per unit of target). `what` is "time"
# (one run of each, constant first) or "calls" (one run with a function that
# counts its calls and the distinct points it is asked at). Run it in separate
# processes, interleaved with another build, to compare builds: one process
# per run keeps R's heap and the machine's caches out of the comparison.
suppressPackageStartupMessages(library(vorabel))
source("bench/holes.R")
args <- commandArgs(TRUE)
targets <- if (length(args) >= 1) as.numeric(strsplit(args[1], ",")[[1]]) else c(1e5, 3e5)
what <- if (length(args) >= 2) args[2] else "time"

refine_holes <- function(area, size) {
  h <- holes_mesh()
  t <- system.time(vora_refine(h$mesh, min_angle = 20.7,
                               max_area = if (is.null(size)) area else Inf, size = size,
                               holes = h$seeds, progress = FALSE))[["elapsed"]]
  list(time = t, faces = vora_counts(h$mesh)$faces)
}

for (n in targets) {
  area <- 10000 / n
  if (what == "calls") {
    calls <- 0L
    xs <- ys <- numeric(6 * n)
    counted <- function(x, y) {
      calls <<- calls + 1L
      xs[calls] <<- x
      ys[calls] <<- y
      area
    }
    r <- refine_holes(area, counted)
    distinct <- nrow(unique(cbind(xs[seq_len(calls)], ys[seq_len(calls)])))
    cat(sprintf("%8.0f faces %8d calls %8d distinct points %8d\n", n, r$faces, calls, distinct))
  } else {
    constant <- refine_holes(area, NULL)
    fn <- refine_holes(area, function(x, y) area)
    cat(sprintf("%8.0f faces %8d constant %6.3f function %6.3f ratio %5.2f\n", n, fn$faces,
                constant$time, fn$time, fn$time / constant$time))
  }
}
