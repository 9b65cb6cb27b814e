# Meshes through saveRDS(), serialize() and vora_copy(): the same tables, and
# the same results of any later calls, as the mesh they came from.

sq <- function(x0, y0, s = 1) cbind(x0 + c(0, s, s, 0, 0), y0 + c(0, 0, s, s, 0))

# One mesh of every kind a user makes, each built afresh by its function.
mesh_kinds <- list(
  empty = function() vora_mesh("z"),
  points = function() {
    m <- vora_mesh(c("a", "b"))
    vora_add_points(m, c(0, 3, 1, 2, 0.5), c(0, 0, 2, 1, 1),
                    data.frame(a = 1:5, b = c(2, 4, 6, 8, 10)))
    m
  },
  collinear = function() {
    m <- vora_mesh("z")
    vora_add_points(m, 0:3, 0:3, data.frame(z = 0:3))
    m
  },
  crossings = function() {
    m <- vora_mesh("z")
    ids <- vora_add_points(m, c(0, 4, 4, 0, 2), c(0, 4, 0, 4, 5), data.frame(z = 1:5))
    vora_add_segments(m, ids[c(1, 3, 2)], ids[c(2, 4, 5)])
    m
  },
  removals = function() {
    m <- vora_mesh("z")
    ids <- vora_add_points(m, c(0, 4, 4, 0, 1, 3, 2), c(0, 0, 3, 3, 1, 2, 2.2),
                           data.frame(z = 1:7))
    segs <- vora_add_segments(m, ids[c(1, 2, 5, 1)], ids[c(2, 3, 6, 3)])
    vora_remove_segments(m, segs[2])
    vora_remove_points(m, ids[c(7, 4)])
    vora_add_points(m, 2.5, 0.5, data.frame(z = 9))
    m
  },
  attributes_na = function() {
    m <- vora_mesh(c("z", "w"))
    suppressMessages(vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3),
                                      data.frame(z = c(1, NA, 3, 4), w = NA)))
    vora_refine(m, max_area = 0.5, progress = FALSE)
    m
  },
  holes_budget = function() {
    m <- vora_triangulate(list(sq(0, 0, 4), sq(1, 1, 2)), min_angle = 25, max_area = 0.2,
                          holes = cbind(2, 2), steps = 25)
    m
  },
  size_function = function() {
    m <- vora_mesh("z")
    vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
    vora_refine(m, min_angle = 28, size = function(x, y) 0.05 + x / 10, steps = 40,
                progress = FALSE)
    m
  },
  max_edge = function() {
    m <- vora_mesh("z")
    vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
    vora_refine(m, min_angle = 22, max_edge = 0.6, steps = 25, progress = FALSE)
    m
  },
  # Two halves with bounds of their own, the run ended by its budget and
  # continued: the copy must go on with both regions' bounds.
  region_bounds = function() {
    m <- vora_mesh("z")
    vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
    ids <- vora_add_points(m, c(2, 2), c(0, 3))
    vora_add_segments(m, ids[1], ids[2])
    bounds <- data.frame(x = c(1, 3), y = 1.5, max_area = c(0.05, NA), max_edge = c(NA, 0.8),
                         attribute = c(7, 9))
    vora_refine(m, min_angle = 22, region_max_area = bounds, steps = 20, progress = FALSE)
    vora_step(m, 15, progress = FALSE)
    m
  }
)
if (requireNamespace("sf", quietly = TRUE)) {
  mesh_kinds$regions_crs <- function() {
    x <- sf::st_sf(z = c(1, 5), geometry = sf::st_sfc(
      sf::st_polygon(list(sq(0, 0, 4), sq(1, 1, 2))), sf::st_polygon(list(sq(4, 0, 2))),
      crs = 3857))
    m <- vora_mesh("z")
    vora_add_sf(m, x)
    vora_refine(m, min_angle = 25, max_area = 0.3, steps = 60, progress = FALSE)
    m
  }
  mesh_kinds$feature_bounds <- function() {
    x <- sf::st_sf(z = c(1, 5), geometry = sf::st_sfc(
      sf::st_polygon(list(sq(0, 0, 4))), sf::st_polygon(list(sq(4, 0, 2)))))
    m <- vora_mesh("z")
    vora_add_sf(m, x)
    vora_refine(m, min_angle = 22, region_max_area = c(NA, 0.04), steps = 30, progress = FALSE)
    m
  }
}

# Ways of sending a mesh elsewhere and back.
trips <- list(
  rds = function(m) {
    f <- tempfile(fileext = ".rds")
    on.exit(unlink(f))
    saveRDS(m, f)
    readRDS(f)
  },
  serialize = function(m) unserialize(serialize(m, NULL)),
  binary = function(m) unserialize(serialize(m, NULL, xdr = FALSE)),
  copy = vora_copy
)

