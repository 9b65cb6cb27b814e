# Writing a mesh's domain to files that other meshing and plotting programs read.

# Numbers written so that reading them back gives the same doubles.
num17 <- function(x) ifelse(is.na(x), "nan", sprintf("%.17g", x))

# Vertex rows on the domain's boundary: ends of edges with no triangle across.
boundary_rows <- function(tri, nb) {
  open <- which(is.na(nb))
  nt <- nrow(tri)
  t <- (open - 1L) %% nt + 1L
  e <- (open - 1L) %/% nt + 1L
  unique(c(tri[cbind(t, e %% 3L + 1L)], tri[cbind(t, (e + 1L) %% 3L + 1L)]))
}

write_lines <- function(lines, file) {
  con <- file(file, "w")
  on.exit(close(con))
  writeLines(lines, con)
  file
}

#' Write a mesh to files
#'
#' Writes the vertices and the triangles of the domain, with the attributes
#' and the constrained edges, in the format of another program:
#' * "triangle": Triangle's `.node` (coordinates, attributes and a boundary
#'   marker: 1 on the domain's boundary, else 0), `.ele` and `.poly` (the
#'   constrained edges, marked by their input segment id, 0 where none, and
#'   the hole points the mesh was last refined with when the domain written
#'   is the one they left), all numbered from 1;
#' * "gmsh": gmsh's ASCII `.msh` 2.2, with the triangles in the physical group
#'   of their depth plus one and the constrained edges as lines in the group of
#'   their input segment id (0 where none);
#' * "vtk": a legacy VTK unstructured grid (`.vtk`) with the attributes as
#'   point data, which ParaView opens.
#' Coordinates and values are written with 17 significant digits, so that
#' they read back as the same numbers; missing values as `nan`.
#'
#' @param mesh A `vora_mesh`.
#' @param file Path of the file, or for "triangle" the path without extension
#'   (an extension given is dropped).
#' @param format One of "triangle", "gmsh", "vtk".
#' @param domain Which triangles (see [vora_tables()]); by default those
#'   `vora_tables()` reads by default.
#' @return The paths written, invisibly.
#' @examples
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
#' vora_refine(m, max_area = 1)
#' f <- vora_write(m, tempfile(fileext = ".vtk"), "vtk")
#' readLines(f, n = 6)
#' @export
vora_write <- function(mesh, file, format = c("triangle", "gmsh", "vtk"), domain = NULL) {
  format <- match.arg(format)
  if (!is.character(file) || length(file) != 1 || is.na(file)) {
    arg_error("file", "must be one path")
  }
  tb <- domain_tables(mesh, domain)
  attrs <- vora_attribute_names(mesh)
  out <- switch(format,
                triangle = write_triangle(tb, attrs, sub("\\.(node|ele|poly)$", "", file),
                                          written_holes(mesh, domain)),
                gmsh = write_gmsh(tb, file),
                vtk = write_vtk(tb, attrs, file))
  invisible(out)
}

# The hole points that describe the written domain: those of the last
# refinement when the domain written is the one they left.
written_holes <- function(mesh, domain) {
  if (resolve_domain(mesh, domain) != "holes") return(NULL)
  attr(mesh, "vora_holes", exact = TRUE)
}

# `holes`: the hole points to write, or NULL.
write_triangle <- function(tb, attrs, base, holes) {
  v <- tb$vertices
  tri <- as.matrix(tb$triangles[1:3])
  s <- tb$segments
  n <- nrow(v)
  marker <- integer(n)
  marker[boundary_rows(tri, triangle_neighbours(tri, n))] <- 1L
  cols <- c(list(seq_len(n), num17(v$x), num17(v$y)), lapply(v[attrs], num17), list(marker))
  node <- c(sprintf("%d 2 %d 1", n, length(attrs)), do.call(paste, cols))
  ele <- c(sprintf("%d 3 0", nrow(tri)),
           paste(seq_len(nrow(tri)), tri[, 1], tri[, 2], tri[, 3]))
  seg_mark <- ifelse(is.na(s$segment), 0L, s$segment)
  poly <- c("0 2 0 1", sprintf("%d 1", nrow(s)),
            if (nrow(s)) paste(seq_len(nrow(s)), s$v0, s$v1, seg_mark),
            length(holes$x),
            if (length(holes$x)) paste(seq_along(holes$x), num17(holes$x), num17(holes$y)))
  files <- paste0(base, c(".node", ".ele", ".poly"))
  write_lines(node, files[1])
  write_lines(ele, files[2])
  write_lines(poly, files[3])
  files
}

write_gmsh <- function(tb, file) {
  v <- tb$vertices
  tr <- tb$triangles
  s <- tb$segments
  ns <- nrow(s)
  nt <- nrow(tr)
  seg_tag <- ifelse(is.na(s$segment), 0L, s$segment)
  lines <- if (ns) paste(seq_len(ns), 1, 2, seg_tag, seg_tag, s$v0, s$v1)
  tris <- if (nt) paste(ns + seq_len(nt), 2, 2, tr$depth + 1L, tr$depth + 1L, tr$v0, tr$v1, tr$v2)
  write_lines(c("$MeshFormat", "2.2 0 8", "$EndMeshFormat",
                "$Nodes", nrow(v), if (nrow(v)) paste(seq_len(nrow(v)), num17(v$x), num17(v$y), 0),
                "$EndNodes",
                "$Elements", ns + nt, lines, tris, "$EndElements"), file)
}

