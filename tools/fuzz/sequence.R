# One fuzz sequence: `Rscript sequence.R SEED CALLS LOG` makes CALLS random
# calls on one mesh, checks the whole mesh after each, and logs each call's
# code before running it. Exit status: 0 passed, 3 unexpected error,
# 4 broken invariant.
args <- commandArgs(TRUE)
seed <- as.integer(args[1])
n_calls <- as.integer(args[2])
log_file <- args[3]
here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)))
suppressPackageStartupMessages(library(vorabel))
source(system.file("fuzz", "check.R", package = "vorabel"))
source(file.path(here, "calls.R"))
source(file.path(here, "generate.R"))

set.seed(seed)
frame <- fuzz_frames[[seed %% length(fuzz_frames) + 1]]
env <- new.env()
first <- if (runif(1) < 0.5) "m <- vora_mesh()" else "m <- vora_mesh('z')"
writeLines(sprintf("# seed %d, frame %s", seed, frame$name), log_file)
codes <- first
# Runs one logged call and checks the mesh after it.
one_call <- function(code) {
  cat(code, "\n", sep = "", file = log_file, append = TRUE)
  r <- run_call(code, env)
  if (startsWith(r, "error:")) {
    cat("# unexpected ", gsub("\n", " | ", r), "\n", sep = "", file = log_file, append = TRUE)
    quit(status = 3)
  }
  found <- tryCatch(mesh_violations(env$m), error = function(e) paste("checker:", conditionMessage(e)))
  if (length(found)) {
    cat("# invalid mesh: ", gsub("\n", " | ", paste(found, collapse = "; ")), "\n", sep = "", file = log_file,
        append = TRUE)
    quit(status = 4)
  }
  r
}

# The criteria of the last refinement that succeeded, as R arguments; NULL
# when a refinement was refused since (its criteria are then unknown here).
refine_args <- NULL
for (i in seq_len(n_calls)) {
  fuzz_state$pending_args <- NULL
  code <- if (i == 1) first else random_call(env$m, frame)
  r <- one_call(code)
  runs <- grepl("vora_refine|vora_step", code)
  if (!is.null(fuzz_state$pending_args)) {
    refine_args <- if (r == "ok") fuzz_state$pending_args else NULL
  }
  if (runs && r == "ok" && !is.null(refine_args)) {
    one_call(sprintf("check_fresh_counts(m, %s)", refine_args))
  }
}
quit(status = 0)