# Everything a user reads from a mesh.
readings <- function(m) {
  a <- attributes(m)
  list(all = vora_tables(m, "all"), domain = vora_tables(m), counts = vora_counts(m),
       segments = vora_input_segments(m), names = vora_attribute_names(m),
       attributes = a[setdiff(names(a), c("vora_keeper", "vora_cache"))])
}

# A sequence of later calls, each result (or failure) recorded.
later_calls <- function(m) {
  try_call <- function(expr) tryCatch(expr, error = function(e) conditionMessage(e))
  out <- list(
    try_call(vora_step(m, 15, progress = FALSE)),
    ids <- vora_add_points(m, c(0.6, 2.9, 3.3, 0.4), c(0.3, 2.6, 0.2, 2.8)),
    try_call(vora_add_segments(m, ids[1], ids[2])),
    try_call(vora_refine(m, min_angle = 24, max_area = 0.4, steps = 30, progress = FALSE)),
    try_call(vora_step(m, 10, progress = FALSE)),
    try_call(vora_remove_points(m, ids[3])),
    try_call(vora_remove_segments(m, 1)),
    try_call(vora_step(m, progress = FALSE))
  )
  c(out, readings(m))
}

test_that("a mesh comes back whole and continues as the original does", {
  for (kind in names(mesh_kinds)) {
    for (way in names(trips)) {
      info <- paste(kind, way)
      m <- mesh_kinds[[kind]]()
      back <- trips[[way]](m)
      expect_s3_class(back, "vora_mesh")
      expect_identical(readings(back), readings(m), info = info)
      expect_valid_mesh(back)
      expect_identical(later_calls(back), later_calls(m), info = info)
      expect_valid_mesh(back)
    }
  }
})

test_that("a copy and a reloaded mesh are independent of the original", {
  m <- mesh_kinds$points()
  before <- vora_tables(m)
  for (way in names(trips)) {
    other <- trips[[way]](m)
    vora_add_points(other, 9, 9)
    expect_identical(vora_tables(m), before, info = way)
    expect_equal(nrow(vora_vertices(other)), nrow(before$vertices) + 1, info = way)
  }
})

test_that("the sizing of a budget-ended run survives a reload and still holds", {
  # Cause: the edge bound and the region bounds were once left out of the
  # saved state, so that a copy went on refining without them.
  m <- mesh_kinds$region_bounds()
  expect_equal(vora_counts(m)$unrefined[["budgetHit"]], 1L)
  back <- vora_copy(m)
  expect_identical(vora_step(back, progress = FALSE), vora_step(m, progress = FALSE))
  expect_identical(vora_tables(back), vora_tables(m))
  tb <- vora_tables(back)
  me <- tri_measures(tb)
  left <- tb$triangles$region_attribute == 7
  expect_identical(left, me$cx < 2)
  expect_true(all(tb$triangles$region_attribute[!left] == 9))
  expect_true(all(me$area[left] <= 0.05))
  expect_true(all(me$longest2[!left] <= 0.8^2))
  expect_gt(max(me$area[!left]), 0.05)
})

test_that("meshes saved in the earlier formats still load and continue", {
  # Budget-ended refinements saved by earlier versions (before the edge and
  # region bounds were kept, and before the columns were packed and the state
  # compressed), with the vertices and the number of triangles they had.
  for (format in 1:2) {
    saved <- readRDS(test_path("fixtures", sprintf("mesh-format-%d.rds", format)))
    old <- saved$mesh
    tb <- vora_tables(old, "all")
    o <- order(tb$vertices$x, tb$vertices$y)
    expect_identical(tb$vertices$x[o], saved$x, info = format)
    expect_identical(tb$vertices$y[o], saved$y, info = format)
    expect_identical(nrow(tb$triangles), saved$triangles, info = format)
    expect_valid_mesh(old)
    copy <- vora_copy(old)
    expect_identical(suppressMessages(later_calls(copy)), suppressMessages(later_calls(old)),
                     info = format)
    expect_valid_mesh(old)
  }
})

test_that("a budget-ended run continues after a reload as on the original", {
  m <- mesh_kinds$holes_budget()
  expect_true(vora_counts(m)$unrefined[["budgetHit"]] == 1)
  back <- unserialize(serialize(m, NULL))
  runs <- function(x) c(vora_step(x, 7, progress = FALSE), vora_step(x, progress = FALSE))
  expect_identical(runs(back), runs(m))
  expect_identical(vora_tables(back), vora_tables(m))
  expect_equal(vora_counts(back)$unrefined[["budgetHit"]], 0L)
})

