# The VTK XML unstructured grid (.vtu), which ParaView and VTK read natively.

# Text of an XML attribute value.
xml_text <- function(x) {
  x <- gsub("&", "&amp;", x, fixed = TRUE)
  x <- gsub("<", "&lt;", x, fixed = TRUE)
  x <- gsub(">", "&gt;", x, fixed = TRUE)
  gsub("\"", "&quot;", x, fixed = TRUE)
}

# The 8 bytes of a byte count, little-endian, as a UInt64 header holds it.
uint64_bytes <- function(n) as.raw((n %/% 256^(0:7)) %% 256)

# A .vtu file of one piece: the points, the triangles (connectivity, offsets
# and types) and the data arrays of vtk_arrays(). Binary files append the
# arrays' little-endian bytes after the XML ("raw" appended data, each array
# after its UInt64 byte count), where NaN is a value; ASCII files hold the
# numbers as text in the XML, finite numbers only.
write_vtu <- function(tb, attrs, file, binary) {
  v <- tb$vertices
  tr <- tb$triangles
  nv <- nrow(v); nt <- nrow(tr)
  data <- vtk_arrays(tb, attrs, attrs, binary, "VTK XML")
  corners <- vtk_corners(tr)
  k <- length(corners)
  # Each array: its name, VTK type, the columns of its values (one row per
  # point or cell) and whether each row is one tuple of the columns.
  arrays <- list()
  add <- function(section, name, type, cols, tuple = FALSE) {
    arrays[[length(arrays) + 1L]] <<- list(section = section, name = name, type = type,
                                           cols = cols, tuple = tuple)
  }
  vtk_type <- function(x) if (is.integer(x)) "Int32" else "Float64"
  for (nm in names(data$point)) add("PointData", nm, vtk_type(data$point[[nm]]), data$point[nm])
  for (nm in names(data$cell)) add("CellData", nm, vtk_type(data$cell[[nm]]), data$cell[nm])
  add("Points", NULL, "Float64", list(as.double(v$x), as.double(v$y), 0), tuple = TRUE)
  add("Cells", "connectivity", "Int32", corners)
  add("Cells", "offsets", "Int32", list(k * seq_len(nt)))
  add("Cells", "types", "UInt8", list(rep(if (k == 6L) 22L else 5L, nt)))
  bytes <- lapply(arrays, function(a) {
    if (!binary) return(NULL)
    n <- length(a$cols[[1]])
    x <- if (n) as.vector(do.call(rbind, a$cols)) else integer()
    size <- switch(a$type, Int32 = 4L, UInt8 = 1L, Float64 = 8L)
    if (a$type == "Float64") x <- as.double(x)
    b <- writeBin(x, raw(), size = size, endian = "little")
    c(uint64_bytes(length(b)), b)
  })
  offsets <- cumsum(c(0, lengths(bytes)))
  tag <- function(i) {
    a <- arrays[[i]]
    sprintf("<DataArray type=\"%s\"%s%s format=\"%s\"%s>", a$type,
            if (is.null(a$name)) "" else sprintf(" Name=\"%s\"", xml_text(a$name)),
            if (a$tuple) sprintf(" NumberOfComponents=\"%d\"", length(a$cols)) else "",
            if (binary) "appended" else "ascii",
            if (binary) sprintf(" offset=\"%.0f\"/", offsets[i]) else "")
  }
  section <- function(name) {
    which <- which(vapply(arrays, function(a) a$section == name, logical(1)))
    body <- lapply(which, function(i) {
      if (binary) return(paste0("        ", tag(i)))
      c(paste0("        ", tag(i)), do.call(text_rows, arrays[[i]]$cols), "        </DataArray>")
    })
    c(sprintf("      <%s>", name), unlist(body), sprintf("      </%s>", name))
  }
  xml <- c("<?xml version=\"1.0\"?>",
           paste("<VTKFile type=\"UnstructuredGrid\" version=\"1.0\"",
                 "byte_order=\"LittleEndian\" header_type=\"UInt64\">"),
           "  <UnstructuredGrid>",
           sprintf("    <Piece NumberOfPoints=\"%d\" NumberOfCells=\"%d\">", nv, nt),
           section("PointData"), section("CellData"), section("Points"), section("Cells"),
           "    </Piece>", "  </UnstructuredGrid>")
  pieces <- if (binary) {
    list(xml, "  <AppendedData encoding=\"raw\">", c(charToRaw("   _"), unlist(bytes)),
         "  </AppendedData>", "</VTKFile>")
  } else {
    list(xml, "</VTKFile>")
  }
  write_pieces(pieces, file)
}
