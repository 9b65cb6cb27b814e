# Writing a mesh's domain to files that other meshing and plotting programs read.

#' Write a mesh to files
#'
#' Writes the vertices and the triangles of the domain, with the attributes
#' and the constrained edges, in the format of another program:
#' * "triangle": Triangle's `.node` (coordinates, attributes and a boundary
#'   marker: 1 on the domain's boundary, else 0), `.ele` and `.poly`, all
#'   numbered from 1. The `.poly` holds the constrained edges and the edges
#'   of the domain's boundary, marked by their input segment id (0 where
#'   none), and one hole point inside every part of the hull that the domain
#'   leaves out, so that Triangle (and [vora_read_poly()] with
#'   [vora_refine()]) give back the same domain. Triangle reads numbers only:
#'   a missing or infinite attribute value is refused unless `attributes`
#'   leaves its attribute out or `na_value` fills it.
#' * "gmsh": gmsh's `.msh` 2.2, ASCII or binary: the triangles in the physical
#'   group of their depth plus one, the constrained edges as lines in the
#'   group of their input segment id (0 where none), the triangles' `depth`
#'   (and `region`, see [vora_tables()]) as element data, the vertices' `id`
#'   and attributes as node data.
#' * "vtk": a legacy VTK unstructured grid (`.vtk`), which ParaView opens,
#'   binary or ASCII: the vertices' `id`, `origin` (0 input, 1 crossing, 2
#'   steiner) and attributes as point data, the triangles' `depth`,
#'   `depth_distinct` and `region` as cell data.
#' * "vtu": the same grid and data in VTK's XML format (`.vtu`), binary (the
#'   arrays' bytes appended raw after the XML) or ASCII.
#'
#' ASCII files hold coordinates and values with 17 significant digits and
#' binary files hold the doubles themselves, so that they read back as the
#' same numbers. Binary files hold missing values as NaN; ASCII VTK files
#' cannot, and are refused for them. The extension (`.msh`, `.vtk`, `.vtu`)
#' is added when `file` lacks it.
#'
#' @param mesh A `vora_mesh`.
#' @param file Path of the file, or for "triangle" the path without extension
#'   (an extension `.node`, `.ele` or `.poly` given is dropped).
#' @param format One of "triangle", "gmsh", "vtk", "vtu".
#' @param domain Which triangles (see [vora_tables()]); by default those
#'   `vora_tables()` reads by default.
#' @param binary Write a binary file (gmsh and VTK); by default binary for
#'   VTK's formats and ASCII for gmsh.
#' @param attributes Names of the attributes to write; by default all.
#' @param na_value For "triangle", a number written in place of missing and
#'   infinite attribute values, or `NULL` to refuse them.
#' @param elements "p1" for 3-node triangles, "p2" for quadratic 6-node
#'   triangles with a node at the midpoint of every edge (see
#'   [vora_tables()]): gmsh element type 9 and VTK cell type 22, corners
#'   first, then the midpoints of the edges 0-1, 1-2, 2-0; midpoint nodes
#'   have `id` and `origin` -1 in VTK files and `id` NaN in gmsh node data.
#'   Not for "triangle".
#' @return The paths written, invisibly.
#' @examples
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
#' vora_refine(m, max_area = 1)
#' f <- vora_write(m, tempfile(fileext = ".vtk"), "vtk", binary = FALSE)
#' readLines(f, n = 6)
#' base <- tempfile()
#' vora_write(m, base, "triangle")
#' @export
vora_write <- function(mesh, file, format = c("triangle", "gmsh", "vtk", "vtu"), domain = NULL,
                       binary = format %in% c("vtk", "vtu"), attributes = NULL, na_value = NULL,
                       elements = c("p1", "p2")) {
  format <- one_of(format)
  elements <- one_of(elements)
  if (elements == "p2" && format == "triangle") {
    arg_error("elements", "\"p2\" is written to gmsh and vtk files only")
  }
  if (!is.character(file) || length(file) != 1 || is.na(file)) {
    arg_error("file", "must be one path")
  }
  if (!is.logical(binary) || length(binary) != 1 || is.na(binary)) {
    arg_error("binary", "must be TRUE or FALSE")
  }
  all_attrs <- vora_attribute_names(mesh)
  if (is.null(attributes)) attributes <- all_attrs
  if (!is.character(attributes) || !all(attributes %in% all_attrs)) {
    arg_error("attributes", "must name attributes of the mesh: ",
              paste(setdiff(attributes, all_attrs), collapse = ", "))
  }
  if (!is.null(na_value) && (!is.numeric(na_value) || length(na_value) != 1 ||
                             !is.finite(na_value))) {
    arg_error("na_value", "must be one finite number or NULL")
  }
  tb <- domain_tables(mesh, domain)
  if (elements == "p2") tb <- p2_tables(tb, all_attrs)
  out <- switch(format,
                triangle = write_triangle(mesh, domain, tb, attributes, na_value,
                                          sub("\\.(node|ele|poly)$", "", file)),
                gmsh = write_gmsh(tb, attributes, with_extension(file, "msh"), binary),
                vtk = write_vtk(tb, attributes, with_extension(file, "vtk"), binary),
                vtu = write_vtu(tb, attributes, with_extension(file, "vtu"), binary))
  invisible(out)
}

