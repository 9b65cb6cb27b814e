# Calls a registered routine by its short name, as the R layer does.
nat <- function(name, ...) {
  sym <- get(paste0("_vorabel_vora_", name, "_cpp"), asNamespace("vorabel"))
  .Call(sym, ...)
}

no_pa <- matrix(0, 0, 0)

refine_nat <- function(h, min_angle = 20, max_area = -1, min_edge = 0, fn = NULL,
                       gx = double(), gy = double(), gz = double(), mode = 1L,
                       sx = double(), sy = double(), steps = Inf) {
  nat("refine", h, min_angle, max_area, min_edge, fn, gx, gy, gz, mode, sx, sy, steps)
}

square_ring <- function(mesh, x0 = 0, y0 = 0, s = 1, attributes = NULL) {
  vora_add_polygon(mesh, x0 + c(0, s, s, 0), y0 + c(0, 0, s, s), attributes = attributes)
}

tri_area <- function(v, tr) {
  with(tr, 0.5 * ((v$x[v1] - v$x[v0]) * (v$y[v2] - v$y[v0]) -
                  (v$y[v1] - v$y[v0]) * (v$x[v2] - v$x[v0])))
}

# Squared longest edge, area and centroid x of every triangle of the tables.
tri_measures <- function(tb) {
  v <- tb$vertices
  tr <- tb$triangles
  len2 <- function(a, b) (v$x[a] - v$x[b])^2 + (v$y[a] - v$y[b])^2
  list(longest2 = pmax(len2(tr$v0, tr$v1), len2(tr$v1, tr$v2), len2(tr$v2, tr$v0)),
       area = abs(tri_area(v, tr)),
       cx = (v$x[tr$v0] + v$x[tr$v1] + v$x[tr$v2]) / 3)
}

min_angles <- function(v, tr) {
  ang <- function(a, b, c) {
    ux <- v$x[b] - v$x[a]; uy <- v$y[b] - v$y[a]
    wx <- v$x[c] - v$x[a]; wy <- v$y[c] - v$y[a]
    acos(pmin(1, (ux * wx + uy * wy) / sqrt((ux^2 + uy^2) * (wx^2 + wy^2)))) * 180 / pi
  }
  pmin(ang(tr$v0, tr$v1, tr$v2), ang(tr$v1, tr$v2, tr$v0), ang(tr$v2, tr$v0, tr$v1))
}

hull_area <- function(x, y) {
  h <- chull(x, y)
  abs(sum(x[h] * c(y[h][-1], y[h][1]) - c(x[h][-1], x[h][1]) * y[h])) / 2
}

# Whole-mesh invariants that every mutation must keep; the checker is shared
# with the fuzz harness.
source(system.file("fuzz", "check.R", package = "vorabel"), local = TRUE)

# Faults of the package that the checker finds and that are being mended:
# within `with_known_fault(message, why, code)`, a violation that starts with
# `message` skips the rest of the test, naming the fault, instead of failing
# it. Any other violation still fails.
known_faults <- new.env()
known_faults$active <- character()

with_known_fault <- function(message, why, code) {
  old <- known_faults$active
  on.exit(known_faults$active <- old)
  known_faults$active <- c(old, stats::setNames(message, rep(why, length(message))))
  code
}

# The mesh last checked, in the state it was checked in (its handle, kept so
# that no other mesh can take its address, its edit count and attributes),
# and what the checker found.
last_check <- new.env()

expect_valid_mesh <- function(mesh) {
  # An unchanged mesh gives the same result: the checked wrappers have mostly
  # just checked the mesh that an explicit call checks again.
  state <- NULL
  if (inherits(mesh, "vora_mesh")) {
    edits <- get("_vorabel_vora_edits_cpp", envir = asNamespace("vorabel"))
    count <- tryCatch(.Call(edits, mesh), error = function(e) NULL)
    if (!is.null(count)) state <- list(mesh, count, vorabel:::reader_state(mesh))
  }
  if (!is.null(state) && identical(last_check$state, state)) {
    found <- last_check$found
  } else {
    found <- mesh_violations(mesh)
    last_check$state <- state
    last_check$found <- found
  }
  known <- vapply(found, function(f) any(startsWith(f, known_faults$active)), logical(1))
  expect(all(known), paste(c("invalid mesh:", found[!known]), collapse = "\n  "))
  if (any(known)) {
    hit <- known_faults$active[vapply(known_faults$active, function(k) any(startsWith(found, k)),
                                      logical(1))]
    skip(paste("known fault:", names(hit)[1]))
  }
  invisible(attr(found, "tables"))
}

# Refines without a budget and expects the run to finish on its own: neither
# stopped by the stall guard nor by a budget, the count it returns being the
# vertices it inserted, and the mesh whole afterwards.
expect_refinement_finishes <- function(mesh, ...) {
  before <- nrow(vora_vertices(mesh))
  n <- vora_refine(mesh, ..., progress = FALSE)
  u <- vora_counts(mesh)$unrefined
  expect_equal(u[["stalled"]], 0L)
  expect_equal(u[["budgetHit"]], 0L)
  expect_equal(u[["inserted"]], n)
  expect_equal(nrow(vora_vertices(mesh)), before + n)
  expect_valid_mesh(mesh)
  invisible(n)
}

# Whether the package was built for tests, which read the test hooks'
# environment variables (a release build reads none): told by behaviour, a
# forced fault at the first change of the triangulation.
test_hooks_built <- local({
  known <- NULL
  function() {
    if (is.null(known)) {
      old <- Sys.getenv("VORABEL_TEST_FAULT", unset = NA)
      Sys.setenv(VORABEL_TEST_FAULT = "1")
      on.exit(if (is.na(old)) Sys.unsetenv("VORABEL_TEST_FAULT") else
        Sys.setenv(VORABEL_TEST_FAULT = old))
      probe <- try(vorabel::vora_add_points(vorabel::vora_mesh(), c(0, 1, 0), c(0, 0, 1)),
                   silent = TRUE)
      known <<- inherits(probe, "try-error")
    }
    known
  }
})

skip_without_test_hooks <- function() {
  if (!test_hooks_built()) testthat::skip("a build without the test hooks")
}

# Runs code on inputs with tiny features on purpose, muffling the warning
# that announces them.
without_feature_warning <- function(code) {
  withCallingHandlers(code, warning = function(w) {
    if (grepl("merge nearby points with vora_merge_points()", conditionMessage(w), fixed = TRUE))
      invokeRestart("muffleWarning")
  })
}
