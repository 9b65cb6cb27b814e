# Runs the test suite against the installed package and prints the summary line.
suppressPackageStartupMessages({
  library(testthat)
  library(vorabel)
})
# The development suite runs the tests that CRAN's machines skip.
if (!nzchar(Sys.getenv("NOT_CRAN"))) Sys.setenv(NOT_CRAN = "true")
raw <- test_dir("tests/testthat", reporter = "summary", stop_on_failure = FALSE,
                package = "vorabel", load_package = "installed")
results <- as.data.frame(raw)
# testthat's error column looks at a test's last result only: an error inside
# a checked call is followed by the checker's expectation and would pass.
errored <- vapply(raw, function(t) {
  any(vapply(t$results, inherits, logical(1), "expectation_error"))
}, logical(1))
broken <- results$failed > 0 | results$error | errored
skipped <- !broken & results$skipped
passed <- sum(!broken & !skipped)
failed <- sum(broken)
cat(sprintf("%d passed, %d failed, %d skipped\n", passed, failed, sum(skipped)))
quit(status = if (failed > 0) 1 else 0)