with_extension <- function(file, ext) {
  if (endsWith(tolower(file), paste0(".", ext))) file else paste0(file, ".", ext)
}

# The rows of a table of numbers as text, in chunks of whole lines: integer
# and double columns, each of one value or of the table's length, fields
# separated by blanks, doubles with 17 significant digits so that they read
# back as the same numbers, NaN and infinities in the words C's strtod()
# reads ("nan", "inf", "-inf"). A chunk holds about `chunk_bytes` or less.
text_rows <- function(..., chunk_bytes = 2^24) {
  .Call(`_vorabel_vora_text_rows_cpp`, list(...), as.double(chunk_bytes))
}

write_lines <- function(lines, file) {
  con <- file(file, "w")
  on.exit(close(con))
  writeLines(lines, con)
  file
}

# The attribute columns to write to a format that holds finite numbers only:
# refused by name when a value is not, unless `na_value` replaces it.
finite_columns <- function(v, attrs, na_value, format, hint) {
  lapply(stats::setNames(attrs, attrs), function(a) {
    x <- v[[a]]
    bad <- !is.finite(x)
    if (!any(bad)) return(x)
    if (is.null(na_value)) {
      vora_stop(sprintf("attribute `%s` has %d missing or infinite values, which %s cannot hold; %s",
                        a, sum(bad), format, hint))
    }
    x[bad] <- na_value
    x
  })
}

# Vertex rows on the domain's boundary: ends of edges with no triangle of the
# domain across (`nb`, as domain_neighbours() gives them).
boundary_edges <- function(tri, nb) {
  open <- which(is.na(nb))
  nt <- nrow(tri)
  t <- (open - 1L) %% nt + 1L
  e <- (open - 1L) %/% nt + 1L
  cbind(tri[cbind(t, e %% 3L + 1L)], tri[cbind(t, (e + 1L) %% 3L + 1L)])
}

write_triangle <- function(mesh, domain, tb, attrs, na_value, base) {
  v <- tb$vertices
  tri <- as.matrix(tb$triangles[1:3])
  n <- nrow(v)
  cols <- finite_columns(v, attrs, na_value, "Triangle files",
                         "leave it out with `attributes` or fill them with `na_value`")
  edges <- poly_segments(tb, tri, domain_neighbours(mesh, domain))
  marker <- integer(n)
  marker[c(edges$v0[edges$boundary], edges$v1[edges$boundary])] <- 1L
  node <- c(sprintf("%d 2 %d 1", n, length(attrs)),
            do.call(text_rows, c(list(seq_len(n), as.double(v$x), as.double(v$y)),
                                 lapply(unname(cols), as.double), list(marker))))
  nt <- nrow(tri)
  ele <- c(sprintf("%d 3 0", nt), text_rows(seq_len(nt), tri[, 1], tri[, 2], tri[, 3]))
  holes <- hole_points(mesh, tb, edges)
  ns <- nrow(edges)
  nh <- length(holes$x)
  poly <- c("0 2 0 1", sprintf("%d 1", ns),
            text_rows(seq_len(ns), edges$v0, edges$v1, edges$mark),
            nh, text_rows(seq_len(nh), as.double(holes$x), as.double(holes$y)))
  files <- paste0(base, c(".node", ".ele", ".poly"))
  write_lines(node, files[1])
  write_lines(ele, files[2])
  write_lines(poly, files[3])
  files
}

