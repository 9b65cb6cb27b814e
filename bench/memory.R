# Peak resident size (max RSS) of whole processes, each case its own process:
# vorabel in a fresh R process (R's own start-up included) against plain
# CGAL's program (bench/cgal_baseline at R's flags) and Triangle 1.6 through
# RTriangle in a fresh R process, in interleaved rounds; figures are medians
# of the rounds, ratios medians of the same round's pairs.
#   R_LIBS=.lib Rscript bench/memory.R [rounds] [points] [area]
# Cases: R alone, R with vorabel loaded, inserting `points` uniform random
# points (default 1e6) and refining the 20-holes square to `area` (default
# 0.0157, about 9e5 triangles). The peak is read by /usr/bin/time (GNU time).
# The baseline runs its walk over the faces only, not the table rows that
# bench.R asks for with "rows" (vorabel's cases make no tables either).
source("bench/baseline.R")
bin <- baseline_binary()
tri_lib <- rtriangle_library()

args <- commandArgs(TRUE)
rounds <- if (length(args) >= 1) as.integer(args[1]) else 3
n <- if (length(args) >= 2) as.numeric(args[2]) else 1e6
area <- if (length(args) >= 3) as.numeric(args[3]) else 0.0157

# Each R case is a script of its own, run by a fresh Rscript.
script <- function(...) {
  f <- tempfile(fileext = ".R")
  writeLines(c(...), f)
  f
}
points <- sprintf("set.seed(1); n <- %.0f; x <- runif(n); y <- runif(n)", n)
holes <- normalizePath("bench/holes.R")
rscript <- file.path(R.home("bin"), "Rscript")
cases <- list(
  "R alone" = list(r = script("invisible(0)")),
  "R, vorabel loaded" = list(r = script("library(vorabel)")),
  points = list(
    vorabel = script("library(vorabel)", points, "m <- vora_mesh()",
                     "invisible(vora_add_points(m, x, y))"),
    cgal = c("points", format(n, scientific = FALSE)),
    triangle = script(sprintf("library(RTriangle, lib.loc = '%s')", normalizePath(tri_lib)),
                      points, "tr <- triangulate(pslg(P = cbind(x, y)))")),
  refine = list(
    vorabel = script("library(vorabel)", sprintf("source('%s')", holes), "h <- holes_mesh()",
                     sprintf(paste("vora_refine(h$mesh, min_angle = 20.7, max_area = %.17g,",
                                   "holes = h$seeds, progress = FALSE)"), area)),
    cgal = c("refine", format(10000 / area, scientific = FALSE)),
    triangle = script(sprintf("library(RTriangle, lib.loc = '%s')", normalizePath(tri_lib)),
                      sprintf("source('%s')", holes),
                      sprintf("tr <- triangulate(holes_pslg(), a = %.17g, q = 20.7, S = Inf)",
                              area)))
)

# Max RSS in MB of one command, as GNU time reports it.
peak <- function(command, args) {
  out <- tempfile()
  on.exit(unlink(out))
  status <- system2("/usr/bin/time", c("-f", "%M", "-o", out, command, args),
                    stdout = FALSE, stderr = FALSE)
  if (status != 0) stop("failed: ", command, " ", paste(args, collapse = " "))
  as.numeric(tail(readLines(out), 1)) / 1024
}
run <- function(tool, what) if (tool == "cgal") peak(bin, what) else peak(rscript, what)

cat(sprintf("commit %s, %d rounds, %g points, area %g, load %s\n",
            system2("git", c("rev-parse", "--short", "HEAD"), stdout = TRUE), rounds, n, area,
            paste(readLines("/proc/loadavg"), collapse = "")))
cat("case, tool, median MB, min MB, max MB, median / CGAL (pairwise)\n")
for (name in names(cases)) {
  case <- cases[[name]]
  res <- sapply(names(case), function(tool) numeric(rounds), simplify = FALSE)
  for (r in seq_len(rounds)) {
    for (tool in names(case)) res[[tool]][r] <- run(tool, case[[tool]])
  }
  for (tool in names(case)) {
    m <- res[[tool]]
    ratio <- if (is.null(res$cgal)) NA else median(m / res$cgal)
    cat(sprintf("%-18s %-9s %7.1f %7.1f %7.1f %6.2f\n", name, tool, median(m), min(m), max(m),
                ratio))
  }
}
