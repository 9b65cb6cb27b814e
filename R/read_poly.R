# Reading Triangle's .poly and .node files into a mesh.

# The records of a Triangle file: its lines without comments and blank lines,
# with their line numbers and field counts. `num` holds every field as a
# number (as C's strtod() reads it, which Triangle uses), `bad` marks the
# fields that are none, `first` the position of each record's first field.
# The lines are read only to quote one in a message.
poly_source <- function(file) {
  bytes <- readBin(file, "raw", file.size(file))
  f <- .Call(`_vorabel_vora_text_fields_cpp`, bytes)
  list(file = basename(file), path = file, line = f$line, n_tok = f$count,
       num = f$value, bad = f$bad, first = cumsum(c(1L, f$count))[seq_along(f$line)])
}

poly_error <- function(src, line, ...) {
  where <- if (is.na(line)) "ends" else sprintf("line %d", line)
  stop(sprintf("vora_read_poly(): `%s` %s: ", src$file, where), ..., call. = FALSE)
}

# `need` fields of `n` records from record `at`, as an n-by-need matrix.
# Each record must hold at least `need` numbers (Triangle ignores the rest);
# `noun` and `layout` name a record and its fields in the messages.
poly_rows <- function(src, at, n, need, noun, layout) {
  if (!n) return(matrix(numeric(), 0, need))
  what <- sprintf("a %s: %s", noun, layout)
  last <- at + n - 1L
  if (last > length(src$line)) {
    poly_error(src, NA, sprintf("expected %d %ss, found %d", n, noun,
                                max(0L, length(src$line) - at + 1L)))
  }
  r <- at:last
  short <- which(src$n_tok[r] < need)
  if (length(short)) {
    i <- r[short[1]]
    poly_error(src, src$line[i], sprintf("expected %s (%d numbers), found \"%s\"", what, need,
                                         record_text(src, i)))
  }
  idx <- outer(seq_len(need) - 1L, src$first[r], "+")
  x <- src$num[idx]
  bad <- which(src$bad[idx])
  if (length(bad)) {
    i <- r[(bad[1] - 1L) %/% need + 1L]
    poly_error(src, src$line[i], sprintf("expected %s, found \"%s\": `%s` is not a number",
                                         what, record_text(src, i),
                                         record_field(src, i, (bad[1] - 1L) %% need + 1L)))
  }
  m <- matrix(x, ncol = need, byrow = TRUE)
  attr(m, "lines") <- src$line[r]
  m
}

record_text <- function(src, i) {
  lines <- readLines(src$path, warn = FALSE)
  trimws(sub("#.*$", "", lines[src$line[i]]))
}

# Field `j` of the records `i`, as the file has it.
record_field <- function(src, i, j) strsplit(record_text(src, i), "[[:space:]]+")[[1]][j]

# A section header at record `at`: the count and the other fields asked for,
# with their defaults where the file leaves them out.
poly_header <- function(src, at, what, defaults) {
  if (at > length(src$line)) poly_error(src, NA, sprintf("expected the %s header", what))
  k <- src$n_tok[at]
  vals <- src$num[src$first[at] + seq_len(min(k, length(defaults) + 1L)) - 1L]
  vals <- c(vals, defaults[-seq_len(length(vals) - 1L)])
  if (anyNA(vals) || any(vals < 0 | vals != round(vals))) {
    poly_error(src, src$line[at], sprintf("expected the %s header (whole numbers, 0 or more), ",
                                          what), sprintf("found \"%s\"", record_text(src, at)))
  }
  vals
}

# Whole numbers 1, 2, ... or 0, 1, ... in the first column of a section.
check_indices <- function(src, m, what) {
  idx <- m[, 1]
  if (!length(idx)) return(invisible())
  lines <- attr(m, "lines")
  dup <- which(duplicated(idx))
  if (length(dup)) {
    poly_error(src, lines[dup[1]], sprintf("%s %s is listed twice", what, format(idx[dup[1]])))
  }
  base <- idx[1]
  if (!base %in% 0:1) base <- 1
  off <- which(idx != base + seq_along(idx) - 1)
  if (length(off)) {
    poly_error(src, lines[off[1]], sprintf("expected %s %s, found %s", what,
                                           format(base + off[1] - 1), format(idx[off[1]])))
  }
}

# The points of a file from record `at`: index, x, y, attributes, marker.
read_poly_points <- function(src, at) {
  h <- poly_header(src, at, "points", c(2, 0, 0))
  if (h[2] != 2) {
    poly_error(src, src$line[at], sprintf("the points have %s dimensions; a mesh has 2",
                                          format(h[2])))
  }
  if (h[4] > 1) poly_error(src, src$line[at], "expected 0 or 1 boundary markers, found ", h[4])
  n <- h[1]; k <- h[3]; marked <- h[4] == 1
  layout <- paste(c("index, x, y", if (k) "attributes", if (marked) "marker"), collapse = ", ")
  m <- poly_rows(src, at + 1L, n, 3 + k + marked, "point", layout)
  check_indices(src, m, "point")
  bad <- which(!is.finite(m[, 2]) | !is.finite(m[, 3]))
  if (length(bad)) {
    poly_error(src, attr(m, "lines")[bad[1]], "point coordinates must be finite numbers")
  }
  list(n = n, index = m[, 1], x = m[, 2], y = m[, 3], attributes = m[, 3 + seq_len(k), drop = FALSE],
       marker = if (marked) as.integer(m[, 4 + k]) else rep(NA_integer_, n),
       next_at = at + 1L + n)
}

