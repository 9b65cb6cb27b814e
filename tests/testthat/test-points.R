test_that("new meshes keep their attribute names as given", {
  expect_identical(nat("attr_names", nat("new", character())), character())
  expect_identical(nat("attr_names", nat("new", c("a", "a", ""))), c("a", "a", ""))
  expect_identical(nat("attr_names", nat("new", NA_character_)), "NA")
  u <- nat("attr_names", nat("new", "d\u00e9bit"))
  expect_identical(Encoding(u), "UTF-8")
})

test_that("ids follow input order and are never reused", {
  m <- vora_mesh("a")
  expect_identical(vora_add_points(m, c(5, 0, 2), c(5, 0, 1), data.frame(a = 1:3)), 1:3)
  vora_remove_points(m, 2)
  expect_identical(vora_add_points(m, 9, 9, data.frame(a = 4)), 4L)
  v <- expect_valid_mesh(m)$vertices
  expect_identical(v$id, c(1L, 3L, 4L))
  expect_equal(v$a, c(1, 3, 4))
  expect_error(nat("remove_points", m, 2L), "vertex id 2 is not in the mesh", fixed = TRUE)
})

test_that("equal points share one vertex and keep the first attribute row", {
  m <- vora_mesh("a")
  ids <- vora_add_points(m, c(0, 1, 0, 1), c(0, 0, 1, 0), data.frame(a = c(1, 2, 3, 9)))
  expect_identical(ids, c(1L, 2L, 3L, 2L))
  again <- vora_add_points(m, c(0, 7), c(1, 7), data.frame(a = c(100, 5)))
  expect_identical(again, c(3L, 4L))
  v <- vora_vertices(m)
  expect_equal(v$a, c(1, 2, 3, 5))
  expect_equal(as.character(v$origin), rep("input", 4))
})

test_that("bad batches are refused before anything is inserted", {
  cases <- list(
    list(x = c(0, 1, NA), y = c(0, 1, 2), msg = "missing coordinates are not allowed"),
    list(x = c(0, 1, 2), y = c(0, 1, NaN), msg = "missing coordinates are not allowed"),
    list(x = c(0, Inf, 2), y = c(0, 1, 2), msg = "infinite coordinates are not allowed"),
    list(x = c(0, 1, 2), y = c(0, -Inf, 2), msg = "infinite coordinates are not allowed"),
    list(x = c(0, 1, 2), y = c(0, 1), msg = "y must have one value per x")
  )
  for (case in cases) {
    h <- nat("new", character())
    expect_error(nat("add_points", h, case$x, case$y, no_pa), case$msg, fixed = TRUE,
                 info = case$msg)
    expect_equal(nat("counts", h)$input, 0L)
  }
  h <- nat("new", c("a", "b"))
  expect_error(nat("add_points", h, c(0, 1), c(0, 1), matrix(0, 2, 1)),
               "PA must have one row per point and 2 columns", fixed = TRUE)
  expect_identical(nat("add_points", h, double(), double(), matrix(0, 0, 2)), integer())
  # A longer y is accepted, its extra values ignored; no attributes ignore PA.
  h0 <- nat("new", character())
  expect_identical(nat("add_points", h0, c(0, 1), c(0, 1, 5), matrix(0, 7, 3)), 1:2)
})

test_that("the triangles tile the convex hull, counterclockwise, deterministically", {
  set.seed(42)
  x <- runif(300)
  y <- runif(300)
  tabs <- lapply(1:2, function(i) {
    m <- vora_mesh()
    vora_add_points(m, x, y)
    expect_valid_mesh(m)
  })
  tr <- tabs[[1]]$triangles
  v <- tabs[[1]]$vertices
  a <- tri_area(v, tr)
  expect_true(all(a > 0))
  expect_equal(sum(a), hull_area(x, y), tolerance = 1e-12)
  expect_identical(tabs[[1]], tabs[[2]])
  # Co-circular points: the diagonal chosen is the same every time.
  grid <- expand.grid(x = 0:4, y = 0:4)
  t1 <- vora_tables({m <- vora_mesh(); vora_add_points(m, grid$x, grid$y); m})
  t2 <- vora_tables({m <- vora_mesh(); vora_add_points(m, grid$x, grid$y); m})
  expect_identical(t1, t2)
})

test_that("a point on a segment splits it; a point beside it does not", {
  m <- vora_mesh("a")
  ids <- vora_add_points(m, c(0, 2, 1, 1), c(0, 0, 1, -1), data.frame(a = 1:4))
  vora_add_segments(m, ids[1], ids[2])
  expect_identical(vora_add_points(m, 1, 0, data.frame(a = 7)), 5L)
  s <- expect_valid_mesh(m)$segments
  expect_equal(nrow(s), 2)
  expect_equal(s$segment, c(1L, 1L))
  expect_equal(as.character(vora_vertices(m)$origin[5]), "input")
  vora_add_points(m, 0.5, 1e-9, data.frame(a = 8))
  expect_equal(nrow(vora_segments(m)), 2)
})

test_that("among many equal points the first in input order wins, whatever the insertion order", {
  set.seed(5)
  base <- data.frame(x = runif(200), y = runif(200))
  pick <- sample(200, 600, replace = TRUE)
  pts <- base[pick, ]
  m <- vora_mesh("a")
  ids <- vora_add_points(m, pts$x, pts$y, data.frame(a = seq_along(pick)))
  first <- match(pick, pick)
  expect_identical(ids, match(first, unique(first)))
  v <- vora_vertices(m)
  expect_equal(v$a, unique(first))
})
