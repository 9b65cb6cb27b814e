# Readers that split their passes among threads, the summary's smallest
# angles measured with one atan2 where that suffices, and the domains of sf
# polygons selected by region.

# Every reader with a pass shared among threads, read fresh.
shared_reads <- function(m, qx, qy) {
  touch <- function() invisible(vora_add_points(m, numeric(), numeric()))
  ns <- asNamespace("vorabel")
  out <- list()
  for (code in 0:2) {
    touch()
    out[[paste("tables", code)]] <- .Call(ns$`_vorabel_vora_tables_cpp`, m, code)
  }
  touch()
  out$regions <- ns$face_regions(m, qx, qy, probes = TRUE)
  for (domain in c("all", "nonzero", "evenodd", "holes")) {
    touch()
    out[[paste("neighbours", domain)]] <- vora_neighbours(m, domain)
    touch()
    out[[paste("quality", domain)]] <- vora_quality(m, domain)
  }
  touch()
  out$summary <- summary(m)
  out$tables <- vora_tables(m)
  out
}

with_read_threads <- function(n, code) {
  old <- Sys.getenv("VORABEL_TEST_READ_THREADS", unset = NA)
  Sys.setenv(VORABEL_TEST_READ_THREADS = n)
  on.exit(if (is.na(old)) Sys.unsetenv("VORABEL_TEST_READ_THREADS") else
    Sys.setenv(VORABEL_TEST_READ_THREADS = old))
  code
}

test_that("readers split among threads read what one pass reads", {
  m <- vora_mesh("z")
  # Overlapping rings (counted and distinct depths differ), an island in a
  # lake, and a ring that shares an edge with the outer one.
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
  vora_add_polygon(m, c(1, 2, 2, 1), c(1, 1, 2, 2), data.frame(z = 1:4))
  vora_add_polygon(m, c(1.2, 1.8, 1.8, 1.2), c(1.2, 1.2, 1.8, 1.8), data.frame(z = 1:4))
  vora_add_polygon(m, c(2.5, 3.5, 3.5, 2.5), c(0.5, 0.5, 2.5, 2.5), data.frame(z = 1:4))
  vora_add_polygon(m, c(3, 3.8, 3.8, 3), c(0.2, 0.2, 1.5, 1.5), data.frame(z = 1:4))
  vora_add_polygon(m, c(0, 1, 1, 0), c(0, 0, 0.5, 0.5), data.frame(z = 1:4))
  vora_refine(m, max_area = 0.004, holes = cbind(1.5, 1.1), progress = FALSE)
  # Removed vertices leave free slots in the face container between shares.
  v <- vora_vertices(m)
  s <- vora_segments(m)
  free <- v$origin == "steiner" & !seq_len(nrow(v)) %in% c(s$v0, s$v1)
  vora_remove_points(m, v$id[free][seq(1, 400, by = 7)])
  expect_gt(vora_counts(m)$faces, 2000)
  qx <- c(1.5, 0.5, 3.1, 5)
  qy <- c(1.5, 0.25, 1, 5)
  one <- with_read_threads("1", shared_reads(m, qx, qy))
  for (n in c("2", "3", "7")) {
    expect_identical(with_read_threads(n, shared_reads(m, qx, qy)), one, info = n)
  }
  # Without the hook: the same as well (this mesh is read in one pass).
  expect_identical(shared_reads(m, qx, qy), one)
  expect_length(mesh_violations(m), 0)
})

