# Benchmarks: vorabel against plain CGAL in C++ (bench/cgal_baseline.cpp), built
# with R's flags and with the package's own CGAL switches (bench/baseline.R).
#   R_LIBS=.lib Rscript bench/bench.R [quick|full] [rounds]
# (`make bench`, `make bench BENCH=quick`). Every figure is the median of
# `rounds` (at least 3) interleaved runs: each round runs every tool of a case
# once, in turn, and each ratio is the median over the rounds of the ratio
# within one round, against that round's own baseline run. Memory and stepped
# refinement run in fresh R processes. "quick" leaves out the largest sizes.
suppressPackageStartupMessages(library(vorabel))
source("bench/baseline.R")
source("bench/holes.R")

args <- commandArgs(TRUE)
mode <- if (length(args) >= 1) args[1] else "full"
if (!mode %in% c("quick", "full")) stop("the mode is \"quick\" or \"full\"")
rounds <- max(3L, if (length(args) >= 2) as.integer(args[2]) else 3L)
full <- mode == "full"

bins <- c(r = baseline_binary("r"), package = baseline_binary("package"))
baseline <- function(build, what, n, rows = FALSE) {
  out <- system2(bins[[build]], c(what, format(n, scientific = FALSE), if (rows) "rows"),
                 stdout = TRUE)
  scan(text = out, quiet = TRUE)
}
time <- function(expr) system.time(expr)[["elapsed"]]
rscript <- file.path(R.home("bin"), "Rscript")

# Runs each tool (a function returning its time first, then other figures) once
# per round, in turn; a matrix of rounds by figures per tool.
interleaved <- function(tools) {
  out <- lapply(tools, function(f) NULL)
  for (r in seq_len(rounds)) {
    for (name in names(tools)) {
      invisible(gc())
      out[[name]] <- rbind(out[[name]], tools[[name]]())
    }
  }
  out
}
med <- function(res, tool, col = 1) median(res[[tool]][, col])
# The median over the rounds of tool / base, each round against its own run.
ratio <- function(res, tool, base, col = 1, base_col = col) {
  median(res[[tool]][, col] / res[[base]][, base_col])
}

cpu <- grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1]
mem <- grep("^MemTotal", readLines("/proc/meminfo"), value = TRUE)
commit <- system2("git", c("rev-parse", "--short", "HEAD"), stdout = TRUE)
dirty <- length(system2("git", c("status", "--porcelain", "--untracked-files=no"),
                        stdout = TRUE)) > 0
cat(sprintf("vorabel bench (%s, %d interleaved rounds), commit %s%s, %s\n", mode, rounds, commit,
            if (dirty) " with uncommitted changes" else "", format(Sys.time(), "%Y-%m-%d %H:%M")))
cat(sprintf("machine: %s, %d cores, %s; R %s, CGAL %s\n", sub(".*: ", "", cpu),
            parallel::detectCores(), gsub(" +", " ", mem), getRversion(), vora_cgal_version()))
cat(sprintf("load average at the start: %s\n", readLines("/proc/loadavg")))
cat("CGAL(R): plain CGAL at R's flags; CGAL(pkg): at R's flags with the package's CGAL switches\n")

cat("\npoints: uniform random points, sorted insertion; tables against a walk that writes the same",
    "rows\n")
cat(sprintf("%8s %9s %9s %9s %7s %7s %9s %9s %7s %9s %7s\n", "n", "vorabel", "CGAL(R)", "CGAL(pkg)",
            "/R", "/pkg", "tables", "rows(R)", "/rows", "ids walk", "/walk"))
for (n in if (full) c(1e4, 1e5, 1e6) else c(1e4, 1e5)) {
  set.seed(1)
  x <- runif(n)
  y <- runif(n)
  res <- interleaved(list(
    vorabel = function() {
      m <- vora_mesh()
      t <- time(vora_add_points(m, x, y))
      c(t, time(vora_tables(m)))
    },
    r = function() baseline("r", "points", n, rows = TRUE)[c(1, 4, 2)],
    package = function() baseline("package", "points", n, rows = TRUE)[c(1, 4, 2)]))
  cat(sprintf("%8.0f %9.4f %9.4f %9.4f %7.2f %7.2f %9.4f %9.4f %7.2f %9.4f %7.2f\n", n,
              med(res, "vorabel"), med(res, "r"), med(res, "package"),
              ratio(res, "vorabel", "r"), ratio(res, "vorabel", "package"),
              med(res, "vorabel", 2), med(res, "r", 2), ratio(res, "vorabel", "r", 2),
              med(res, "r", 3), ratio(res, "vorabel", "r", 2, 3)))
}

cat("\nsegments: k random segments between 2k random points, added in one call, then removed",
    "in one call\n")
