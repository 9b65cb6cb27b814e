# Stepped refinement against one run: the 20-holes square with one vertex
# attribute refined by vora_refine() to the end, and by vora_refine(steps = s)
# followed by vora_step(mesh, s) until the budget no longer ends the run.
#   R_LIBS=.lib Rscript bench/stepped.R time [area] [step] [rounds]
#   R_LIBS=.lib Rscript bench/stepped.R one|steps [area] [step] [attributes]
#   R_LIBS=.lib Rscript bench/stepped.R digest [area] [steps, comma-separated]
# "time" runs each variant in a fresh R process, the two in turn in every
# round, and prints the medians and the median of the rounds' ratios. "one"
# and "steps" time one variant in this process and print its seconds and
# faces (one attribute column unless `attributes` is 0); bench.R calls them.
# "digest" prints an md5 of the tables and of the counts after stepped runs of
# each size, on the square with a non-linear attribute and random interior
# points, so that every step's interpolation shows in the values: run it with
# two builds to show that a change keeps stepped runs byte-identical.
args <- commandArgs(TRUE)
mode <- if (length(args) >= 1) args[1] else "time"
area <- if (length(args) >= 2) as.numeric(args[2]) else 0.0157

if (mode == "time") {
  step <- if (length(args) >= 3) as.numeric(args[3]) else 1e4
  rounds <- if (length(args) >= 4) as.integer(args[4]) else 3
  rscript <- file.path(R.home("bin"), "Rscript")
  run <- function(variant) {
    out <- system2(rscript, c("bench/stepped.R", variant, area, step), stdout = TRUE)
    scan(text = out, quiet = TRUE)
  }
  cat(sprintf("commit %s, area %g, steps of %g, %d rounds, load %s\n",
              system2("git", c("rev-parse", "--short", "HEAD"), stdout = TRUE), area, step,
              rounds, readLines("/proc/loadavg")))
  one <- steps <- matrix(NA_real_, rounds, 2)
  for (r in seq_len(rounds)) {
    one[r, ] <- run("one")
    steps[r, ] <- run("steps")
    cat(sprintf("  round %d: one run %.3f s, steps %.3f s (%.2fx)\n", r, one[r, 1], steps[r, 1],
                steps[r, 1] / one[r, 1]))
  }
  cat(sprintf("%d faces: one run %.3f s, steps %.3f s, ratio %.2f (median of rounds)\n",
              as.integer(one[1, 2]), median(one[, 1]), median(steps[, 1]),
              median(steps[, 1] / one[, 1])))
  quit(save = "no")
}

suppressPackageStartupMessages(library(vorabel))
source("bench/holes.R")

refine <- function(h, steps = Inf) {
  vora_refine(h$mesh, min_angle = 20.7, max_area = area, holes = h$seeds, steps = steps,
              progress = FALSE)
}
# Refines in steps of `s` until done; the number of calls.
in_steps <- function(h, s) {
  refine(h, s)
  calls <- 1
  while (vora_counts(h$mesh)$unrefined[["budgetHit"]]) {
    vora_step(h$mesh, s, progress = FALSE)
    calls <- calls + 1
  }
  calls
}

if (mode == "one" || mode == "steps") {
  step <- as.numeric(args[3])
  h <- holes_mesh(if (length(args) >= 4 && args[4] == "0") character() else "z")
  invisible(gc())
  t <- system.time(if (mode == "one") refine(h) else in_steps(h, step))[["elapsed"]]
  cat(t, vora_counts(h$mesh)$faces, "\n")
}

# The square with a non-linear attribute at its corners and at random points.
field <- function(x, y) sin(x / 7) * y + cos(y / 9) * x
field_mesh <- function() {
  m <- vora_mesh("z")
  polygon <- function(x, y) vora_add_polygon(m, x, y, data.frame(z = field(x, y)))
  polygon(c(0, 100, 100, 0), c(0, 0, 100, 100))
  seeds <- NULL
  set.seed(7)
  x <- runif(300, 1, 99)
  y <- runif(300, 1, 99)
  inside <- rep(TRUE, length(x))
  for (i in 0:19) {
    x0 <- 8 + (i %% 5) * 19
    y0 <- 10 + (i %/% 5) * 22
    polygon(x0 + c(0, 6, 6, 0), y0 + c(0, 0, 6, 6))
    seeds <- rbind(seeds, c(x0 + 3, y0 + 3))
    inside <- inside & !(x > x0 - 0.5 & x < x0 + 6.5 & y > y0 - 0.5 & y < y0 + 6.5)
  }
  vora_add_points(m, x[inside], y[inside], data.frame(z = field(x[inside], y[inside])))
  list(mesh = m, seeds = seeds)
}

if (mode == "digest") {
  source("bench/digest.R")
  sizes <- if (length(args) >= 3) as.numeric(strsplit(args[3], ",")[[1]]) else
    c(7, 100, 1000, 5000, 30000)
  for (s in sizes) {
    h <- field_mesh()
    calls <- in_steps(h, s)
    tb <- vora_tables(h$mesh)
    cat(sprintf("steps of %6g: %4d calls %7d triangles tables %s counts %s\n", s, calls,
                nrow(tb$triangles), digest(tb), digest(vora_counts(h$mesh))))
  }
}
