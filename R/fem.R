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
  fem_matrices(tb$vertices$x, tb$vertices$y, as.matrix(tb$triangles[1:3]), order)
}

# The P1 matrices of triangles `tri` (vertex rows, counterclockwise) over the
# vertices with coordinates vx, vy, assembled natively.
fem_matrices <- function(vx, vy, tri, order) {
  n <- length(vx)
  r <- .Call(`_vorabel_vora_fem_cpp`, as.double(vx), as.double(vy), as.integer(tri[, 1]),
             as.integer(tri[, 2]), as.integer(tri[, 3]), as.integer(order))
  dgc <- function(p, i, x) dgc_matrix(p, i, x, c(n, n))
  out <- list(c0 = dgc(seq.int(0L, n), seq_len(n) - 1L, r$va),
              c1 = dgc(r$c1$p, r$c1$i, r$c1$x),
              g1 = dgc(r$g1$p, r$g1$i, r$g1$x))
  for (k in names(r$higher)) out[[k]] <- dgc(r$higher[[k]]$p, r$higher[[k]]$i, r$higher[[k]]$x)
  c(out, list(ta = r$ta, va = r$va))
}