test_that("a mesh inside other objects and twice in one object comes back once", {
  m <- mesh_kinds$crossings()
  back <- unserialize(serialize(list(a = m, b = m, t = vora_tables(m)), NULL))
  expect_identical(vora_tables(back$a), back$t)
  vora_add_points(back$a, 7, 7)
  expect_identical(vora_tables(back$b), vora_tables(back$a))
})

test_that("what readers kept for a mesh is never taken for its copy's", {
  # Cause: the readers' cache is tied to the mesh's edit stamp; a copy or a
  # reloaded mesh, edited as often as the original, must not see its tables.
  for (way in names(trips)) {
    m <- mesh_kinds$points()
    vora_tables(m)
    back <- trips[[way]](m)
    vora_add_points(back, 7, 7)
    vora_add_points(m, 8, 8)
    expect_identical(vora_vertices(back)$x[6], 7, info = way)
    expect_identical(vora_vertices(m)$x[6], 8, info = way)
  }
})

test_that("what readers keep for a mesh never travels with it", {
  # Cause: the kept tables sat in an attribute that R wrote with the mesh, so
  # a mesh once read was saved several times over.
  m <- mesh_kinds$holes_budget()
  read <- list(vora_tables(m, "all"), vora_tables(m), vora_quality(m), vora_neighbours(m),
               format(m), vora_locate(m, 1, 1))
  # A copy holds the same state and has kept nothing.
  expect_identical(length(serialize(m, NULL)), length(serialize(vora_copy(m), NULL)))
  back <- unserialize(serialize(m, NULL))
  expect_identical(list(vora_tables(back, "all"), vora_tables(back), vora_quality(back),
                        vora_neighbours(back), format(back), vora_locate(back, 1, 1)), read)
})

test_that("a bare handle still does not survive a save", {
  h <- nat("new", "z")
  back <- unserialize(serialize(h, NULL))
  expect_error(nat("counts", back), "no longer valid", fixed = TRUE)
})

# The saved bytes of a mesh, as the state routine writes them.
saved_state <- function(m, compress = TRUE) nat("save", m, compress)$state

test_that("damaged, truncated, newer and foreign states are refused", {
  m <- mesh_kinds$holes_budget()
  damaged <- "the saved mesh is damaged"
  set.seed(20)
  # Saved states are compressed; a copy's state is stored as it is.
  for (s in list(saved_state(m), saved_state(m, FALSE))) {
    for (k in 1:300) {
      bad <- s
      at <- sample(length(s), 1)
      bad[at] <- as.raw(bitwXor(as.integer(bad[at]), sample(255, 1)))
      expect_error(nat("load", bad, NULL), "saved", info = paste("flip at", at))
    }
    for (n in unique(c(0, 1, 7, 8, 31, 32, 33, sample(length(s) - 1, 100)))) {
      msg <- if (n < 8) "not a mesh saved by vorabel" else "truncated"
      expect_error(nat("load", s[seq_len(n)], NULL), msg, fixed = TRUE, info = n)
    }
    body <- s
    body[length(s) - 3] <- as.raw(bitwXor(as.integer(body[length(s) - 3]), 1L))
    expect_error(nat("load", body, NULL), damaged, fixed = TRUE)
    expect_error(nat("load", c(s, as.raw(0)), NULL), damaged, fixed = TRUE)
    newer <- s
    format <- as.integer(s[9])
    newer[9] <- as.raw(format + 1L)
    expect_error(nat("load", newer, NULL),
                 sprintf("saved by a newer version of vorabel (format %d; this version reads formats up to %d)",
                         format + 1L, format), fixed = TRUE)
  }
  expect_error(nat("load", serialize(1:10, NULL), NULL), "not a mesh saved by vorabel",
               fixed = TRUE)
  expect_error(nat("load", 1:10, NULL), "expected 'raw' actual 'integer'", fixed = TRUE)
  expect_valid_mesh(m)
})

test_that("a damaged mesh in a serialized stream stops the read with the reason", {
  m <- mesh_kinds$crossings()
  bytes <- serialize(list(m, 1), NULL)
  at <- grepRaw("VORAMESH", bytes, fixed = TRUE)
  set.seed(3)
  for (k in 1:50) {
    bad <- bytes
    i <- at + 31 + sample(length(saved_state(m)) - 32, 1)
    bad[i] <- as.raw(bitwXor(as.integer(bad[i]), 16L))
    expect_error(unserialize(bad), "the saved mesh is damaged", fixed = TRUE)
  }
  for (n in sample(length(bytes) - 1, 40)) expect_error(unserialize(bytes[seq_len(n)]))
  expect_identical(vora_tables(unserialize(bytes)[[1]]), vora_tables(m))
})

