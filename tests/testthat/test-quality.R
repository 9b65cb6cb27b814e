test_that("an equilateral triangle has angles of 60", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 0.5), c(0, 0, sqrt(3) / 2))
  q <- vora_quality(m)
  expect_s3_class(q, "vora_quality")
  expect_equal(unclass(q[1, ]), list(min_angle = 60, max_angle = 60, area = sqrt(3) / 4,
                                     longest_edge = 1, radius_edge = 1 / sqrt(3)),
               tolerance = 1e-12, ignore_attr = TRUE)
})

test_that("angles, areas and ratios agree over a refined mesh", {
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 4, 4, 0, 2), c(0, 0, 3, 3, 1.2))
  vora_refine(m, min_angle = 25, max_area = 0.1)
  tb <- vora_tables(m, "evenodd")
  q <- vora_quality(m, "evenodd")
  expect_equal(nrow(q), nrow(tb$triangles))
  # The third angle lies between the smallest and the largest.
  mid <- 180 - q$min_angle - q$max_angle
  expect_true(all(q$min_angle <= mid + 1e-9 & mid <= q$max_angle + 1e-9))
  expect_equal(q$min_angle, min_angles(tb$vertices, tb$triangles), tolerance = 1e-9)
  expect_equal(q$area, tri_area(tb$vertices, tb$triangles))
  expect_equal(sum(q$area), 9)
  # The shortest edge lies opposite the smallest angle (law of sines).
  expect_equal(q$radius_edge, 1 / (2 * sin(q$min_angle * pi / 180)), tolerance = 1e-9)
  expect_true(all(q$min_angle >= 25 - 1e-9))
})

test_that("hist draws an angle distribution", {
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
  vora_refine(m, max_area = 0.5)
  q <- vora_quality(m)
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  h <- hist(q, "max_angle")
  expect_s3_class(h, "histogram")
  expect_equal(sum(h$counts), nrow(q))
})

test_that("the measures equal the vectorised formulas in every frame and domain", {
  # A square with a nested square, refined with a hole in the ring: scaled
  # down and up, and shifted far from the origin, where the differences of
  # coordinates lose most of their digits.
  frames <- list(unit = c(1, 0), small = c(1e-12, 0), large = c(1e12, 0), offset = c(1, 1e12))
  for (frame in names(frames)) {
    f <- frames[[frame]]
    m <- vora_mesh()
    vora_add_polygon(m, f[2] + f[1] * c(0, 4, 4, 0), f[2] + f[1] * c(0, 0, 3, 3))
    vora_add_polygon(m, f[2] + f[1] * c(1, 2.5, 2.5, 1), f[2] + f[1] * c(1, 1, 2, 2))
    vora_refine(m, max_area = 0.05 * f[1]^2, holes = cbind(f[2] + 1.2 * f[1], f[2] + 1.5 * f[1]))
    for (domain in c("all", "nonzero", "evenodd", "holes")) {
      q <- vora_quality(m, domain)
      ref <- vorabel:::quality_of(vora_tables(m, domain))
      expect_identical(unclass(q), unclass(ref), info = paste(frame, domain))
      expect_identical(vora_quality(m, domain), q)
    }
  }
})

test_that("a large domain, measured in shares, gives the same doubles", {
  set.seed(3)
  m <- vora_mesh()
  vora_add_points(m, 1e12 + runif(1.2e5), runif(1.2e5))
  q <- vora_quality(m)
  expect_gt(nrow(q), 2e5)
  expect_identical(unclass(q), unclass(vorabel:::quality_of(vora_tables(m))))
})