# The edges a .poly file lists: the constrained edges, marked by their input
# segment id (0 for none), and the edges of the domain's boundary that are
# not constrained, marked 0, so that every border of the domain is a segment.
poly_segments <- function(tb, tri, nb) {
  s <- tb$segments
  nv <- nrow(tb$vertices)
  b <- boundary_edges(tri, nb)
  bkey <- edge_key(b[, 1], b[, 2], nv)
  skey <- edge_key(s$v0, s$v1, nv)
  extra <- !bkey %in% skey
  data.frame(v0 = c(s$v0, b[extra, 1]), v1 = c(s$v1, b[extra, 2]),
             mark = c(ifelse(is.na(s$segment), 0L, s$segment), integer(sum(extra))),
             boundary = c(skey %in% bkey, rep(TRUE, sum(extra))))
}

# One point strictly inside each hole of the domain: each connected part of
# the triangulation outside the domain that the outside of the hull cannot
# reach without crossing one of `edges`. The point is the centroid of one of
# its triangles, the roundest first, taken only when the sign of every side
# test is certain in floating point (Shewchuk's error bound for the 2-by-2
# orientation determinant), so that it lies inside that triangle exactly.
hole_points <- function(mesh, tb, edges) {
  all <- raw_tables(mesh)
  v <- all$vertices
  tr <- all$triangles
  nv <- nrow(v)
  if (!nrow(tr)) return(list(x = double(), y = double()))
  # Both tables list corners counterclockwise, and a directed edge belongs to
  # one triangle only: a triangle is its smallest corner and the next one.
  tri_key <- function(t) {
    a <- t$v0; b <- t$v1; c <- t$v2
    lo <- pmin(a, b, c)
    lo * (nv + 1) + ifelse(a == lo, b, ifelse(b == lo, c, a))
  }
  out <- !tri_key(tr) %in% tri_key(tb$triangles)
  if (!any(out)) return(list(x = double(), y = double()))
  comp <- triangle_components(tr, edges, nv)
  outside <- unique(comp[attr(comp, "open")])
  cand <- which(out & !comp %in% outside)
  if (!length(cand)) return(list(x = double(), y = double()))
  ax <- v$x[tr$v0[cand]]; bx <- v$x[tr$v1[cand]]; cx <- v$x[tr$v2[cand]]
  ay <- v$y[tr$v0[cand]]; by <- v$y[tr$v1[cand]]; cy <- v$y[tr$v2[cand]]
  px <- (ax + bx + cx) / 3
  py <- (ay + by + cy) / 3
  certain <- function(x1, y1, x2, y2) {
    l <- (x2 - x1) * (py - y1)
    r <- (y2 - y1) * (px - x1)
    l - r > 3.3306690738754716e-16 * (abs(l) + abs(r))
  }
  inside <- certain(ax, ay, bx, by) & certain(bx, by, cx, cy) & certain(cx, cy, ax, ay)
  perimeter <- sqrt((bx - ax)^2 + (by - ay)^2) + sqrt((cx - bx)^2 + (cy - by)^2) +
    sqrt((ax - cx)^2 + (ay - cy)^2)
  area <- ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2
  o <- order(comp[cand], !inside, -area / perimeter^2)
  first <- o[!duplicated(comp[cand][o])]
  if (!all(inside[first])) {
    vora_stop("a hole of the domain has no triangle that holds a point exactly; ",
              "write it with `domain = \"all\"`")
  }
  list(x = px[first], y = py[first])
}
