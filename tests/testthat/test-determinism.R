test_that("the same calls give the same mesh in separate processes", {
  script <- tempfile(fileext = ".R")
  writeLines(c(
    "library(vorabel)",
    "set.seed(11)",
    "m <- vora_mesh('z')",
    "x <- runif(60, 0, 10); y <- runif(60, 0, 10)",
    "ids <- vora_add_points(m, x, y, data.frame(z = x * y))",
    "vora_add_polygon(m, c(-1, 11, 11, -1), c(-1, -1, 11, 11), data.frame(z = rep(0, 4)))",
    "vora_add_segments(m, ids[1:8], ids[9:16])",
    "vora_refine(m, min_angle = 25, max_area = 0.5, progress = FALSE)",
    "vora_remove_segments(m, 1:2)",
    "vora_step(m)",
    "saveRDS(list(vora_tables(m), vora_counts(m)), Sys.getenv('VORA_OUT'))"
  ), script)
  outs <- replicate(2, tempfile(fileext = ".rds"))
  rscript <- file.path(R.home("bin"), "Rscript")
  for (i in seq_along(outs)) {
    # A different amount of heap in use before the mesh moves its addresses.
    code <- sprintf("junk <- lapply(seq_len(%d), runif); source('%s')", 200 * i, script)
    status <- system2(rscript, c("-e", shQuote(code)), env = paste0("VORA_OUT=", outs[i]),
                      stdout = FALSE, stderr = FALSE)
    expect_equal(status, 0L)
  }
  expect_identical(readRDS(outs[1]), readRDS(outs[2]))
})
