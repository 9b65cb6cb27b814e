# Triangle and vertex adjacency of a mesh's domain.

# Per triangle the row of the triangle across each edge (edge i opposite
# vertex i), NA where no triangle of `tri` lies across. An edge inside the
# triangles belongs to exactly two of them, so after a radix sort (linear
# time) of the edges by their two vertex rows its two sides lie next to each
# other.
triangle_neighbours <- function(tri, nv) {
  nt <- nrow(tri)
  if (!nt) return(matrix(NA_integer_, 0, 3))
  a <- tri[, 1]; b <- tri[, 2]; c <- tri[, 3]
  # Edges opposite vertex 0, 1, 2: (b, c), (c, a), (a, b).
  from <- c(b, c, a)
  to <- c(c, a, b)
  key <- as.double(pmin(from, to)) * nv + pmax(from, to)
  o <- order(key, method = "radix")
  k <- key[o]
  m <- length(k)
  pair <- which(k[-1] == k[-m])
  across <- rep(NA_integer_, m)
  across[o[pair]] <- o[pair + 1L]
  across[o[pair + 1L]] <- o[pair]
  matrix((across - 1L) %% nt + 1L, nt, 3)
}

#' Neighbours of the triangles and vertices of a mesh
#'
#' Gives, for every triangle of the domain, the triangles across its three
#' edges, and for the vertices their adjacency matrix: what finite-volume and
#' smoothing schemes need to walk the mesh.
#'
#' @param mesh A `vora_mesh`.
#' @param domain Which triangles make the domain (see [vora_tables()]); by
#'   default those `vora_tables()` reads by default.
#' @return A list:
#'   * `triangles`: a data frame with one row per row of
#'     `vora_tables(mesh, domain)$triangles` and the integer columns `n0`,
#'     `n1`, `n2`, the row of the triangle across the edge opposite the
#'     triangle's vertex `v0`, `v1`, `v2`; `NA` across the domain's boundary.
#'     A constrained edge inside the domain has triangles on both sides.
#'   * `vertices`: the vertex adjacency, a symmetric
#'     [Matrix::dgCMatrix-class] with one row and column per row of the
#'     vertices table and a 1 for each edge of the domain's triangles.
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_refine(m, max_area = 2)
#' nb <- vora_neighbours(m)
#' nb$triangles
#' Matrix::rowSums(nb$vertices)
#' @export
vora_neighbours <- function(mesh, domain = NULL) {
  check_mesh(mesh)
  nb <- domain_adjacency(mesh, domain)
  list(triangles = data.frame(n0 = nb$n0, n1 = nb$n1, n2 = nb$n2), vertices = nb$vertices)
}

# The triangle neighbours of a domain, read natively and kept for the mesh's
# current state; with the vertex adjacency as a dgCMatrix unless `vertices`
# is FALSE.
domain_adjacency <- function(mesh, domain, vertices = TRUE) {
  d <- domain_numbering(mesh, domain)
  key <- paste0("adjacency:", if (is.null(domain)) mesh_domain(mesh) else domain, ":", vertices)
  cached(mesh, key, {
    nb <- .Call(`_vorabel_vora_neighbours_cpp`, mesh, d$code, d$rows, as.integer(vertices))
    if (vertices) {
      nb$vertices <- column_matrix(nb$vertices, length(nb$vertices$p) - 1L)
    }
    nb
  })
}

# The neighbours of a domain's triangles as a matrix like triangle_neighbours().
domain_neighbours <- function(mesh, domain) {
  nb <- domain_adjacency(mesh, domain, vertices = FALSE)
  matrix(c(nb$n0, nb$n1, nb$n2), ncol = 3)
}
