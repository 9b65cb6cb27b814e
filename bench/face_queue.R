# The engine's own queue of bad faces against CGAL's (VORABEL_CGAL_FACE_QUEUE=1),
# in one process: `R_LIBS=.lib Rscript bench/face_queue.R [seeds] [big] [first]`.
# First the fuzz harness's random call sequences, replayed under both queues
# with the tables and counts compared after every call; then large meshes,
# timed under both queues and compared at the end. Pass big = 0 to skip them.
# A sequence that differs leaves its calls in fuzz-out/queue-SEED.rds. To tell
# a difference of the queues from one of the process's history, the queue of
# the first run and of the replay can be chosen: QUEUE_GEN_CGAL (default FALSE)
# and QUEUE_REPLAY_CGAL (default TRUE); FUZZ_TRACE=1 names each seed on stderr.
suppressPackageStartupMessages(library(vorabel))
args <- commandArgs(TRUE)
n_seeds <- if (length(args) >= 1) as.integer(args[1]) else 40
big <- if (length(args) >= 2) as.integer(args[2]) else 1
first <- if (length(args) >= 3) as.integer(args[3]) else 1
source("tools/fuzz/calls.R")
source("tools/fuzz/generate.R")
queue <- function(cgal) Sys.setenv(VORABEL_CGAL_FACE_QUEUE = if (cgal) "1" else "")
state <- function(m) list(vora_tables(m, "all"), vora_counts(m))

# One fuzz sequence under the own queue, then its calls again under CGAL's;
# the first call after which the two differ, or 0.
fuzz_same <- function(seed, n_calls = 60) {
  set.seed(seed)
  frame <- fuzz_frames[[seed %% length(fuzz_frames) + 1]]
  queue(as.logical(Sys.getenv("QUEUE_GEN_CGAL", "FALSE")))
  env <- new.env()
  codes <- if (runif(1) < 0.5) "m <- vora_mesh()" else "m <- vora_mesh('z')"
  run_call(codes, env)
  seen <- list(state(env$m))
  for (i in seq_len(n_calls - 1)) {
    code <- random_call(env$m, frame)
    r <- run_call(code, env)
    # As the fuzz harness does, a sequence ends at its first unexpected error.
    if (startsWith(r, "error:")) break
    codes <- c(codes, code)
    seen[[i + 1]] <- state(env$m)
  }
  queue(as.logical(Sys.getenv("QUEUE_REPLAY_CGAL", "TRUE")))
  env <- new.env()
  for (i in seq_along(codes)) {
    run_call(codes[i], env)
    if (!identical(state(env$m), seen[[i]])) {
      dir.create("fuzz-out", showWarnings = FALSE)
      saveRDS(codes[seq_len(i)], sprintf("fuzz-out/queue-%d.rds", seed))
      return(i)
    }
  }
  0L
}
for (seed in seq(first, length.out = n_seeds)) {
  if (nzchar(Sys.getenv("FUZZ_TRACE"))) message("seed ", seed)
  at <- fuzz_same(seed)
  if (at > 0) cat(sprintf("fuzz seed %d: the queues differ after call %d\n", seed, at))
}
cat(sprintf("fuzz: %d sequences of up to 60 calls compared after every call\n", n_seeds))
if (big == 0) quit(status = 0)

source("bench/holes.R")
cases <- list(
  list(name = "holes 1e4", n = 1e4), list(name = "holes 1e5", n = 1e5),
  list(name = "holes 6.3e5", n = 6.3e5),
  list(name = "grid 1e5", n = 1e5, size = "grid"),
  list(name = "function 3e4", n = 3e4, size = "function"),
  list(name = "steps 1e5", n = 1e5, steps = 5000)
)
cat("case, faces, CGAL's queue (s), own queue (s), ratio, same tables and counts\n")
for (case in cases) {
  area <- 10000 / case$n
  size <- switch(if (is.null(case$size)) "none" else case$size,
    grid = list(x = seq(0, 100, 2), y = seq(0, 100, 2),
                z = outer(seq(0, 100, 2), seq(0, 100, 2), function(x, y) area * (1 + x / 50))),
    "function" = function(x, y) area * (1 + y / 50),
    NULL)
  one <- function(cgal) {
    queue(cgal)
    h <- holes_mesh(if (is.null(case$steps)) character() else "z")
    steps <- if (is.null(case$steps)) Inf else case$steps
    t <- system.time({
      vora_refine(h$mesh, min_angle = 20.7, max_area = if (is.null(size)) area else Inf,
                  size = size, holes = h$seeds, steps = steps, progress = FALSE)
      while (vora_counts(h$mesh)$unrefined[["budgetHit"]]) vora_step(h$mesh, steps)
    })[["elapsed"]]
    list(t = t, state = state(h$mesh))
  }
  a <- one(TRUE)
  b <- one(FALSE)
  cat(sprintf("%-14s %8d %7.3f %7.3f %5.2f %s\n", case$name, a$state[[2]]$faces, a$t, b$t,
              b$t / a$t, identical(a$state, b$state)))
}
queue(FALSE)
