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

# Whole-mesh invariants that every mutation must keep.
expect_valid_mesh <- function(mesh) {
  tb <- vora_tables(mesh)
  v <- tb$vertices
  n <- vora_counts(mesh)
  expect_false(anyDuplicated(v$id) > 0)
  expect_true(all(v$id >= 1))
  expect_equal(nrow(v), n$input + n$crossing + n$steiner)
  expect_true(all(v$origin %in% 0:2))
  tr <- tb$triangles
  if (nrow(tr)) {
    expect_true(all(unlist(tr[1:3]) >= 1 & unlist(tr[1:3]) <= nrow(v)))
    expect_true(all(tri_area(v, tr) > 0))
  }
  s <- tb$segments
  if (nrow(s)) {
    expect_true(all(s$v0 >= 1 & s$v1 <= nrow(v)))
    expect_true(all(v$id[s$v0] < v$id[s$v1]))
    expect_true(all(s$count >= 1))
  }
  # Every live segment runs between two live vertices.
  segs <- vora_input_segments(mesh)
  expect_equal(nrow(segs), n$segments)
  if (nrow(segs)) {
    key <- paste(v$x, v$y)
    expect_true(all(paste(segs[, 1], segs[, 2]) %in% key))
    expect_true(all(paste(segs[, 3], segs[, 4]) %in% key))
  }
  invisible(tb)
}
