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

test_that("fill, edge and segment arguments reach base graphics", {
  m <- plot_mesh()
  n <- nrow(vora_triangles(m))
  cases <- list(
    list(args = list(col = "lightblue"), polygon = list(col = "lightblue")),
    list(args = list(border = "white", lwd = 2), polygon = list(border = "white", lwd = 2)),
    list(args = list(border = NA), polygon = list(border = NA)),
    list(args = list(segments = "red"), segments = list(col = "red")),
    list(args = list(segments = FALSE), segments = NULL))
  for (case in cases) {
    d <- drawn(do.call(plot, c(list(m), case$args)))
    info <- paste(names(case$args), collapse = ", ")
    for (nm in names(case$polygon)) {
      expect_identical(d$polygon[[1]][[nm]], case$polygon[[nm]], info = info)
    }
    if ("segments" %in% names(case)) {
      if (is.null(case$segments)) expect_length(d$segments, 0)
      else expect_identical(d$segments[[1]]$col, case$segments$col, info = info)
    }
  }
  expect_error(plot(m, col = c("red", "blue")), "`col` must be one colour or one per triangle",
               fixed = TRUE)
})

test_that("palettes by name, function or colours, and legends by position or none", {
  m <- plot_mesh()
  blues <- grDevices::hcl.colors(64, "Blues")
  cases <- list(
    list(args = list(palette = "Blues"), colours = blues),
    list(args = list(palette = function(n) grDevices::gray.colors(n)),
         colours = grDevices::gray.colors(64)),
    list(args = list(palette = c("white", "red")),
         colours = grDevices::colorRampPalette(c("white", "red"))(64)))
  for (case in cases) {
    d <- drawn(do.call(plot, c(list(m, fill = "z"), case$args)))
    col <- d$polygon[[1]]$col
    expect_true(all(col %in% case$colours), info = class(case$args$palette))
    expect_true(all(c(case$colours[1], case$colours[64]) %in% col))
    # A field that varies gets at least six labelled classes.
    expect_gte(length(d$legend[[1]]$legend), 6)
  }
  for (where in c("bottomleft", "top", "right")) {
    expect_identical(drawn(plot(m, fill = "z", legend = where))$legend[[1]]$x, where)
  }
  expect_length(drawn(plot(m, fill = "z", legend = FALSE))$legend, 0)
  # Placed by itself, the legend goes beside the map where there is room, or
  # in a corner.
  at <- drawn(plot(m, fill = "z"))$legend[[1]]$x
  expect_true(is.list(at) && at$x >= 4 || at %in% c("topright", "bottomright", "bottomleft", "topleft"))
  expect_error(plot(m, fill = "z", palette = "nope"), "`palette` must be an hcl.colors() palette name",
               fixed = TRUE)
  expect_error(plot(m, fill = "z", legend = "middle"), "`legend` must be TRUE, FALSE or one of",
               fixed = TRUE)
})

test_that("a constant attribute is one colour, and unknown arguments warn once", {
  m <- vora_mesh("z")
  # 5 everywhere, up to one unit in the last place.
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 2, 2), data.frame(z = 5 + c(0, 1, 0, 1) * 2^-50))
  vora_refine(m, max_area = 0.3, progress = FALSE)
  d <- drawn(plot(m, fill = "z"))
  expect_length(unique(d$polygon[[1]]$col), 1)
  expect_length(d$legend[[1]]$legend, 1)
  warnings <- character()
  withCallingHandlers(drawn(plot(m, fill = "z", reset = FALSE, extent = 3)),
                      warning = function(w) {
                        warnings <<- c(warnings, conditionMessage(w))
                        invokeRestart("muffleWarning")
                      })
  expect_equal(warnings, "plot(): ignored arguments that are no graphical parameters: reset, extent")
  # With no value anywhere, no fill and no warning.
  blank <- vora_mesh("z")
  suppressMessages(vora_add_polygon(blank, c(0, 4, 4, 0), c(0, 0, 2, 2)))
  expect_warning(d <- drawn(plot(blank, fill = "z")), NA)
  expect_true(all(is.na(d$polygon[[1]]$col)))
})