#' Read a Triangle .poly file
#'
#' Reads the points (from the `.poly` file, or from the `.node` file beside it
#' when the `.poly` file lists none), the segments, the holes and the regional
#' attributes of a planar straight-line graph in the format of Triangle, and
#' builds a mesh of the points and segments. The points' attributes become
#' the attributes `a1`, `a2`, ...; points may be numbered from 0 or from 1.
#' A file that does not follow the format is refused with the line where it
#' departs from it and what was expected there.
#'
#' @param file Path of the `.poly` file.
#' @return A list: `mesh`, the new `vora_mesh` (not refined); `holes`, a
#'   two-column matrix of the hole points, to pass to [vora_refine()];
#'   `regions`, a data frame of the regional points (`x`, `y`, `attribute`,
#'   `max_area`, `NA` where the file gives none); `points` and `segments`,
#'   data frames of the vertex (segment) `id` in the mesh and the boundary
#'   `marker` the file gives for it (`NA` where it gives none), one row per
#'   point (segment) of the file, in its order.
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
  if (!is.character(file) || length(file) != 1 || is.na(file) || !file.exists(file)) {
    arg_error("file", "must be the path of an existing file")
  }
  src <- poly_source(file)
  pts <- read_poly_points(src, 1L)
  at <- pts$next_at
  if (pts$n == 0) {
    node_file <- sub("\\.poly$", ".node", file)
    if (!file.exists(node_file)) {
      poly_error(src, src$line[1], "lists no points and `", basename(node_file),
                 "` does not exist")
    }
    pts <- read_poly_points(poly_source(node_file), 1L)
  }
  sh <- poly_header(src, at, "segments", 0)
  if (sh[2] > 1) poly_error(src, src$line[at], "expected 0 or 1 boundary markers, found ", sh[2])
  seg_marked <- sh[2] == 1
  segs <- poly_rows(src, at + 1L, sh[1], 3 + seg_marked, "segment",
                    paste0("index, first point, last point", if (seg_marked) ", marker"))
  check_indices(src, segs, "segment")
  ends <- cbind(match(segs[, 2], pts$index), match(segs[, 3], pts$index))
  bad <- which(is.na(ends[, 1]) | is.na(ends[, 2]))
  if (length(bad)) {
    poly_error(src, attr(segs, "lines")[bad[1]], "a segment ends at a point the file does not list")
  }
  at <- at + 1L + sh[1]
  holes <- matrix(numeric(), 0, 2)
  regions <- matrix(numeric(), 0, 5)
  if (at <= length(src$line)) {
    hh <- poly_header(src, at, "holes", numeric())
    hm <- poly_rows(src, at + 1L, hh[1], 3, "hole", "index, x, y")
    check_indices(src, hm, "hole")
    if (!all(is.finite(hm[, 2:3]))) {
      poly_error(src, attr(hm, "lines")[which(!is.finite(hm[, 2]) | !is.finite(hm[, 3]))[1]],
                 "hole coordinates must be finite numbers")
    }
    holes <- hm[, 2:3, drop = FALSE]
    at <- at + 1L + hh[1]
  }
  if (at <= length(src$line)) {
    rh <- poly_header(src, at, "regions", numeric())
    rm <- poly_rows(src, at + 1L, rh[1], 3, "region",
                    "index, x, y, attribute, maximum area")
    check_indices(src, rm, "region")
    r <- at + seq_len(rh[1])
    pad <- function(j) {
      out <- rep(NA_real_, length(r))
      has <- src$n_tok[r] >= j
      out[has] <- src$num[src$first[r][has] + j - 1L]
      out
    }
    regions <- cbind(rm[, 1:3, drop = FALSE], pad(4), pad(5))
    at <- at + 1L + rh[1]
  }
  if (at <= length(src$line)) {
    poly_error(src, src$line[at], sprintf("expected the end of the file, found \"%s\"",
                                          record_text(src, at)))
  }
  k <- ncol(pts$attributes)
  names <- if (k) paste0("a", seq_len(k)) else character()
  mesh <- vora_mesh(names)
  attrs <- if (k) stats::setNames(as.data.frame(pts$attributes), names)
  ids <- vora_add_points(mesh, pts$x, pts$y, attrs)
  seg_ids <- if (nrow(segs)) vora_add_segments(mesh, ids[ends[, 1]], ids[ends[, 2]]) else integer()
  list(mesh = mesh, holes = unname(holes),
       regions = data.frame(x = regions[, 2], y = regions[, 3], attribute = regions[, 4],
                            max_area = regions[, 5]),
       points = data.frame(id = ids, marker = pts$marker),
       segments = data.frame(id = seg_ids,
                             marker = if (seg_marked) as.integer(segs[, 4])
                                      else rep(NA_integer_, nrow(segs))))
}
