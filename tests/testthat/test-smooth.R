test_that("smoothing moves only free Steiner vertices and improves the demo's angles", {
  lake <- read.csv(system.file("extdata", "lake.csv", package = "vorabel"))
  rings <- lapply(c("shore", "island1", "island2"), function(p) lake[lake$part == p, c("x", "y")])
  for (method in c("lloyd", "odt")) {
    m <- vora_mesh("z")
    for (r in rings) vora_add_polygon(m, r$x, r$y, data.frame(z = r$x + 2 * r$y))
    dots <- lake[lake$part == "sounding", ]
    vora_add_points(m, dots$x, dots$y, data.frame(z = dots$x + 2 * dots$y))
    vora_refine(m, min_angle = 25, max_area = 0.4, domain = "evenodd", progress = FALSE)
    before <- vora_tables(m)
    s <- vora_smooth(m, method, sweeps = 8)
    expect_valid_mesh(m)
    after <- vora_tables(m)
    v0 <- before$vertices
    v1 <- after$vertices
    expect_identical(v1$id, v0$id, info = method)
    on_segment <- v0$id %in% v0$id[c(before$segments$v0, before$segments$v1)]
    fixed <- v0$origin != "steiner" | on_segment
    expect_identical(v1$x[fixed], v0$x[fixed], info = method)
    expect_identical(v1$y[fixed], v0$y[fixed], info = method)
    moved <- v1$x != v0$x | v1$y != v0$y
    expect_identical(sum(moved), s$vertices, info = method)
    expect_gt(s$vertices, 0)
    # Every constraint as it was: the same segments between the same points.
    seg <- function(tb) {
      v <- tb$vertices
      s <- tb$segments
      sort(paste(s$segment, pmin(v$id[s$v0], v$id[s$v1]), pmax(v$id[s$v0], v$id[s$v1])))
    }
    expect_identical(seg(after), seg(before), info = method)
    expect_equal(sum(abs(tri_area(v1, after$triangles))), sum(abs(tri_area(v0, before$triangles))),
                 info = method)
    # Values come again from the linear field the mesh held before.
    expect_equal(v1$z, v1$x + 2 * v1$y, info = method)
    expect_gt(s$mean_angle[2], s$mean_angle[1])
  }
  expect_error(vora_smooth(m, sweeps = -1), "`sweeps` must be a number, 0 or more", fixed = TRUE)
})
