# Ctrl-C during a long run stops it promptly and leaves a sound, continuable mesh.

# The child refines a square far beyond what it could finish, reports when the
# interrupt reached R, then checks the mesh and continues it.
child_script <- '
args <- commandArgs(TRUE)
progress <- args[[1]] == "TRUE"
suppressPackageStartupMessages({
  library(testthat)
  library(vorabel)
})
source(args[[2]])
lin <- function(x, y) 2 * x - 3 * y + 1
m <- vora_mesh("a")
x <- c(0, 2, 2, 0)
y <- c(0, 0, 1, 1)
vora_add_polygon(m, x, y, attributes = data.frame(a = lin(x, y)))
vora_refine(m, max_area = 0.01, steps = 10)
before <- vora_counts(m)$unrefined
writeLines(as.character(Sys.getpid()), paste0(args[[3]], ".tmp"))
file.rename(paste0(args[[3]], ".tmp"), args[[3]])
ended <- NA_real_
outcome <- tryCatch({
  vora_refine(m, max_area = 1e-9, progress = progress)
  "completed"
}, interrupt = function(e) {
  ended <<- as.numeric(Sys.time())
  "interrupted"
})
steiner <- vora_counts(m)$steiner
# The interrupted run is the only one, with or without a progress bar: the
# status is that of the budgeted run before it.
kept_status <- identical(vora_counts(m)$unrefined, before)
checks <- tryCatch({
  expect_valid_mesh(m)
  v <- vora_tables(m)$vertices
  stopifnot(!anyNA(v$a), max(abs(v$a - lin(v$x, v$y))) < 1e-12)
  vora_step(m, 200)
  expect_valid_mesh(m)
  stopifnot(vora_counts(m)$steiner == steiner + 200)
  "ok"
}, error = function(e) conditionMessage(e))
saveRDS(list(outcome = outcome, ended = ended, steiner = steiner, checks = checks,
             kept_status = kept_status),
        paste0(args[[4]], ".tmp"))
file.rename(paste0(args[[4]], ".tmp"), args[[4]])
'

wait_for <- function(path, seconds) {
  limit <- Sys.time() + seconds
  while (!file.exists(path) && Sys.time() < limit) Sys.sleep(0.05)
  file.exists(path)
}

test_that("an interrupt ends a run within a second with a sound mesh", {
  skip_on_cran()
  skip_on_os("windows")
  script <- tempfile(fileext = ".R")
  writeLines(child_script, script)
  helper <- normalizePath(test_path("helper-fixtures.R"))
  rscript <- file.path(R.home("bin"), "Rscript")
  libs <- paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = .Platform$path.sep)))
  for (progress in c(FALSE, TRUE)) {
    pid_file <- tempfile()
    result_file <- tempfile()
    err_file <- tempfile()
    system2(rscript, c(shQuote(script), progress, shQuote(helper), shQuote(pid_file),
                       shQuote(result_file)),
            env = libs, wait = FALSE, stdout = FALSE, stderr = err_file)
    expect_true(wait_for(pid_file, 60), info = paste("progress", progress))
    pid <- as.integer(readLines(pid_file))
    # Whatever happens below, the child does not outlive the test.
    on.exit(tools::pskill(pid, tools::SIGKILL), add = TRUE)
    # Long enough for the run to be well under way; the mesh it leaves stays
    # small enough for the checks that follow to be quick.
    Sys.sleep(0.3)
    sent <- as.numeric(Sys.time())
    tools::pskill(pid, tools::SIGINT)
    expect_true(wait_for(result_file, 60), info = paste("progress", progress))
    r <- readRDS(result_file)
    expect_identical(r$outcome, "interrupted", info = paste("progress", progress))
    expect_lt(r$ended - sent, 1)
    expect_gt(r$steiner, 1000)
    expect_identical(r$checks, "ok", info = paste("progress", progress))
    expect_true(r$kept_status, info = paste("progress", progress))
    # One line says what the run had inserted.
    said <- grep("interrupted", readLines(err_file), value = TRUE)
    expect_length(said, 1)
    expect_match(said, "^vora_refine\\(\\): interrupted after inserting [0-9]+ vertices")
  }
})
