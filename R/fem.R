# Finite-element matrices of the linear (P1) elements of a mesh's domain.

#' Finite-element matrices of a mesh
#'
#' Assembles the sparse matrices that a finite-element or SPDE model needs
#' for piecewise linear functions on the triangles of the domain, as fmesher
#' defines them:
#' * `c0`, the lumped mass matrix: diagonal, a vertex's entry is a third of
#'   the area of its triangles;
#' * `c1`, the consistent mass matrix: per triangle of area A, A/6 on the
#'   diagonal and A/12 off it, so `c1[i, j]` is the integral of the product
#'   of the two basis functions;
#' * `g1`, the stiffness matrix: the integral of the product of the two basis
#'   functions' gradients, per triangle `(e_i . e_j) / (4 A)` with `e_i` the
#'   edge opposite corner i;
#' * `g2`, ..., `g<order>`: `g_k = g1 c0^-1 g_(k-1)`, so `g2 = g1 c0^-1 g1`.
#'
#' Rows and columns follow the rows of `vora_tables(mesh)$vertices`; a
#' vertex outside the domain has empty rows and columns (and is left out of
#' `c0^-1`). The assembly is native and linear in the number of triangles.
#'
#' @param mesh A `vora_mesh`.
#' @param order The highest `g` matrix, from 1 to 4 or more.
#' @param domain Which triangles (see [vora_tables()]); by default those
#'   `vora_tables()` reads by default.
#' @return A list of [Matrix::dgCMatrix-class] matrices `c0`, `c1`, `g1` to
#'   `g<order>`, and `ta`, the areas of the domain's triangles (in the order of
#'   `vora_tables(mesh, domain)$triangles`), and `va`, the diagonal of `c0`.
#' @examples
#' m <- vora_triangulate(cbind(c(0, 1, 1, 0), c(0, 0, 1, 1)), max_area = 0.05)
#' fem <- vora_fem(m)
#' sum(fem$c0)                  # the area
#' range(Matrix::rowSums(fem$g1))  # 0: constants have no gradient
#' @export
vora_fem <- function(mesh, order = 2, domain = NULL) {
  if (!is.numeric(order) || length(order) != 1 || is.na(order) || order < 1 ||
        order != round(order)) {
    arg_error("order", "must be a whole number, 1 or more")
  }
  tb <- domain_tables(mesh, domain)
  tr <- tb$triangles
  fem_matrices(tb$vertices$x, tb$vertices$y, tr$v0, tr$v1, tr$v2, order)
}

# The P1 matrices of the triangles with corners v0, v1, v2 (vertex rows,
# counterclockwise) over the vertices with coordinates vx, vy, assembled
# natively.
fem_matrices <- function(vx, vy, v0, v1, v2, order) {
  n <- length(vx)
  r <- .Call(`_vorabel_vora_fem_cpp`, as.double(vx), as.double(vy), as.integer(v0),
             as.integer(v1), as.integer(v2), as.integer(order))
  dgc <- function(name, x = r[[paste0(name, "_x")]]) {
    sparse_columns(n, r[[paste0(name, "_p")]], r[[paste0(name, "_i")]], x)
  }
  out <- list(c0 = sparse_columns(n, seq.int(0L, n), seq_len(n) - 1L, r$va),
              c1 = dgc("c1"), g1 = dgc("c1", r$g1_x))
  for (k in seq_len(order)[-1]) out[[paste0("g", k)]] <- dgc(paste0("g", k))
  c(out, list(ta = r$ta, va = r$va))
}

# An n x n dgCMatrix of the slots p, i and x, which the native assembly makes
# valid (rows increasing in every column): set on an empty matrix, so that
# Matrix's validity check does not pass over them again.
sparse_columns <- function(n, p, i, x) {
  m <- methods::new(dgc_class())
  m@Dim <- c(n, n)
  m@p <- p
  m@i <- i
  m@x <- x
  m
}