# An edit made in another process, to which the mesh is sent and from which
# it comes back; a function of the global environment, so that only its body
# travels.
edit_there <- function(m) {
  vorabel::vora_add_points(m, c(0.6, 2.9), c(0.3, 2.6))
  vorabel::vora_refine(m, min_angle = 25, max_area = 0.3, progress = FALSE)
  m
}
environment(edit_there) <- globalenv()

# The mesh that came back equals the same edit made here on a copy (sending
# a mesh drops its engine, as a copy does), and the original is unchanged.
expect_edited_elsewhere <- function(m, back, before) {
  expect_identical(vora_tables(m), before)
  expect_identical(readings(back), readings(vora_copy(edit_there(vora_copy(m)))))
  expect_valid_mesh(back)
}

test_that("a mesh goes to a future worker, is edited there and comes back", {
  skip_if_not_installed("future")
  old <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old), add = TRUE)
  m <- mesh_kinds$attributes_na()
  before <- vora_tables(m)
  back <- future::value(future::future(edit_there(m), packages = "vorabel"))
  expect_edited_elsewhere(m, back, before)
})

test_that("a mesh goes to a callr process, is edited there and comes back", {
  skip_if_not_installed("callr")
  m <- mesh_kinds$holes_budget()
  before <- vora_tables(m)
  expect_edited_elsewhere(m, callr::r(edit_there, list(m)), before)
})

test_that("a mesh goes to a parallel cluster's worker, is edited there and comes back", {
  skip_if_not_installed("parallel")
  cl <- parallel::makePSOCKcluster(1)
  on.exit(parallel::stopCluster(cl), add = TRUE)
  m <- mesh_kinds$removals()
  before <- vora_tables(m)
  expect_edited_elsewhere(m, parallel::clusterCall(cl, edit_there, m)[[1]], before)
})

test_that("a mesh made in a cached knitr chunk is live when the cache is read", {
  skip_if_not_installed("knitr")
  dir <- tempfile("knit")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  runs <- file.path(dir, "runs")
  writeLines(c(
    "```{r build, cache = TRUE}",
    sprintf("cat(1, file = '%s', append = TRUE)", runs),
    "m <- vorabel::vora_triangulate(list(cbind(c(0, 4, 4, 0, 0), c(0, 0, 3, 3, 0))),",
    "                               max_area = 0.1, steps = 20)",
    "```",
    "```{r use}",
    "vorabel::vora_add_points(m, 1.1, 0.7)",
    "vorabel::vora_step(m)",
    "sprintf('%a', unlist(vorabel::vora_tables(m)[c('vertices', 'triangles')]))",
    "```"), file.path(dir, "mesh.Rmd"))
  knit <- function() {
    out <- knitr::knit(file.path(dir, "mesh.Rmd"), file.path(dir, "mesh.md"), quiet = TRUE,
                       envir = new.env())
    readLines(out)
  }
  old <- knitr::opts_chunk$get("cache.path")
  knitr::opts_chunk$set(cache.path = file.path(dir, "cache/"))
  on.exit(knitr::opts_chunk$set(cache.path = old), add = TRUE)
  first <- knit()
  expect_identical(knit(), first)
  # The second run read the mesh from the cache instead of building it.
  expect_identical(readLines(runs, warn = FALSE), "1")
  expect_true(any(grepl("0x", first)))
})

test_that("a mesh goes to a mirai daemon, is edited there and comes back", {
  skip_if_not_installed("mirai")
  mirai::daemons(1)
  on.exit(mirai::daemons(0), add = TRUE)
  m <- mesh_kinds$removals()
  job <- mirai::mirai({
    vorabel::vora_add_points(m, 1.5, 2.5)
    vorabel::vora_refine(m, min_angle = 25, max_area = 0.3, progress = FALSE)
    m
  }, m = m)
  back <- mirai::call_mirai(job)$data
  local <- vora_copy(m)
  vora_add_points(local, 1.5, 2.5)
  vora_refine(local, min_angle = 25, max_area = 0.3, progress = FALSE)
  local <- vora_copy(local)
  expect_identical(readings(back), readings(local))
  expect_valid_mesh(back)
})

test_that("a copied or reloaded mesh never reads the original's kept tables", {
  m <- vora_mesh()
  vora_add_points(m, c(0, 1, 0), c(0, 0, 1))
  expect_equal(nrow(vora_tables(m, "all")$vertices), 3)
  copies <- list(copy = vora_copy(m), reloaded = unserialize(serialize(m, NULL)))
  for (name in names(copies)) {
    back <- copies[[name]]
    # As many edits as the original had: its kept tables must not be taken.
    vora_add_points(back, 1, 1)
    expect_equal(nrow(vora_tables(back, "all")$vertices), 4, info = name)
    expect_equal(nrow(vora_tables(m, "all")$vertices), 3, info = name)
  }
})
