# A lake (outer ring) with an island (inner ring).
lake <- function() {
  m <- vora_mesh()
  square_ring(m, s = 6)
  square_ring(m, 2, 2, 2)
  m
}

centroid_keys <- function(v, tr) {
  sort(paste(round((v$x[tr$v0] + v$x[tr$v1] + v$x[tr$v2]) / 3, 9),
             round((v$y[tr$v0] + v$y[tr$v1] + v$y[tr$v2]) / 3, 9)))
}

# The triangles each reader shows by default, as sorted centroid keys.
reader_keys <- function(m) {
  tb <- vora_tables(m)
  out <- list(tables = centroid_keys(tb$vertices, tb$triangles),
              triangles = centroid_keys(tb$vertices, vora_triangles(m)))
  if (requireNamespace("sf", quietly = TRUE) && requireNamespace("wk", quietly = TRUE)) {
    c <- sf::st_coordinates(sf::st_centroid(sf::st_geometry(vora_as_sf(m))))
    out$sf <- sort(paste(round(c[, 1], 9), round(c[, 2], 9)))
  }
  out
}

test_that("every reader shows the domain the mesh was last refined for", {
  inside_island <- function(keys) {
    xy <- matrix(as.numeric(unlist(strsplit(keys, " "))), ncol = 2, byrow = TRUE)
    any(xy[, 1] > 2 & xy[, 1] < 4 & xy[, 2] > 2 & xy[, 2] < 4)
  }
  cases <- list(
    unrefined = list(refine = NULL, domain = "nonzero", island = TRUE),
    nonzero = list(refine = list(), domain = "nonzero", island = TRUE),
    evenodd = list(refine = list(domain = "evenodd"), domain = "evenodd", island = FALSE),
    all = list(refine = list(domain = "all"), domain = "all", island = TRUE),
    holes = list(refine = list(holes = cbind(3, 3)), domain = "holes", island = FALSE)
  )
  for (nm in names(cases)) {
    m <- lake()
    cs <- cases[[nm]]
    if (!is.null(cs$refine)) do.call(vora_refine, c(list(m, max_area = 1, progress = FALSE), cs$refine))
    expect_identical(summary(m)$domain, cs$domain, info = nm)
    keys <- reader_keys(m)
    for (k in names(keys)) expect_identical(keys[[k]], keys$tables, info = paste(nm, k))
    tb <- vora_tables(m, cs$domain)
    expect_identical(keys$tables, centroid_keys(tb$vertices, tb$triangles), info = nm)
    expect_identical(inside_island(keys$tables), cs$island, info = nm)
  }
  expect_identical(summary(vora_mesh())$domain, "all")
})

test_that("holes leave out what each seed reaches, and nothing else", {
  m <- lake()
  square_ring(m, 10, 0, 2)  # a second, separate lake
  vora_refine(m, max_area = 0.5, holes = rbind(c(3, 3), c(11, 1)), progress = FALSE)
  tb <- vora_tables(m)
  v <- tb$vertices
  # The first lake less its island: the second lake holds a seed, and the
  # outside is reached from beyond the hull.
  expect_equal(sum(tri_area(v, tb$triangles)), 36 - 4)
  expect_true(all(tri_area(v, vora_triangles(m, "all")) > 0))
  expect_true(all(tri_area(v, tb$triangles) <= 0.5))
  expect_identical(vora_triangles(m), tb$triangles)
  expect_error(vora_tables(lake(), "holes"), "not refined with `holes`", fixed = TRUE)
})
