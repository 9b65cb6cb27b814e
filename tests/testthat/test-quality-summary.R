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
