# Every way a call can fail part-way leaves a sound, continuable mesh.

lin <- function(x, y) 2 * x - 3 * y + 1

lin_square <- function() {
  x <- c(0, 2, 2, 0)
  y <- c(0, 0, 1, 1)
  m <- vora_mesh("a")
  vora_add_polygon(m, x, y, attributes = data.frame(a = lin(x, y)))
  m
}

# Every vertex carries the linear field, however it came to be.
expect_linear <- function(m, tolerance = 1e-12) {
  v <- vora_tables(m)$vertices
  expect_false(anyNA(v$a))
  expect_lt(max(abs(v$a - lin(v$x, v$y))), tolerance)
}

status <- function(m) vora_counts(m)$unrefined

# A sizing function that fails on its `fail_at`-th call with `failure`.
failing_size <- function(fail_at, failure) {
  calls <- 0
  fn <- function(x, y) {
    calls <<- calls + 1
    if (calls == fail_at) return(failure())
    0.01
  }
  environment(fn)
}

with_fault <- function(setting, code) {
  skip_without_test_hooks()
  Sys.setenv(VORABEL_TEST_FAULT = setting)
  on.exit(Sys.unsetenv("VORABEL_TEST_FAULT"))
  code
}

test_that("a run ended by its sizing function leaves numbered vertices and the old status", {
  # Calls made by a clean run after a budgeted one: the diagnosis makes the last.
  ref <- lin_square()
  vora_refine(ref, max_area = 0.05, steps = 10)
  counter <- failing_size(Inf, NULL)
  vora_refine(ref, size = counter$fn)
  total <- counter$calls
  expect_gt(total, 500)
  expect_equal(status(ref)[["bad"]], 0L)

  boom <- function() stop("sizing failed")
  cases <- list(
    list(name = "initial scan", at = 5, failure = boom, message = "sizing failed"),
    list(name = "mid-run", at = 401, failure = boom, message = "sizing failed"),
    list(name = "diagnosis", at = total - 1, failure = boom, message = "sizing failed"),
    list(name = "wrong result", at = 401, failure = function() c(1, 2),
         message = "vora_refine(): `size` must return one number for one point")
  )
  for (case in cases) {
    m <- lin_square()
    vora_refine(m, max_area = 0.05, steps = 10)
    before <- status(m)
    expect_equal(before[["budgetHit"]], 1L, info = case$name)
    size <- failing_size(case$at, case$failure)
    err <- tryCatch(vora_refine(m, size = size$fn), error = identity)
    expect_true(startsWith(conditionMessage(err), case$message), info = case$name)
    expect_equal(size$calls, case$at, info = case$name)
    expect_identical(status(m), before, info = case$name)
    expect_valid_mesh(m)
    expect_linear(m)
    # The engine went with its unfinished queues: the next run scans afresh.
    size$fail_at <- Inf
    vora_step(m)
    expect_equal(status(m)[["bad"]], 0L, info = case$name)
    expect_equal(status(m)[["budgetHit"]], 0L, info = case$name)
    expect_valid_mesh(m)
    expect_linear(m)
  }
})

test_that("an R error keeps its condition and call on its way out of a run", {
  m <- lin_square()
  err <- tryCatch(
    vora_refine(m, max_area = 0.01, size = function(x, y) {
      stop(structure(class = c("sizing_error", "error", "condition"),
                     list(message = "custom", call = quote(sizer(x, y)))))
    }),
    sizing_error = identity)
  expect_s3_class(err, "sizing_error")
  expect_identical(conditionMessage(err), "custom")
  expect_identical(conditionCall(err), quote(sizer(x, y)))
  expect_valid_mesh(m)
})

test_that("a nested run whose sizing function fails unwinds its own run only", {
  reference <- function(touch_b) {
    a <- lin_square()
    b <- lin_square()
    calls <- 0
    size <- function(x, y) {
      calls <<- calls + 1
      if (touch_b && calls == 50) {
        res <- tryCatch(vora_refine(b, max_area = 0.01, size = function(x, y) stop("inner")),
                        error = conditionMessage)
        expect_identical(res, "inner")
      }
      0.005
    }
    # a's run goes on as if b's had never happened.
    vora_refine(a, min_edge = 0.04, size = size)
    list(a = a, b = b)
  }
  nested <- reference(TRUE)
  plain <- reference(FALSE)
  expect_identical(vora_tables(nested$a), vora_tables(plain$a))
  expect_identical(status(nested$a), status(plain$a))
  expect_valid_mesh(nested$a)
  b <- nested$b
  expect_valid_mesh(b)
  expect_linear(b)
  # b is no longer being refined: it takes edits and runs again.
  vora_add_points(b, 1, 0.5, attributes = data.frame(a = lin(1, 0.5)))
  vora_refine(b, max_area = 0.01)
  expect_equal(status(b)[["bad"]], 0L)
  expect_linear(b)
})

test_that("a nested failure that escapes both runs leaves both meshes sound", {
  a <- lin_square()
  b <- lin_square()
  size <- function(x, y) {
    vora_refine(b, max_area = 0.01, size = function(x, y) stop("inner"))
    0.02
  }
  expect_error(vora_refine(a, size = size), "inner", fixed = TRUE)
  for (m in list(a, b)) {
    expect_valid_mesh(m)
    expect_linear(m)
    vora_refine(m, max_area = 0.02)
    expect_equal(status(m)[["bad"]], 0L)
  }
})

