plot_mesh <- function() {
  m <- vora_mesh("z")
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 2, 2), data.frame(z = c(0, 4, 4, 0)))
  vora_refine(m, max_area = 0.3, progress = FALSE)
  m
}

test_that("plot takes the usual graphical arguments", {
  m <- plot_mesh()
  pdf(NULL)
  on.exit(dev.off())
  plot(m, xlim = c(1, 2), ylim = c(0, 1), asp = NA, xlab = "east", main = "part", axes = FALSE)
  expect_equal(graphics::par("usr"), c(1 - 0.04, 2 + 0.04, -0.04, 1.04))
  plot(m, fill = "z", asp = 1)
  usr <- graphics::par("usr")
  expect_equal(diff(usr[1:2]) / diff(usr[3:4]),
               graphics::par("pin")[1] / graphics::par("pin")[2], tolerance = 1e-6)
})

test_that("add = TRUE draws over the current plot", {
  m <- plot_mesh()
  pdf(NULL)
  on.exit(dev.off())
  plot(c(-10, 10), c(-10, 10))
  usr <- graphics::par("usr")
  plot(m, fill = "z", add = TRUE, legend = FALSE)
  expect_identical(graphics::par("usr"), usr)
})

test_that("plot colours by region", {
  skip_if_not_installed("sf")
  skip_if_not_installed("wk")
  m <- vora_mesh()
  vora_add_sf(m, sf::st_sfc(sf::st_polygon(list(cbind(c(0, 1, 1, 0, 0), c(0, 0, 1, 1, 0)))),
                           sf::st_polygon(list(cbind(c(1, 2, 2, 1, 1), c(0, 0, 1, 1, 0))))))
  # One colour per input polygon, the same for all of its triangles.
  col <- drawn(plot(m, fill = "region"))$polygon[[1]]$col
  region <- vora_tables(m)$triangles$region
  expect_length(col, length(region))
  by_region <- lapply(split(col, region), unique)
  expect_equal(lengths(by_region), c(`1` = 1L, `2` = 1L))
  expect_false(by_region[[1]] == by_region[[2]])
  expect_error(plot(plot_mesh(), fill = "region"), "`fill` must name an attribute", fixed = TRUE)
})
