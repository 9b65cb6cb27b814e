# Readers of the gmsh and VTK files the package writes, ASCII and binary, and
# the programs of other authors that read them where they are installed.

# A legacy VTK unstructured grid: points, cells and the data arrays by name.
read_vtk_file <- function(file) {
  con <- file(file, "rb")
  on.exit(close(con))
  line <- function() readLines(con, 1)
  head <- c(line(), line(), line(), line())
  binary <- head[3] == "BINARY"
  values <- function(n, type) {
    integer <- type == "int"
    if (binary) {
      x <- readBin(con, if (integer) "integer" else "double", n, size = if (integer) 4 else 8,
                   endian = "big")
      readBin(con, "raw", 1)
    } else {
      x <- character()
      while (length(x) < n) x <- c(x, strsplit(trimws(line()), " +")[[1]])
      x <- if (integer) as.integer(x) else as.numeric(x)
    }
    x
  }
  out <- list(point_data = list(), cell_data = list())
  where <- NULL
  repeat {
    l <- line()
    if (!length(l)) break
    w <- strsplit(l, " ")[[1]]
    switch(w[1],
           POINTS = out$points <- matrix(values(3 * as.integer(w[2]), "double"), ncol = 3,
                                         byrow = TRUE),
           CELLS = out$cells <- matrix(values(as.integer(w[3]), "int"), ncol = 4, byrow = TRUE),
           CELL_TYPES = out$types <- values(as.integer(w[2]), "int"),
           CELL_DATA = { where <- "cell_data"; n <- as.integer(w[2]) },
           POINT_DATA = { where <- "point_data"; n <- as.integer(w[2]) },
           SCALARS = { line(); out[[where]][[w[2]]] <- values(n, w[3]) })
  }
  out
}

# A VTK XML unstructured grid of one piece, ASCII or with raw appended data:
# the same list as read_vtk_file().
read_vtu_file <- function(file) {
  bytes <- readBin(file, "raw", file.size(file))
  mark <- grepRaw("<AppendedData encoding=\"raw\">", bytes, fixed = TRUE)
  head_end <- if (length(mark)) mark - 1L else length(bytes)
  xml <- strsplit(rawToChar(bytes[seq_len(head_end)]), "\n")[[1]]
  data <- if (length(mark)) bytes[(grepRaw("_", bytes, offset = mark, fixed = TRUE) + 1L):length(bytes)]
  tags <- grep("<DataArray ", xml)
  attr_of <- function(line, a) {
    m <- regmatches(line, regexec(paste0(" ", a, "=\"([^\"]*)\""), line))[[1]]
    if (length(m)) m[2] else NA_character_
  }
  out <- list(point_data = list(), cell_data = list())
  for (i in tags) {
    type <- attr_of(xml[i], "type")
    what <- switch(type, Int32 = list("integer", 4L), UInt8 = list("integer", 1L),
                   Float64 = list("double", 8L))
    if (length(data)) {
      at <- as.numeric(attr_of(xml[i], "offset"))
      size <- sum(as.numeric(data[at + 1:4]) * 256^(0:3))
      x <- readBin(data[at + 8 + seq_len(size)], what[[1]], size %/% what[[2]], size = what[[2]],
                   signed = type != "UInt8", endian = "little")
    } else {
      stop_at <- i + match(TRUE, grepl("</DataArray>", xml[-seq_len(i)]))
      x <- scan(text = xml[seq_len(stop_at - i - 1L) + i], quiet = TRUE)
    }
    name <- attr_of(xml[i], "Name")
    section <- xml[max(grep("<(PointData|CellData|Points|Cells)>", xml[seq_len(i)]))]
    if (grepl("<Points>", section)) out$points <- matrix(x, ncol = 3, byrow = TRUE)
    else if (grepl("<PointData>", section)) out$point_data[[name]] <- x
    else if (grepl("<CellData>", section)) out$cell_data[[name]] <- x
    else out[[name]] <- x
  }
  k <- if (length(out$offsets)) out$offsets[1] else 3
  conn <- matrix(out$connectivity, ncol = k, byrow = TRUE)
  out$cells <- cbind(rep(k, nrow(conn)), conn)
  out
}

