# The gmsh and VTK writers, ASCII or binary.

# Bytes of each value of a record of columns, the records one after another:
# `cols` a list of equal-length vectors, integers written as 4-byte and
# doubles as 8-byte numbers.
record_bytes <- function(cols, endian) {
  n <- length(cols[[1]])
  parts <- lapply(cols, function(x) {
    size <- if (is.integer(x)) 4L else 8L
    matrix(writeBin(x, raw(), size = size, endian = endian), ncol = n)
  })
  as.vector(do.call(rbind, parts))
}

# Writes text and raw bytes in turn: character pieces as lines, raw pieces as
# they are, each followed by a newline.
write_pieces <- function(pieces, file) {
  con <- file(file, "wb")
  on.exit(close(con))
  for (p in pieces) {
    if (is.raw(p)) {
      writeBin(p, con)
      writeBin(charToRaw("\n"), con)
    } else if (length(p)) {
      writeLines(as.character(p), con, useBytes = TRUE)
    }
  }
  file
}

# gmsh's .msh 2.2: the triangles, their physical tag the depth plus one and
# their elementary tag the region (0 where none), then the constrained edges.
# Node data lists every node in order, as readers such as meshio require.
write_gmsh <- function(tb, attrs, file, binary) {
  v <- tb$vertices
  tr <- tb$triangles
  s <- tb$segments
  nv <- nrow(v); nt <- nrow(tr); ns <- nrow(s)
  phys <- tr$depth + 1L
  geo <- if (is.null(tr$region)) phys else ifelse(is.na(tr$region), 0L, as.integer(tr$region))
  seg_tag <- ifelse(is.na(s$segment), 0L, s$segment)
  node_data <- c(list(id = as.double(v$id)), lapply(stats::setNames(attrs, attrs),
                                                    function(a) as.double(v[[a]])))
  node_block <- function(name, x) {
    ids <- seq_len(nv)
    body <- if (binary) record_bytes(list(ids, x), "little") else text_rows(ids, x)
    list(c("$NodeData", "1", sprintf("\"%s\"", name), "1", "0", "3", "0", "1", nv), body,
         "$EndNodeData")
  }
  # 6-node triangles (type 9): the corners, then the midpoints of the edges
  # 0-1, 1-2 and 2-0.
  p2 <- !is.null(tr$m01)
  corners <- if (p2) list(tr$v0, tr$v1, tr$v2, tr$m01, tr$m12, tr$m20) else
    list(tr$v0, tr$v1, tr$v2)
  tri_type <- if (p2) 9L else 2L
  if (binary) {
    nodes <- record_bytes(list(seq_len(nv), v$x, v$y, double(nv)), "little")
    blocks <- list(if (nt) record_bytes(list(c(tri_type, nt, 2L)), "little"),
                   if (nt) record_bytes(c(list(seq_len(nt), phys, geo), corners), "little"),
                   if (ns) record_bytes(list(c(1L, ns, 2L)), "little"),
                   if (ns) record_bytes(list(nt + seq_len(ns), seg_tag, seg_tag, s$v0, s$v1),
                                        "little"))
    elements <- unlist(blocks)
    if (is.null(elements)) elements <- raw()
    head <- list("$MeshFormat", "2.2 1 8", record_bytes(list(1L), "little"))
  } else {
    nodes <- text_rows(seq_len(nv), as.double(v$x), as.double(v$y), 0L)
    elements <- c(do.call(text_rows, c(list(seq_len(nt), tri_type, 2L, phys, geo), corners)),
                  text_rows(nt + seq_len(ns), 1L, 2L, seg_tag, seg_tag, s$v0, s$v1))
    head <- list("$MeshFormat", "2.2 0 8")
  }
  pieces <- c(head, list("$EndMeshFormat", "$Nodes", nv, nodes, "$EndNodes",
                         "$Elements", nt + ns, elements, "$EndElements"))
  if (nv) {
    for (nm in names(node_data)) {
      pieces <- c(pieces, node_block(nm, node_data[[nm]]))
    }
  }
  write_pieces(pieces, file)
}

