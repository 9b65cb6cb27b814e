# The tables of fixed cases, pinned by digest: work on the engine's speed must
# leave every coordinate and every row as it was. Crossing segments and
# refinements of the 20-holes square, in four coordinate frames. A change that
# means to alter the meshes prints the new digests with
# `Rscript -e 'library(vorabel); source("tests/testthat/test-digests.R")'`.
tables_digest <- function(m) {
  f <- tempfile()
  on.exit(unlink(f))
  con <- file(f, "wb")
  serialize(vora_tables(m, "all"), con, xdr = TRUE, version = 2)
  close(con)
  unname(tools::md5sum(f))
}
frames <- list(unit = c(1, 0), tiny = c(1e-12, 0), huge = c(1e12, 0), offset = c(1, 1e12))

crossings_case <- function(frame) {
  set.seed(5)
  k <- 80
  m <- vora_mesh()
  x <- frame[2] + frame[1] * runif(2 * k)
  y <- frame[2] + frame[1] * runif(2 * k)
  ids <- vora_add_points(m, x, y)
  vora_add_segments(m, ids[1:k], ids[k + 1:k])
  m
}
holes_case <- function(frame) {
  m <- vora_mesh()
  ring <- function(x0, y0, s) {
    vora_add_polygon(m, frame[2] + frame[1] * (x0 + c(0, s, s, 0)),
                     frame[2] + frame[1] * (y0 + c(0, 0, s, s)))
  }
  ring(0, 0, 100)
  seeds <- NULL
  for (i in 0:19) {
    x0 <- 8 + (i %% 5) * 19
    y0 <- 10 + (i %/% 5) * 22
    ring(x0, y0, 6)
    seeds <- rbind(seeds, frame[2] + frame[1] * c(x0 + 3, y0 + 3))
  }
  vora_refine(m, min_angle = 20.7, max_area = 2 * frame[1]^2, holes = seeds, progress = FALSE)
  m
}

expected <- c(
  crossings.unit = "fc202e3f7a3ef0d75f4dbd59f2bc76ed",
  crossings.tiny = "3cbea011d8ef451553767e4770c456ab",
  crossings.huge = "1b2a1e8fc606c9c8334b099c594b15fc",
  crossings.offset = "784f50cfdff07194647bfb4dce7efba3",
  holes.unit = "c0fb423cf436b1cea567bbfd49bae025",
  holes.tiny = "ecb81c1d3a456af93e4ded62193a8445",
  holes.huge = "9fdda7f718c3d01c35d3be7dbc3116a0",
  holes.offset = "74b16b05aa7ee50a52ecf1305ff348a9"
)

digests <- function() {
  out <- character()
  for (frame in names(frames)) {
    out[[paste0("crossings.", frame)]] <- tables_digest(crossings_case(frames[[frame]]))
    out[[paste0("holes.", frame)]] <- tables_digest(holes_case(frames[[frame]]))
  }
  out[names(expected)]
}

if (exists("test_that")) {
  test_that("the tables of crossing segments and refinements keep their digests", {
    expect_identical(digests(), expected)
  })
} else {
  dput(digests())
}
