# A thin rectangle: its two first triangles have angles of 14 degrees.
square_mesh <- function(attributes = character()) {
  m <- vora_mesh(attributes)
  values <- if (length(attributes)) data.frame(1:4, row.names = NULL)
  if (length(attributes)) names(values) <- attributes
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 1, 1), values)
  m
}

test_that("summary gives the quality quantiles and the count below the angle asked for", {
  cases <- list(
    list(label = "full run", angle = 30, steps = Inf),
    list(label = "budget used up", angle = 32, steps = 2)
  )
  for (case in cases) {
    m <- square_mesh()
    vora_refine(m, min_angle = case$angle, max_area = 0.2, steps = case$steps, progress = FALSE)
    q <- vora_quality(m)
    s <- summary(m)$quality
    expect_equal(s$quantiles["min_angle", ], quantile(q$min_angle), label = case$label)
    expect_equal(s$quantiles["area", ], quantile(q$area), label = case$label)
    below <- sum(q$min_angle < case$angle)
    expect_equal(s$below, below, label = case$label)
    expect_output(print(m), sprintf("below %g degrees: %d of %d triangles", case$angle, below,
                                    nrow(q)), fixed = TRUE)
  }
  expect_gt(s$below, 0)
  vora_step(m, progress = FALSE)
  expect_equal(summary(m)$quality$below, 0L)
})

test_that("summary counts none below an angle before any refinement, and skips an empty mesh", {
  m <- square_mesh()
  expect_true(is.na(summary(m)$quality$below))
  expect_false(grepl("below", paste(capture.output(print(m)), collapse = "\n")))
  expect_null(summary(vora_mesh())$quality)
})

test_that("plot colours by a quality column, an attribute of that name first", {
  m <- square_mesh("min_angle")
  vora_refine(m, max_area = 0.5, progress = FALSE)
  # The attribute colours the triangles, not the quality column of its name;
  # the quality column fills by its own values.
  q <- vora_quality(m)
  for (fill in c("min_angle", "radius_edge")) {
    col <- drawn(plot(m, fill = fill))$polygon[[1]]$col
    val <- if (fill == "min_angle") vorabel:::domain_triangles(m, NULL)$means$min_angle else q[[fill]]
    shade <- match(col, default_palette)
    expect_true(all(diff(shade[order(val)]) >= 0), info = fill)
    # The ends of a range take the palette's ends; a flat range its middle.
    expect_equal(range(shade), if (diff(range(val)) > 0) c(1, 64) else c(32, 32), info = fill)
  }
  tb <- vorabel:::domain_triangles(m, NULL)
  expect_equal(vorabel:::fill_values(m, tb, "min_angle"), tb$means$min_angle)
  expect_equal(vorabel:::fill_values(square_mesh(), vorabel:::domain_triangles(square_mesh(), NULL),
                                     "min_angle"), vora_quality(square_mesh())$min_angle)
  expect_error(plot(m, fill = "nope"), "a column of vora_quality()", fixed = TRUE)
})

test_that("the native summary and lacking count equal the figures of the quality and vertex tables", {
  ns <- asNamespace("vorabel")
  m <- vora_mesh(c("a", "b"))
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(a = 1:4, b = 4:1))
  vora_add_polygon(m, c(1, 2, 2, 1), c(1, 1, 2, 2), data.frame(a = 1:4, b = 4:1))
  vora_add_points(m, c(0.5, 3.5, 2.5), c(0.5, 2.5, 0.3), data.frame(a = c(NA, 1, 2), b = c(1, NA, 2)))
  vora_add_points(m, 3, 0.7, data.frame(a = 1, b = 2))
  figures <- function(domain) {
    ns$quality_figures(vora_quality(m, domain), attr(m, "vora_min_angle", exact = TRUE))
  }
  lacking <- function() {
    v <- vora_vertices(m)
    miss <- is.na(as.matrix(v[c("a", "b")]))
    list(n = sum(rowSums(miss) > 0), total = nrow(v), names = c("a", "b")[colSums(miss) > 0])
  }
  steps <- list(function() NULL,
                function() vora_refine(m, min_angle = 28, max_area = 0.05),
                function() vora_refine(m, min_angle = 20, holes = cbind(1.5, 1.5)),
                function() vora_remove_points(m, 9))
  for (k in seq_along(steps)) {
    steps[[k]]()
    expect_identical(ns$summarise_quality(m), figures(NULL), info = k)
    expect_identical(ns$lacking_values(m), lacking(), info = k)
  }
  # Counted with an odd number of triangles, where the median is one of them.
  odd <- vora_mesh()
  vora_add_points(odd, c(0, 2, 1, 1, 0.9), c(0, 0, 2, 0.5, 1))
  expect_identical(nrow(vora_quality(odd)) %% 2L, 1L)
  expect_identical(ns$summarise_quality(odd), ns$quality_figures(vora_quality(odd), NULL))
})