cat(sprintf("%6s %9s %9s %9s %9s %7s %7s %9s %7s\n", "k", "crossings", "vorabel", "CGAL(R)",
            "CGAL(pkg)", "/R", "/pkg", "remove", "/add"))
for (k in if (full) c(200, 300, 2000) else c(200, 300)) {
  res <- interleaved(list(
    vorabel = function() {
      set.seed(2)
      m <- vora_mesh()
      ids <- vora_add_points(m, runif(2 * k), runif(2 * k))
      t <- time(s <- vora_add_segments(m, ids[1:k], ids[k + 1:k]))
      crossings <- vora_counts(m)$crossing
      c(t, crossings, time(vora_remove_segments(m, s)))
    },
    r = function() baseline("r", "segments", k),
    package = function() baseline("package", "segments", k)))
  cat(sprintf("%6d %9d %9.4f %9.4f %9.4f %7.2f %7.2f %9.4f %7.2f\n", k,
              as.integer(res$vorabel[1, 2]), med(res, "vorabel"), med(res, "r"),
              med(res, "package"), ratio(res, "vorabel", "r"), ratio(res, "vorabel", "package"),
              med(res, "vorabel", 3), ratio(res, "vorabel", "vorabel", 3, 1)))
}

cat("\nremoval one call at a time: build = add 2k points and k crossing segments, then k/2",
    "segments removed one call each\n")
cat(sprintf("%6s %9s %9s %9s %7s\n", "k", "crossings", "build", "remove", "/build"))
for (k in if (full) c(300, 2000) else 300) {
  res <- interleaved(list(vorabel = function() {
    set.seed(3)
    x <- runif(2 * k)
    y <- runif(2 * k)
    t_build <- time({
      m <- vora_mesh()
      ids <- vora_add_points(m, x, y)
      s <- vora_add_segments(m, ids[1:k], ids[k + 1:k])
    })
    c(t_build, vora_counts(m)$crossing, time(for (i in s[seq_len(k / 2)]) vora_remove_segments(m, i)))
  }))
  cat(sprintf("%6d %9d %9.3f %9.3f %7.2f\n", k, as.integer(res$vorabel[1, 2]),
              med(res, "vorabel"), med(res, "vorabel", 3), ratio(res, "vorabel", "vorabel", 3, 1)))
}

cat("\nrefinement: the 20-holes square, min angle 20.7, area bound 10000 / target; CGAL's mesher",
    "with the same criteria\n")
cat("tables: domain \"nonzero\" (every triangle) against the rows walk over CGAL's refined mesh\n")
cat(sprintf("%8s %-12s %9s %9s %9s %7s %7s %17s\n", "target", "variant", "vorabel", "CGAL(R)",
            "CGAL(pkg)", "/R", "/pkg", "faces vorabel/CGAL"))
for (n in if (full) c(1e5, 1e6) else 1e5) {
  area <- 10000 / n
  variant <- function(attrs, size) function() {
    h <- holes_mesh(attrs)
    t <- time(vora_refine(h$mesh, min_angle = 20.7, max_area = if (is.null(size)) area else Inf,
                          size = size, holes = h$seeds, progress = FALSE))
    c(t, vora_counts(h$mesh)$faces, time(vora_tables(h$mesh, "nonzero")))
  }
  grid <- list(x = seq(0, 100, 1), y = seq(0, 100, 1), z = matrix(area, 101, 101))
  res <- interleaved(list(
    r = function() baseline("r", "refine", n, rows = TRUE)[c(1, 2, 6)],
    package = function() baseline("package", "refine", n, rows = TRUE)[c(1, 2, 6)],
    global = variant(character(), NULL),
    grid = variant(character(), grid),
    "global+attr" = variant("z", NULL)))
  for (v in c("global", "grid", "global+attr")) {
    cat(sprintf("%8.0f %-12s %9.3f %9.3f %9.3f %7.2f %7.2f %8d/%8d\n", n, v, med(res, v),
                med(res, "r"), med(res, "package"), ratio(res, v, "r"), ratio(res, v, "package"),
                as.integer(res[[v]][1, 2]), as.integer(res$r[1, 2])))
  }
  cat(sprintf("%8.0f %-12s tables %.4f s, rows walk %.4f s, ratio %.2f\n", n, "global",
              med(res, "global", 3), med(res, "r", 3), ratio(res, "global", "r", 3)))
}

