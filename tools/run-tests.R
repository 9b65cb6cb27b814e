# Runs the test suite against the installed package and prints the summary line.
suppressPackageStartupMessages({
  library(testthat)
  library(vorabel)
})
# The development suite runs the tests that CRAN's machines skip.
if (!nzchar(Sys.getenv("NOT_CRAN"))) Sys.setenv(NOT_CRAN = "true")
results <- test_dir("tests/testthat", reporter = "summary", stop_on_failure = FALSE,
                    package = "vorabel", load_package = "installed")
# A test is broken when any of its results failed or errored: testthat's own
# data frame looks at a test's last result only, so an error followed by an
# expectation (the checked wrappers check the mesh on exit) would pass there.
kinds <- lapply(results, function(t) vapply(t$results, function(e) class(e)[1], ""))
broken <- vapply(kinds, function(k) any(k %in% c("expectation_failure", "expectation_error")), NA)
skipped <- !broken & vapply(kinds, function(k) any(k == "expectation_skip"), NA)
passed <- sum(!broken & !skipped)
failed <- sum(broken)
cat(sprintf("%d passed, %d failed, %d skipped\n", passed, failed, sum(skipped)))
quit(status = if (failed > 0) 1 else 0)
