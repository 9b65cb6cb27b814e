# The fuzz harness: `Rscript tools/fuzz/run.R SEEDS CALLS JOBS [FIRST]` runs
# seeds FIRST.. FIRST+SEEDS-1, each as one sequence of CALLS random calls in
# its own R process under a time limit, and writes a replay script for every
# failing seed into fuzz-out/. The last line is the summary.
args <- commandArgs(TRUE)
n_seeds <- as.integer(args[1])
n_calls <- as.integer(args[2])
jobs <- as.integer(if (length(args) >= 3) args[3] else 2)
first <- as.integer(if (length(args) >= 4) args[4] else 1)
limit <- if (nzchar(Sys.getenv("FUZZ_TIMEOUT"))) Sys.getenv("FUZZ_TIMEOUT") else "120"
memory_kb <- if (nzchar(Sys.getenv("FUZZ_MEMORY_KB"))) Sys.getenv("FUZZ_MEMORY_KB") else "4000000"
here <- "tools/fuzz"
out <- "fuzz-out"
unlink(file.path(out, "replay-*.R"))
dir.create(out, showWarnings = FALSE)
rscript <- file.path(R.home("bin"), "Rscript")

one_seed <- function(seed) {
  log <- file.path(out, sprintf("log-%d.R", seed))
  # Under a memory limit, so that a run that allocates without end fails.
  status <- system2("bash", c("-c", shQuote(paste(
    "ulimit -v", memory_kb, "&& exec timeout -s KILL", limit, rscript,
    file.path(here, "sequence.R"), seed, n_calls, log))), stdout = FALSE, stderr = FALSE)
  outcome <- switch(as.character(status), "0" = "passed", "3" = "error", "4" = "violation",
                    "124" = "hang", "137" = "hang", "crash")
  if (outcome == "passed") {
    unlink(log)
  } else {
    lines <- readLines(log)
    calls <- lines[!startsWith(lines, "#")]
    note <- lines[startsWith(lines, "#")]
    writeLines(c(note, sprintf("# outcome: %s (status %d)", outcome, status),
                 "library(vorabel)",
                 "source(system.file('fuzz', 'check.R', package = 'vorabel'))",
                 sprintf("source('%s')", file.path(normalizePath(here), "calls.R")),
                 "env <- environment()",
                 sprintf("replay_call(%s, env)", vapply(calls, deparse, "", USE.NAMES = FALSE))),
               file.path(out, sprintf("replay-%d.R", seed)))
    unlink(log)
  }
  data.frame(seed = seed, outcome = outcome,
             last = if (outcome == "passed") "" else tail(calls, 1))
}

seeds <- seq(first, length.out = n_seeds)
res <- do.call(rbind, parallel::mclapply(seeds, one_seed, mc.cores = jobs,
                                         mc.preschedule = FALSE))
for (i in which(res$outcome != "passed")) {
  cat(sprintf("seed %d: %s at %s\n", res$seed[i], res$outcome[i], substr(res$last[i], 1, 120)))
}
tab <- table(factor(res$outcome, c("passed", "crash", "hang", "violation", "error")))
cat(sprintf("fuzz: %d seeds of %d calls: %d passed, %d crashes, %d hangs, %d violations, %d unexpected errors\n",
            n_seeds, n_calls, tab[["passed"]], tab[["crash"]], tab[["hang"]], tab[["violation"]],
            tab[["error"]]))
quit(status = if (tab[["passed"]] == n_seeds) 0 else 1)