# The data arrays of a VTK file: the vertices' id, origin and attributes
# (named `names`) as point data, the triangles' depths and region as cell
# data. Binary files hold NaN where a value is missing; text files hold
# finite numbers only, and are refused for others.
vtk_arrays <- function(tb, attrs, names, binary, format) {
  v <- tb$vertices
  tr <- tb$triangles
  # Midpoint nodes of 6-node triangles have neither: -1.
  no_na <- function(x) replace(x, is.na(x), -1L)
  point_data <- c(list(id = no_na(v$id), origin = no_na(origin_codes(v$origin))),
                  stats::setNames(lapply(attrs, function(a) as.double(v[[a]])), names))
  cell_data <- list(depth = tr$depth, depth_distinct = tr$depth_distinct)
  if (!is.null(tr$region)) cell_data$region <- as.double(tr$region)
  if (!binary) {
    for (nm in names(point_data)) {
      if (!is.integer(point_data[[nm]]) && !all(is.finite(point_data[[nm]]))) {
        vora_stop(sprintf(paste("attribute `%s` has missing or infinite values, which ASCII",
                                "%s files cannot hold; write a binary file (`binary = TRUE`)"),
                          nm, format))
      }
    }
    # An ASCII file marks a triangle in no input polygon by -1.
    if (!is.null(cell_data$region)) {
      cell_data$region <- ifelse(is.na(tr$region), -1L, as.integer(tr$region))
    }
  }
  list(point = point_data, cell = cell_data)
}

# The corners of the triangles from 0, as VTK numbers points: 6-node
# triangles (VTK type 22) list the midpoints of the edges 0-1, 1-2, 2-0 after
# the corners (type 5).
vtk_corners <- function(tr) {
  cols <- if (is.null(tr$m01)) c("v0", "v1", "v2") else c("v0", "v1", "v2", "m01", "m12", "m20")
  lapply(unname(as.list(tr[cols])), function(i) i - 1L)
}

# A legacy VTK unstructured grid. Binary files hold big-endian numbers, where
# NaN is a value; ASCII files hold finite numbers only.
write_vtk <- function(tb, attrs, file, binary) {
  v <- tb$vertices
  tr <- tb$triangles
  nv <- nrow(v); nt <- nrow(tr)
  # VTK names hold no blanks.
  data <- vtk_arrays(tb, attrs, gsub("[^A-Za-z0-9_.-]", "_", attrs), binary, "VTK")
  # The values of an array, its columns given as vectors: text rows, or the
  # records' bytes.
  values <- function(...) {
    if (!binary) return(text_rows(...))
    if (any(lengths(list(...)) == 0L)) return(raw())
    x <- as.vector(rbind(...))
    writeBin(x, raw(), size = if (is.integer(x)) 4L else 8L, endian = "big")
  }
  type <- function(x) if (is.integer(x)) "int" else "double"
  scalars <- function(data) unlist(lapply(names(data), function(nm) {
    list(sprintf("SCALARS %s %s 1", nm, type(data[[nm]])), "LOOKUP_TABLE default",
         values(data[[nm]]))
  }), recursive = FALSE)
  corners <- vtk_corners(tr)
  k <- length(corners)
  pieces <- c(list("# vtk DataFile Version 3.0", "vorabel mesh",
                   if (binary) "BINARY" else "ASCII", "DATASET UNSTRUCTURED_GRID",
                   sprintf("POINTS %d double", nv),
                   values(as.double(v$x), as.double(v$y), 0),
                   sprintf("CELLS %d %d", nt, (k + 1L) * nt),
                   do.call(values, c(k, corners)),
                   sprintf("CELL_TYPES %d", nt), values(rep(if (k == 6L) 22L else 5L, nt))),
              if (nt) c(list(sprintf("CELL_DATA %d", nt)), scalars(data$cell)),
              if (nv) c(list(sprintf("POINT_DATA %d", nv)), scalars(data$point)))
  write_pieces(pieces, file)
}


# Origin codes 0 input, 1 crossing, 2 steiner, from the tables' origin column.
origin_codes <- function(origin) {
  if (is.factor(origin)) as.integer(origin) - 1L else as.integer(origin)
}
