skip_if_not_installed("cli")

# The bar's positions as cli's logger reports them: done and total per line,
# from the first update on.
bar_positions <- function(expr) {
  old <- options(cli.progress_handlers_only = "logger", cli.progress_show_after = 0,
                 cli.dynamic = FALSE)
  on.exit(options(old))
  lines <- utils::capture.output(force(expr), type = "output")
  lines <- lines[!grepl(" created$", lines)]
  hits <- regmatches(lines, regexec("([0-9]+)/([0-9]+|NA) ", lines))
  pos <- do.call(rbind, lapply(Filter(length, hits), function(h) suppressWarnings(as.numeric(h[2:3]))))
  colnames(pos) <- c("done", "total")
  pos
}

test_that("the bar ends at the run's total: all of it, the share a budget left, and carried on", {
  m <- vora_mesh()
  vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
  first <- bar_positions(vora_refine(m, max_area = 0.01, steps = 100, progress = TRUE))
  end <- first[nrow(first), ]
  expect_equal(end[["done"]], 100)
  # A budget ends the run at its share of the estimated total, which is
  # near what the whole run inserts.
  whole <- vora_mesh()
  vora_add_polygon(whole, c(0, 4, 4, 0), c(0, 0, 3, 3))
  all <- vora_refine(whole, max_area = 0.01, progress = FALSE)
  expect_equal(end[["total"]], all, tolerance = 0.25)
  # vora_step() continues the bar where the budgeted run left it.
  expect_equal(attr(m, "vora_progress_run"), list(done = 100, total = end[["total"]]))
  more <- bar_positions(vora_step(m, 100, progress = TRUE))
  expect_equal(more[nrow(more), "done"], c(done = 200))
  # A run that finishes ends at 100%, counting the vertices of its earlier steps.
  rest <- bar_positions(n <- vora_step(m, progress = TRUE))
  expect_equal(unname(rest[nrow(rest), ]), c(200 + n, 200 + n))
  # A new refinement starts a new bar.
  again <- bar_positions(k <- vora_refine(m, max_area = 0.005, progress = TRUE))
  expect_equal(unname(again[nrow(again), ]), c(k, k))
  expect_lt(again[1, "done"], 200 + n)
})

test_that("the time left counts down while insertions go on at a steady rate", {
  # A run as the bar sees it every 0.2 s: 1000 insertions a second, the queue
  # growing for 10 s, then draining. After the first two seconds the time
  # left at the average rate never grows, but for one new estimate when the
  # vertices reach the capped total.
  now <- 0
  est <- vorabel:::progress_estimate(0, clock = function() now)
  t <- seq(0.2, 30, by = 0.2)
  done <- 1000 * t
  queued <- pmax(0, 4000 * pmin(t, 10) - 2500 * pmax(t - 10, 0))
  total <- vapply(seq_along(t), function(i) {
    now <<- t[i]
    est$update(done[i], queued[i])
  }, numeric(1))
  expect_true(all(total > done))
  eta <- (total - done) / (done / t)
  grows <- which(diff(eta) > 1e-9 & t[-1] > 2)
  expect_lte(length(grows), 1)
})

test_that("under a global area bound the expected total is close to what the run inserts", {
  # A square with a square hole, by the domain rule or by a seed point (a
  # third of the square, so that a total without the hole is far off).
  small <- list(x = c(1, 2, 2, 1), y = c(1, 1, 2, 2))
  large <- list(x = c(1, 3, 3, 1), y = c(0.5, 0.5, 2.5, 2.5))
  cases <- list(list(max_area = 0.05, domain = "evenodd", hole = small),
                list(max_area = 0.002, domain = "evenodd", hole = small),
                list(max_area = 0.002, domain = "nonzero", hole = large, holes = cbind(2, 1.5)))
  for (case in cases) {
    m <- vora_mesh()
    vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
    vora_add_polygon(m, case$hole$x, case$hole$y)
    seeds <- if (!is.null(case$holes)) list(x = case$holes[, 1], y = case$holes[, 2])
    prior <- vorabel:::area_prior(m, case$domain, case$max_area, seeds)
    n <- vora_refine(m, max_area = case$max_area, domain = case$domain, holes = case$holes,
                     progress = FALSE)
    # Coarse meshes put relatively more vertices on the boundary.
    expect_equal(prior, n, tolerance = 0.25, info = paste(case$max_area, case$domain))
  }
})