test_that("the summary's smallest angles are the quality table's at near-equal corners", {
  ns <- asNamespace("vorabel")
  frames <- list(list(scale = 1, offset = 0), list(scale = 2^-40, offset = 0),
                 list(scale = 2^40, offset = 0), list(scale = 1, offset = 2^40))
  set.seed(11)
  # Six points, five on the hull: five triangles, so that the quartiles are
  # every triangle's smallest angle. A regular pentagon and its centre make
  # two equal angles per triangle; jitter from 1e-3 down to nothing makes
  # near ties, and a centre close to an edge a sliver.
  a <- 2 * pi * (0:4) / 5
  for (k in 1:60) {
    jitter <- if (k %% 6 == 0) 0 else 10^-runif(1, 3, 16)
    centre <- if (k %% 5 == 0) c(0.8 * cos(pi / 5), 0.8 * sin(pi / 5)) else c(0, 0)
    if (k %% 10 == 0) centre <- c(cos(pi / 5) * (1 - 1e-9), sin(pi / 5) * (1 - 1e-9))
    u <- c(cos(a), centre[1]) + jitter * rnorm(6)
    w <- c(sin(a), centre[2]) + jitter * rnorm(6)
    for (fr in frames) {
      m <- vora_mesh()
      vora_add_points(m, fr$offset + fr$scale * u, fr$offset + fr$scale * w)
      q <- vora_quality(m)
      if (nrow(q) != 5L) next
      expect_identical(ns$summarise_quality(m), ns$quality_figures(q, NULL),
                       info = paste(k, fr$scale, fr$offset))
    }
  }
})

test_that("the summary's quartiles are the quality table's among many equal values", {
  ns <- asNamespace("vorabel")
  # A lattice of right triangles (equal angles and areas) with a few points
  # moved: most values tie, a few lie apart, at both ends and inside.
  for (moved in c(0, 3, 40)) {
    set.seed(moved)
    g <- expand.grid(x = 0:80, y = 0:60)
    k <- sample(nrow(g), moved)
    g$x[k] <- g$x[k] + runif(moved, -0.3, 0.3)
    m <- vora_mesh()
    vora_add_points(m, g$x, g$y)
    expect_identical(ns$summarise_quality(m), ns$quality_figures(vora_quality(m), NULL),
                     info = moved)
  }
})

test_that("kept readers of sf polygon domains give what fresh ones give after every kind of edit", {
  skip_if_not_installed("sf")
  sq <- function(x0, y0, s) {
    sf::st_polygon(list(cbind(x0 + c(0, s, s, 0, 0), y0 + c(0, 0, s, s, 0))))
  }
  # Two features that overlap, one with a hole, and room outside both.
  holed <- sf::st_polygon(list(cbind(c(3, 6, 6, 3, 3), c(0, 0, 3, 3, 0)),
                               cbind(c(4, 5, 5, 4, 4), c(1, 1, 2, 2, 1))))
  polys <- sf::st_sf(z = c(1, 2), geometry = sf::st_sfc(sq(0, 0, 3.5), holed))
  m <- vora_mesh("z")
  suppressMessages(vora_add_sf(m, polys))
  qx <- seq(-0.5, 6.5, length.out = 29)
  qy <- seq(3.5, -0.5, length.out = 29)
  read <- function() {
    out <- list(tables = vora_tables(m), quality = vora_quality(m), summary = summary(m),
                neighbours = vora_neighbours(m), basis = vora_basis(m, qx, qy),
                text = capture.output(print(m)))
    for (domain in c("features", "all", "nonzero")) {
      out[[domain]] <- list(vora_tables(m, domain), vora_neighbours(m, domain),
                            vora_locate(m, qx, qy, domain))
    }
    if (!is.null(attr(m, "vora_holes", exact = TRUE))) out$holes <- vora_tables(m, "holes")
    out
  }
  fresh <- function() {
    vorabel:::forget_readers(m)
    read()
  }
  edits <- list(
    function() vora_refine(m, max_area = 0.3),
    function() vora_add_points(m, c(7, 7), c(0, 3), data.frame(z = 0:1)),
    function() vora_refine(m, max_area = 0.2, holes = cbind(4.5, 1.5)),
    function() vora_remove_points(m, vora_vertices(m)$id[nrow(vora_vertices(m))]),
    function() vora_step(m, 3))
  for (k in seq_along(edits)) {
    kept <- read()
    suppressMessages(edits[[k]]())
    expect_identical(read(), fresh(), info = paste("edit", k))
    expect_false(identical(kept$tables, vora_tables(m)), info = paste("edit", k))
  }
  # The features' rows: the first feature by row, all of them where they
  # overlap, none outside.
  tr <- vora_tables(m, "all")$triangles
  expect_true(all(lengths(tr$regions[!is.na(tr$region)]) >= 1))
  expect_true(any(lengths(tr$regions) == 2))
  expect_identical(nrow(vora_tables(m, "features")$triangles), sum(!is.na(tr$region)))
})
