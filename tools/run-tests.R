# Runs the test suite against the installed package and prints the summary line.
suppressPackageStartupMessages({
  library(testthat)
  library(vorabel)
})
# The development suite runs the tests that CRAN's machines skip.
if (!nzchar(Sys.getenv("NOT_CRAN"))) Sys.setenv(NOT_CRAN = "true")
results <- as.data.frame(test_dir("tests/testthat", reporter = "summary",
                                  stop_on_failure = FALSE, package = "vorabel",
                                  load_package = "installed"))
broken <- results$failed > 0 | results$error
skipped <- !broken & results$skipped
passed <- sum(!broken & !skipped)
failed <- sum(broken)
cat(sprintf("%d passed, %d failed, %d skipped\n", passed, failed, sum(skipped)))
quit(status = if (failed > 0) 1 else 0)