write_vtk <- function(tb, attrs, file) {
  v <- tb$vertices
  tr <- tb$triangles
  nt <- nrow(tr)
  # VTK names hold no blanks.
  safe <- gsub("[^A-Za-z0-9_.-]", "_", attrs)
  data <- unlist(lapply(seq_along(attrs), function(k) {
    c(sprintf("SCALARS %s double 1", safe[k]), "LOOKUP_TABLE default", num17(v[[attrs[k]]]))
  }))
  write_lines(c("# vtk DataFile Version 3.0", "vorabel mesh", "ASCII",
                "DATASET UNSTRUCTURED_GRID",
                sprintf("POINTS %d double", nrow(v)),
                if (nrow(v)) paste(num17(v$x), num17(v$y), 0),
                sprintf("CELLS %d %d", nt, 4L * nt),
                if (nt) paste(3, tr$v0 - 1L, tr$v1 - 1L, tr$v2 - 1L),
                sprintf("CELL_TYPES %d", nt), rep("5", nt),
                if (length(attrs)) c(sprintf("POINT_DATA %d", nrow(v)), data)), file)
}

# The lines of a Triangle file as numeric fields, comments and blank lines
# left out.
poly_records <- function(file) {
  lines <- sub("#.*$", "", readLines(file, warn = FALSE))
  lines <- trimws(lines)
  lines <- lines[nzchar(lines)]
  lapply(strsplit(lines, "[[:space:]]+"), as.numeric)
}

# Reads the nodes of a Triangle file from record `at`: index, x, y,
# attributes (and a marker, ignored).
read_nodes <- function(rec, at, file) {
  head <- rec[[at]]
  n <- head[1]
  k <- if (length(head) >= 3) head[3] else 0
  if (n > 0 && length(rec) < at + n) stop("`", file, "` ends inside its points", call. = FALSE)
  rows <- rec[at + seq_len(n)]
  m <- matrix(as.numeric(unlist(lapply(rows, function(r) r[1:(3 + k)]))), ncol = 3 + k,
              byrow = TRUE)
  list(index = m[, 1], xy = m[, 2:3, drop = FALSE], attributes = m[, 3 + seq_len(k), drop = FALSE],
       next_at = at + n + 1)
}

#' Read a Triangle .poly file
#'
#' Reads the points (from the `.poly` file, or from the `.node` file beside it
#' when the `.poly` file lists none), the segments, the holes and the regional
#' attributes of a planar straight-line graph in the format of Triangle, and
#' builds a mesh of the points and segments. The points' attributes become
#' the attributes `a1`, `a2`, ...; points may be numbered from 0 or from 1.
#'
#' @param file Path of the `.poly` file.
#' @return A list: `mesh`, the new `vora_mesh` (not refined); `holes`, a
#'   two-column matrix of the hole points, to pass to [vora_refine()];
#'   `regions`, a data frame of the regional points (`x`, `y`, `attribute`,
#'   `max_area`, `NA` where the file gives none).
#' @examples
#' f <- tempfile(fileext = ".poly")
#' writeLines(c("8 2 0 0", "1 0 0", "2 4 0", "3 4 3", "4 0 3",
#'              "5 1 1", "6 2 1", "7 2 2", "8 1 2",
#'              "8 0", "1 1 2", "2 2 3", "3 3 4", "4 4 1",
#'              "5 5 6", "6 6 7", "7 7 8", "8 8 5",
#'              "1", "1 1.5 1.5"), f)
#' p <- vora_read_poly(f)
#' vora_refine(p$mesh, max_area = 0.5, holes = p$holes)
#' @export
vora_read_poly <- function(file) {
  if (!is.character(file) || length(file) != 1 || !file.exists(file)) {
    arg_error("file", "must be the path of an existing file")
  }
  rec <- poly_records(file)
  if (!length(rec)) stop("`", file, "` holds no points", call. = FALSE)
  nodes <- read_nodes(rec, 1, file)
  at <- nodes$next_at
  if (rec[[1]][1] == 0) {
    node_file <- sub("\\.poly$", ".node", file)
    if (!file.exists(node_file)) stop("`", file, "` lists no points and `", node_file,
                                      "` does not exist", call. = FALSE)
    nodes <- read_nodes(poly_records(node_file), 1, node_file)
  }
  take <- function(width) {
    if (at > length(rec)) return(matrix(numeric(), 0, width))
    n <- rec[[at]][1]
    rows <- rec[at + seq_len(n)]
    at <<- at + n + 1
    m <- do.call(rbind, lapply(rows, function(r) c(r, rep(NA, width))[1:width]))
    if (is.null(m)) matrix(numeric(), 0, width) else m
  }
  segs <- take(3)
  holes <- take(3)
  regions <- take(5)
  k <- ncol(nodes$attributes)
  names <- if (k) paste0("a", seq_len(k)) else character()
  mesh <- vora_mesh(names)
  attrs <- if (k) stats::setNames(as.data.frame(nodes$attributes), names)
  ids <- vora_add_points(mesh, nodes$xy[, 1], nodes$xy[, 2], attrs)
  if (nrow(segs)) {
    ends <- cbind(match(segs[, 2], nodes$index), match(segs[, 3], nodes$index))
    if (anyNA(ends)) stop("`", file, "` has a segment to a point it does not list", call. = FALSE)
    vora_add_segments(mesh, ids[ends[, 1]], ids[ends[, 2]])
  }
  list(mesh = mesh, holes = unname(holes[, 2:3, drop = FALSE]),
       regions = data.frame(x = regions[, 2], y = regions[, 3], attribute = regions[, 4],
                            max_area = regions[, 5]))
}