test_that("a sizing function that keeps its arguments sees each call's own values", {
  # Kept as given, or as fresh copies: the same calls come in the same order.
  record <- function(keep) {
    seen <- list()
    vora_refine(lin_square(), size = function(x, y) {
      seen[[length(seen) + 1]] <<- keep(c(x = x, y = y), x, y)
      0.05
    }, steps = 20)
    seen
  }
  as_given <- record(function(copy, x, y) list(x, y))
  copies <- record(function(copy, x, y) unname(as.list(copy)))
  expect_gt(length(as_given), 20)
  expect_gt(length(unique(as_given)), length(as_given) / 2)
  expect_identical(as_given, copies)
})

test_that("points and segments inserted before a failure are numbered with their values", {
  set.seed(3)
  x <- runif(12, 0.1, 1.9)
  y <- runif(12, 0.1, 0.9)
  m <- lin_square()
  with_fault("6", {
    expect_error(vora_add_points(m, x, y, attributes = data.frame(a = lin(x, y))),
                 "forced failure (test hook)", fixed = TRUE)
  })
  v <- vora_tables(m)$vertices
  expect_equal(sum(v$origin == "input"), 4 + 5)
  expect_identical(v$a, lin(v$x, v$y))
  expect_valid_mesh(m)

  m <- lin_square()
  ids <- vora_add_points(m, x, y, attributes = data.frame(a = lin(x, y)))
  with_fault("4", {
    expect_error(vora_add_segments(m, ids[1:6], ids[7:12]), "forced failure (test hook)",
                 fixed = TRUE)
  })
  n <- vora_counts(m)
  expect_equal(n$segments, 4 + 3)
  expect_valid_mesh(m)
  expect_linear(m, tolerance = 1e-9)
})

test_that("a long failure message is cut to 8191 characters, an unknown one named so", {
  long <- paste0("forced failure (test hook)", strrep(".", 9000))
  cases <- list(list(setting = "3:long", message = long),
                list(setting = "3:unknown", message = "C++ error (unknown cause)"))
  for (case in cases) {
    m <- lin_square()
    with_fault(case$setting, {
      e <- tryCatch(vora_add_points(m, c(0.5, 1, 1.5), c(0.5, 0.5, 0.5),
                                    attributes = data.frame(a = lin(c(0.5, 1, 1.5), 0.5))),
                    error = identity)
    })
    msg <- conditionMessage(e)
    # The wrappers pass on 8191 characters at most; R keeps 8190 of them
    # when it signals the condition to a handler.
    expect_true(nchar(msg) <= 8191 && nchar(msg) >= min(8190, nchar(case$message)),
                info = case$setting)
    expect_identical(msg, substr(case$message, 1, nchar(msg)), info = case$setting)
    expect_null(conditionCall(e))
    # The points inserted before the failure stay, numbered.
    expect_equal(vora_counts(m)$input, 4 + 2, info = case$setting)
    expect_valid_mesh(m)
  }
})

test_that("a CGAL failure mid-run numbers the run's vertices and keeps the old status", {
  m <- lin_square()
  vora_refine(m, max_area = 0.002, steps = 10)
  before <- status(m)
  with_fault("300", {
    expect_error(vora_step(m), "forced failure (test hook)", fixed = TRUE)
  })
  expect_identical(status(m), before)
  expect_gt(vora_counts(m)$steiner, 200)
  expect_valid_mesh(m)
  expect_linear(m)
  vora_step(m)
  expect_equal(status(m)[["bad"]], 0L)
})

test_that("a triangulation broken by a failure is rebuilt with every vertex and segment", {
  # Segments crossing at right angles, so that refinement can meet every bound.
  x <- c(0.5, 0.5, 1.5, 1.5, 0.2, 1.8, 1.0, 1.0, 0.3, 1.7)
  y <- c(0.2, 0.8, 0.2, 0.8, 0.5, 0.5, 0.2, 0.8, 0.3, 0.7)
  setup <- function() {
    m <- lin_square()
    ids <- vora_add_points(m, x[1:8], y[1:8], attributes = data.frame(a = lin(x[1:8], y[1:8])))
    vora_add_segments(m, ids[c(1, 3, 5)], ids[c(2, 4, 6)])
    vora_refine(m, max_area = 0.1)
    m
  }
  cases <- list(
    list(name = "add points", setting = "2:break", call = function(m) {
      vora_add_points(m, x[9:10], y[9:10], attributes = data.frame(a = lin(x[9:10], y[9:10])))
    }),
    list(name = "add segments", setting = "1:break", call = function(m) {
      vora_add_segments(m, 11, 12)
    }),
    list(name = "refine", setting = "40:break", call = function(m) {
      vora_refine(m, max_area = 0.01)
    }),
    list(name = "refine, a neighbour unset", setting = "40:unlink", call = function(m) {
      vora_refine(m, max_area = 0.01)
    }),
    list(name = "remove segments", setting = "1:break", call = function(m) {
      vora_remove_segments(m, 5)
    })
  )
  for (case in cases) {
    m <- setup()
    old <- vora_tables(m)$vertices
    old_segments <- vora_input_segments(m)
    with_fault(case$setting, {
      expect_error(case$call(m),
                   "the mesh was rebuilt after a failed operation: forced failure (test hook)",
                   fixed = TRUE, info = case$name)
    })
    expect_valid_mesh(m)
    expect_linear(m, tolerance = 1e-9)
    v <- vora_tables(m)$vertices
    kept <- v[match(old$id, v$id), ]
    rownames(kept) <- rownames(old) <- NULL
    expect_identical(kept, old, info = case$name)
    # The segment being removed may count as removed; every other one stays.
    now <- vora_input_segments(m)
    expect_true(identical(now, old_segments) ||
                identical(now, old_segments[-5, , drop = FALSE]), info = case$name)
    vora_refine(m, max_area = 0.02)
    expect_equal(status(m)[["bad"]], 0L, info = case$name)
    expect_valid_mesh(m)
  }
})
