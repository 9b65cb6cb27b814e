test_that("workers of parallel mesh polygons as a serial loop does", {
  skip_on_os("windows")
  rings <- lapply(1:4, function(i) cbind(c(0, 1, 1, 0) + i, c(0, 0, 1, 1)))
  mesh_ring <- function(ring) vora_tables(vora_triangulate(ring, max_area = 0.05))
  expect_identical(parallel::mclapply(rings, mesh_ring, mc.cores = 2),
                   lapply(rings, mesh_ring))
})

test_that("a mesh saved without its state says how to keep it", {
  m <- vora_mesh()
  back <- unserialize(serialize(m, NULL, version = 2))
  expect_error(vora_counts(back), "no longer valid", fixed = TRUE)
  expect_error(vora_counts(back), "serialization format version 3", fixed = TRUE)
})