# A gmsh .msh 2.2 file: nodes, elements (type, tags, nodes) and node data.
read_msh_file <- function(file) {
  con <- file(file, "rb")
  on.exit(close(con))
  line <- function() readLines(con, 1)
  stopifnot(line() == "$MeshFormat")
  binary <- strsplit(line(), " ")[[1]][2] == "1"
  if (binary) stopifnot(readBin(con, "integer", 1, size = 4) == 1L, readBin(con, "raw", 1) == 0x0a)
  ints <- function(n) readBin(con, "integer", n, size = 4)
  records <- function(n, k) {
    # n records of an int and k doubles.
    r <- matrix(readBin(con, "raw", n * (4 + 8 * k)), ncol = n)
    list(id = readBin(as.vector(r[1:4, ]), "integer", n, size = 4),
         x = matrix(readBin(as.vector(r[-(1:4), ]), "double", n * k, size = 8), ncol = k,
                    byrow = TRUE))
  }
  text_rows <- function(n) {
    do.call(rbind, lapply(strsplit(trimws(vapply(seq_len(n), function(i) line(), "")), " +"),
                          as.numeric))
  }
  out <- list(node_data = list())
  repeat {
    l <- line()
    if (!length(l)) break
    if (l == "$Nodes") {
      n <- as.integer(line())
      out$nodes <- if (binary) records(n, 3)$x else text_rows(n)[, 2:4, drop = FALSE]
    } else if (l == "$Elements") {
      n <- as.integer(line())
      el <- list()
      if (binary) {
        got <- 0
        while (got < n) {
          h <- ints(3)
          per <- 1 + h[3] + c(`1` = 2, `2` = 3)[[as.character(h[1])]]
          m <- matrix(ints(h[2] * per), ncol = per, byrow = TRUE)
          el[[length(el) + 1]] <- cbind(m[, 1], h[1], h[3], m[, -1, drop = FALSE])
          got <- got + h[2]
        }
        out$elements <- el
      } else {
        rows <- strsplit(trimws(vapply(seq_len(n), function(i) line(), "")), " +")
        out$elements <- lapply(rows, as.integer)
      }
    } else if (l == "$NodeData") {
      tags <- vapply(seq_len(as.integer(line())), function(i) line(), "")
      for (i in seq_len(as.integer(line()))) line()
      it <- as.integer(vapply(seq_len(as.integer(line())), function(i) line(), ""))
      name <- gsub("\"", "", tags[1])
      out$node_data[[name]] <- if (binary) records(it[3], 1)$x[, 1] else text_rows(it[3])[, 2]
    }
  }
  out
}

# Element rows (id, type, number of tags, tags, nodes) of one type.
msh_elements <- function(msh, type) {
  el <- msh$elements
  if (is.list(el) && length(el) && is.matrix(el[[1]])) {
    return(do.call(rbind, Filter(function(m) m[1, 2] == type, el)))
  }
  do.call(rbind, Filter(function(r) r[2] == type, el))
}

# Runs a Python snippet with Debian's Python 3, which holds Debian's meshio and
# VTK modules; skips when the module is missing.
python_with <- function(module, code) {
  py <- "/usr/bin/python3"
  ok <- file.exists(py) && system2(py, c("-c", shQuote(paste("import", module))),
                                   stdout = FALSE, stderr = FALSE) == 0
  if (!ok) testthat::skip(paste("Python module", module, "is not installed"))
  f <- tempfile(fileext = ".py")
  writeLines(code, f)
  out <- suppressWarnings(system2(py, f, stdout = TRUE, stderr = TRUE))
  if (!is.null(attr(out, "status"))) stop(paste(out, collapse = "\n"))
  out
}