cat("\nsizing function: size = function(x, y) area against the same constant as max_area\n")
cat(sprintf("%8s %9s %9s %9s %7s\n", "target", "faces", "constant", "function", "ratio"))
for (n in if (full) c(1e5, 6.3e5) else 3e4) {
  area <- 10000 / n
  one <- function(size) function() {
    h <- holes_mesh()
    t <- time(vora_refine(h$mesh, min_angle = 20.7, max_area = if (is.null(size)) area else Inf,
                          size = size, holes = h$seeds, progress = FALSE))
    c(t, vora_counts(h$mesh)$faces)
  }
  res <- interleaved(list(constant = one(NULL), "function" = one(function(x, y) area)))
  cat(sprintf("%8.0f %9d %9.3f %9.3f %7.2f\n", n, as.integer(res$constant[1, 2]),
              med(res, "constant"), med(res, "function"), ratio(res, "function", "constant")))
}

cat("\nstepped refinement: vora_step() in steps of 1e4 until done against one vora_refine() run",
    "to the same end, each in a fresh R process\n")
cat(sprintf("%8s %10s %9s %9s %9s %7s\n", "target", "attributes", "faces", "one run", "steps",
            "ratio"))
for (n in if (full) c(1e5, 6.3e5) else 1e5) {
  for (attrs in 0:1) {
    process <- function(what) function() {
      out <- system2(rscript, c("bench/stepped.R", what, 10000 / n, 1e4, attrs), stdout = TRUE)
      scan(text = out, quiet = TRUE)
    }
    res <- interleaved(list(one = process("one"), steps = process("steps")))
    cat(sprintf("%8.0f %10d %9d %9.3f %9.3f %7.2f\n", n, attrs, as.integer(res$one[1, 2]),
                med(res, "one"), med(res, "steps"), ratio(res, "steps", "one")))
  }
}

cat("\nmemory: peak resident size of a refinement, per face: a fresh R process less its peak",
    "before the run, CGAL(R) less its peak on a tiny mesh\n")
cat(sprintf("%8s %14s %14s %7s\n", "target", "vorabel B/face", "CGAL B/face", "ratio"))
mem_script <- tempfile(fileext = ".R")
writeLines(c(
  "suppressPackageStartupMessages(library(vorabel))",
  "source('bench/holes.R')",
  "hwm <- function() { l <- grep('^VmHWM:', readLines('/proc/self/status'), value = TRUE);",
  "  as.numeric(strsplit(trimws(sub('VmHWM:', '', l)), ' +')[[1]][1]) }",
  "n <- as.numeric(commandArgs(TRUE)[1]); h <- holes_mesh()",
  "invisible(gc()); before <- hwm()",
  "invisible(vora_refine(h$mesh, min_angle = 20.7, max_area = 10000 / n, holes = h$seeds,",
  "                      progress = FALSE))",
  "cat(before, hwm(), vora_counts(h$mesh)$faces, '\\n')"
), mem_script)
base_empty <- median(replicate(3, baseline("r", "refine", 100)[3]))
for (n in if (full) c(1e5, 1e6) else 1e5) {
  res <- interleaved(list(
    vorabel = function() {
      r <- scan(text = system2(rscript, c(mem_script, format(n, scientific = FALSE)),
                               stdout = TRUE), quiet = TRUE)
      (r[2] - r[1]) * 1024 / r[3]
    },
    r = function() {
      b <- baseline("r", "refine", n)
      (b[3] - base_empty) * 1024 / b[2]
    }))
  cat(sprintf("%8.0f %14.0f %14.0f %7.2f\n", n, med(res, "vorabel"), med(res, "r"),
              ratio(res, "vorabel", "r")))
}

cat("\nprogress bar: vora_refine(progress = TRUE) against progress = FALSE, one attribute\n")
if (requireNamespace("cli", quietly = TRUE)) {
  cat(sprintf("%8s %9s %9s %9s %7s %12s\n", "target", "faces", "FALSE", "TRUE", "ratio",
              "same tables"))
  for (n in if (full) c(1e5, 6.3e5) else 1e5) {
    area <- 10000 / n
    tables <- list()
    run <- function(progress) function() {
      h <- holes_mesh("z")
      t <- time(vora_refine(h$mesh, min_angle = 20.7, max_area = area, holes = h$seeds,
                            progress = progress))
      tables[[as.character(progress)]] <<- vora_tables(h$mesh)
      c(t, vora_counts(h$mesh)$faces)
    }
    res <- interleaved(list(quiet = run(FALSE), shown = run(TRUE)))
    cat(sprintf("%8.0f %9d %9.3f %9.3f %7.2f %12s\n", n, as.integer(res$quiet[1, 2]),
                med(res, "quiet"), med(res, "shown"), ratio(res, "shown", "quiet"),
                identical(tables[["FALSE"]], tables[["TRUE"]])))
  }
} else {
  cat("  (skipped: the cli package is not installed)\n")
}
cat(sprintf("\nload average at the end: %s\n", readLines("/proc/loadavg")))
