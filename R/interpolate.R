# Values of a mesh's vertex data at any point, and the sparse matrix that maps
# vertex values to point values.

# Vertex values to interpolate: the named attributes of the mesh, or the
# user's own values with one row per vertex row of the tables.
vertex_values <- function(attributes, vertices, names) {
  n <- nrow(vertices)
  if (is.null(attributes)) attributes <- names
  if (is.character(attributes)) {
    bad <- setdiff(attributes, names)
    if (length(bad)) arg_error("attributes", "names no attribute of the mesh: ", bad[1])
    return(as.list(vertices[attributes]))
  }
  if (is.data.frame(attributes)) attributes <- as.list(attributes)
  else if (is.matrix(attributes)) {
    cols <- colnames(attributes)
    if (is.null(cols)) cols <- paste0("V", seq_len(ncol(attributes)))
    attributes <- stats::setNames(lapply(seq_len(ncol(attributes)), function(j) attributes[, j]),
                                  cols)
  } else if (is.numeric(attributes)) attributes <- list(value = attributes)
  else arg_error("attributes", "must be attribute names or values per vertex row")
  if (!all(vapply(attributes, is.numeric, logical(1)))) {
    arg_error("attributes", "must hold numbers")
  }
  if (!all(lengths(attributes) == n)) {
    arg_error("attributes", "must have one value per vertex row (", n, ")")
  }
  lapply(attributes, as.double)
}

#' Values at any point of a mesh
#'
#' Interpolates vertex values linearly on the triangle of the domain that
#' contains each query point (barycentric weights). A point on an edge or a
#' vertex gets the value the triangles around it share; a point outside the
#' domain, in a hole for example, gets `NA`. `vora_basis()` returns the same
#' weights as a sparse matrix: `vora_basis(mesh, x, y) %*% values` equals
#' `vora_interpolate(mesh, x, y, values)`. `vora_locate()` returns the
#' triangle that holds each point.
#'
#' @param mesh A `vora_mesh`.
#' @param x,y Query points: two vectors, or `x` a two-column matrix, a data
#'   frame (columns `x` and `y`, or the first two) or sf points, with `y`
#'   missing.
#' @param attributes Names of attributes of the mesh (by default all), or
#'   values of your own with one entry per row of the vertices table: a
#'   vector, a matrix or a data frame.
#' @param domain Which triangles make the domain (see [vora_tables()]); by
#'   default those `vora_tables()` reads by default.
#' @return `vora_interpolate()`: a data frame with one column per attribute
#'   and one row per query point. `vora_basis()`: a [Matrix::dgCMatrix-class]
#'   with one row per query point and one column per row of the vertices
#'   table; a row holds the point's (at most three) weights, which sum to 1
#'   inside the domain, and is empty outside. `vora_locate()`: the row of the
#'   containing triangle in `vora_tables(mesh, domain)$triangles` per point,
#'   `NA` outside.
#' @examples
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = c(0, 4, 7, 3)))
#' vora_refine(m, max_area = 0.5)
#' vora_interpolate(m, c(1, 2.5, 5), c(1, 2, 1))
#' vora_basis(m, c(1, 2.5, 5), c(1, 2, 1))
#' vora_locate(m, c(1, 2.5, 5), c(1, 2, 1))
#' @export
vora_interpolate <- function(mesh, x, y = NULL, attributes = NULL, domain = NULL) {
  check_mesh(mesh)
  vals <- vertex_values(attributes, raw_tables(mesh)$vertices, vora_attribute_names(mesh))
  q <- query_coords(mesh, x, y)
  d <- domain_numbering(mesh, domain)
  out <- .Call(`_vorabel_vora_interpolate_cpp`, mesh, d$code, d$rows, q$x, q$y, unname(vals))
  structure(out, names = names(vals), class = "data.frame", row.names = c(NA, -length(q$x)))
}

# The triangle of each query point in the domain and the rows and weights of
# its corners, located natively on the live triangulation (see
# vora_interpolate()).
located <- function(mesh, q, domain) {
  d <- domain_numbering(mesh, domain)
  .Call(`_vorabel_vora_locate_cpp`, mesh, d$code, d$rows, q$x, q$y)
}

#' @rdname vora_interpolate
#' @export
vora_basis <- function(mesh, x, y = NULL, domain = NULL) {
  check_mesh(mesh)
  q <- query_coords(mesh, x, y)
  d <- domain_numbering(mesh, domain)
  cols <- .Call(`_vorabel_vora_basis_cpp`, mesh, d$code, d$rows, q$x, q$y)
  column_matrix(cols, length(q$x))
}

# A dgCMatrix of n rows from its compressed columns, made as it is: no
# triplets sorted again.
column_matrix <- function(cols, n) {
  dgc_matrix(cols$p, cols$i, cols$x, c(as.integer(n), length(cols$p) - 1L))
}

# A dgCMatrix of dimensions `dim` from its column starts p, row indices i and
# values x.
dgc_matrix <- function(p, i, x, dim) {
  methods::new(dgc_class(), i = i, p = p, x = x, Dim = dim)
}

# Matrix's class dgCMatrix, found in its namespace, which this loads: the
# package loads Matrix (about 150 MB) only once it makes such a matrix, not
# with the package itself.
dgc_class <- function() methods::getClass("dgCMatrix", where = environment(Matrix::Matrix))

#' @rdname vora_interpolate
#' @export
vora_locate <- function(mesh, x, y = NULL, domain = NULL) {
  check_mesh(mesh)
  located(mesh, query_coords(mesh, x, y), domain)$triangle
}
