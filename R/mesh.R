#' Create a mesh
#'
#' A mesh is a constrained Delaunay triangulation held in native memory. Every
#' vertex carries an id, an origin ("input", "crossing", "steiner") and one
#' value per attribute. The mesh lives as long as R keeps the object; it can
#' be saved, copied and sent to other processes (see [vora_copy()]).
#'
#' A mesh is a reference, not a value: `m2 <- m` gives a second name for the
#' same mesh, and every function that changes `m2` (adding, removing,
#' refining) changes `m` too. [vora_copy()] makes an independent copy.
#'
#' @param attributes Names of the attributes every vertex carries.
#' @return A `vora_mesh`.
#' @examples
#' m <- vora_mesh("depth")
#' vora_attribute_names(m)
#' @export
vora_mesh <- function(attributes = character()) {
  if (!is.character(attributes)) arg_error("attributes", "must be a character vector")
  if (anyNA(attributes) || any(attributes == "")) arg_error("attributes", "must not be empty or NA")
  if (anyDuplicated(attributes)) {
    arg_error("attributes", "names ", attributes[duplicated(attributes)][1], " twice")
  }
  reserved <- intersect(attributes, c("x", "y", "id", "origin", "region"))
  if (length(reserved)) {
    arg_error("attributes", "must not use the column names of the tables: ",
              paste(reserved, collapse = ", "))
  }
  h <- .Call(`_vorabel_vora_new_cpp`, attributes)
  class(h) <- "vora_mesh"
  set_known_segments(h, integer())
  keep_mesh(h)
  h
}

# The ids of the live segments, kept on the mesh by the calls that add and
# remove segments so that a removal can be checked without reading the whole
# mesh; NULL once a call removed segments it does not name (points, segment
# ends) or failed part-way, and then the check reads the tables.
known_segments <- function(mesh) attr(mesh, "vora_segments", exact = TRUE)

set_known_segments <- function(mesh, ids) {
  attr(mesh, "vora_segments") <- ids
  invisible(mesh)
}

#' Attribute names of a mesh
#'
#' The names given to [vora_mesh()], in the order of the attribute columns of
#' [vora_tables()] and of the `attributes` that the adders take.
#'
#' @param mesh A `vora_mesh`.
#' @return A character vector.
#' @examples
#' vora_attribute_names(vora_mesh(c("a", "b")))
#' @export
vora_attribute_names <- function(mesh) {
  check_mesh(mesh)
  .Call(`_vorabel_vora_attr_names_cpp`, mesh)
}

#' Version of CGAL the package was built with
#'
#' The release of CGAL whose triangulation and meshing code the package was
#' compiled against, to report with results or with a problem.
#'
#' @return A string such as "5.5.1".
#' @examples
#' vora_cgal_version()
#' @export
vora_cgal_version <- function() .Call(`_vorabel_vora_cgal_version_cpp`)

# x and y coordinates from two vectors, a two-column matrix or a data frame.
point_coords <- function(x, y, attrs = character(), arg = "x") {
  if (inherits(x, c("sf", "sfc", "sfg", "SpatVector"))) {
    arg_error(arg, "is spatial data: add it with vora_add_sf()")
  }
  if (is.null(y)) {
    if (is.data.frame(x) || is.matrix(x)) {
      cols <- coordinate_columns(x, attrs, arg)
      col <- function(j) as.double(if (is.data.frame(x)) x[[j]] else x[, j])
      return(list(x = col(cols[1]), y = col(cols[2])))
    }
    arg_error("y", "is missing: give `y`, or `x` as a two-column matrix or data frame")
  }
  if (!is.numeric(x)) arg_error("x", "must be numeric")
  if (!is.numeric(y)) arg_error("y", "must be numeric")
  if (length(x) != length(y)) arg_error("y", "must have the same length as `x`")
  list(x = as.double(x), y = as.double(y))
}

# Names that give x and y, matched without regard to case.
coordinate_names <- list(c("x", "y"), c("lon", "lat"), c("long", "lat"), c("lng", "lat"),
                         c("longitude", "latitude"), c("easting", "northing"))

# The positions of the x and y columns of a data frame or matrix: by their
# names, else the only two numeric columns that are neither attributes nor
# ids, in their order.
coordinate_columns <- function(x, attrs, arg) {
  nm <- colnames(x)
  if (is.null(nm)) nm <- rep("", NCOL(x))
  low <- tolower(nm)
  for (pair in coordinate_names) {
    at <- match(pair, low)
    if (!anyNA(at)) return(at)
  }
  numeric <- if (is.data.frame(x)) vapply(x, is.numeric, logical(1)) else rep(is.numeric(x), NCOL(x))
  free <- numeric & !(low %in% attrs | nm %in% attrs) & !grepl("^(f|g|object)?id$|[._]id$", low)
  if (sum(free) == 2) return(which(free))
  shown <- if (all(nm == "")) paste(NCOL(x), "unnamed columns") else paste(nm, collapse = ", ")
  arg_error(arg, "must have coordinate columns named x and y (or lon and lat, longitude and ",
            "latitude, easting and northing), or exactly two numeric columns; it has ", shown)
}

# The attribute matrix in the mesh's column order.
attribute_matrix <- function(names, attributes, n, source = NULL) {
  k <- length(names)
  if (k == 0) {
    if (!is.null(attributes) && NCOL(attributes) > 0) {
      arg_error("attributes", "given, but the mesh has no attributes")
    }
    return(matrix(0, 0, 0))
  }
  if (is.null(attributes)) {
    if (!is.null(source) && all(names %in% names(source))) attributes <- source[names]
    else return(matrix(NA_real_, n, k))
  }
  if (is.null(dim(attributes))) {
    if (k != 1) arg_error("attributes", "must be a data frame or matrix with columns ",
                          paste(names, collapse = ", "))
    attributes <- matrix(attributes, ncol = 1, dimnames = list(NULL, names))
  }
  cols <- colnames(attributes)
  if (is.null(cols)) {
    if (ncol(attributes) != k) arg_error("attributes", "must have ", k, " columns")
    cols <- names
    colnames(attributes) <- cols
  }
  missing <- setdiff(names, cols)
  extra <- setdiff(cols, names)
  if (length(missing)) arg_error("attributes", "lacks columns: ", paste(missing, collapse = ", "))
  if (length(extra)) arg_error("attributes", "has unknown columns: ", paste(extra, collapse = ", "))
  if (nrow(attributes) != n) arg_error("attributes", "must have one row per point")
  if (is.data.frame(attributes)) {
    odd <- names(attributes)[!vapply(attributes, function(a) is.numeric(a) || is.logical(a) &&
                                       all(is.na(a)), logical(1))]
    odd <- intersect(odd, names)
    if (length(odd)) {
      arg_error("attributes", "columns must be numeric; convert ", paste(odd, collapse = ", "),
                " (factor or character?) first")
    }
  } else if (!is.numeric(attributes) && !all(is.na(attributes))) {
    arg_error("attributes", "must be numeric")
  }
  m <- vapply(names, function(nm) as.double(attributes[, nm]), numeric(n))
  matrix(m, nrow = n, ncol = k)
}

#' Add points
#'
#' Inserts points into the triangulation, each with a value per attribute of
#' the mesh; a batch with any invalid point or value is refused whole.
#'
#' @param mesh A `vora_mesh`.
#' @param x,y Coordinates: two numeric vectors, or `x` a matrix or a data
#'   frame (columns `x` and `y`, or else the first two) with `y` left `NULL`.
#' @param attributes A data frame or matrix with one column per attribute of
#'   the mesh, matched by name. When `NULL`, the columns are taken from a data
#'   frame or matrix `x` if it has them all, or are missing (`NA`).
#' @return The vertex ids of the points, in input order, invisibly. A point that falls on
#'   an existing vertex gets that vertex's id.
#' @examples
#' m <- vora_mesh("z")
#' vora_add_points(m, c(0, 1, 0), c(0, 0, 1), data.frame(z = 1:3))
#' @export
vora_add_points <- function(mesh, x, y = NULL, attributes = NULL) {
  p <- prepare_points(mesh, x, y, attributes)
  invisible(add_prepared_points(mesh, p))
}

# Whether every value of the double vectors is finite (no NA, NaN or Inf),
# read in place: their least and greatest values show any that is not,
# where is.finite(c(x, y)) would copy large inputs twice.
all_finite <- function(...) {
  sum(lengths(list(...))) == 0 || is.finite(min(...)) && is.finite(max(...))
}

# Coordinates and attribute matrix of a batch of points, checked in full so
# that a refused batch adds nothing.
prepare_points <- function(mesh, x, y, attributes) {
  check_mesh(mesh)
  names <- vora_attribute_names(mesh)
  xy <- point_coords(x, y, names)
  if (!all_finite(xy$x, xy$y)) {
    arg_error(if (is.null(y)) "x" else "x` and `y", "must be finite numbers (no NA, NaN or Inf)")
  }
  n <- length(xy$x)
  source <- if (is.data.frame(x)) x else if (is.matrix(x)) as.data.frame(x) else NULL
  xy$pa <- attribute_matrix(names, attributes, n, source)
  xy
}

# Adds prepared points; says once which values were not taken (a point on
# an existing vertex, or on an earlier point of the batch with other values)
# and how many vertices lack values after the call.
add_prepared_points <- function(mesh, p, note = NULL) {
  before <- vertex_total(mesh)
  ids <- .Call(`_vorabel_vora_add_points_cpp`, mesh, p$x, p$y, p$pa)
  mark_edited(mesh)
  note_merged_points(mesh, ids, p$pa, vertex_total(mesh) - before)
  note_lacking(mesh, anyNA(p$pa), note)
  ids
}

vertex_total <- function(mesh) {
  n <- vora_counts(mesh)
  n$input + n$crossing + n$steiner
}

# The points whose values were not taken: points on vertices older than the
# call (those keep their values) and later points on one vertex with values
# other than the first's. The call's new vertices have the `fresh` largest
# ids, all larger than the older ones.
note_merged_points <- function(mesh, ids, pa, fresh) {
  if (!length(ids) || !length(vora_attribute_names(mesh))) return(invisible())
  u <- unique(ids)
  new_ids <- if (fresh > 0) sort(u, decreasing = TRUE)[seq_len(fresh)] else integer()
  first <- !duplicated(ids)
  on_old <- sum(first & !ids %in% new_ids & rowSums(!is.na(pa)) > 0)
  row <- match(ids, ids)
  same <- function(a, b) (is.na(a) & is.na(b)) | (!is.na(a) & !is.na(b) & a == b)
  differ <- !first & rowSums(!same(pa, pa[row, , drop = FALSE])) > 0
  parts <- c(if (on_old) sprintf("%d points fall on existing vertices, which keep their values",
                                 on_old),
             if (any(differ)) sprintf(paste("%d points repeat an earlier point of the call with",
                                            "other values; the first point's values are kept"),
                                      sum(differ)))
  if (length(parts)) message("vorabel: ", paste(parts, collapse = "; "))
  invisible()
}

# After a call that made vertices: how many vertices lack some attribute
# value, said once when any do. The count is read only when some might:
# a mesh whose vertices all have values keeps them through interpolation
# unless the call brought missing ones.
note_lacking <- function(mesh, brought_na, note = NULL) {
  if (!length(vora_attribute_names(mesh))) return(invisible())
  known <- attr(mesh, "vora_lacking", exact = TRUE)
  if (identical(known, 0L) && !brought_na) return(invisible())
  lack <- lacking_values(mesh)
  attr(mesh, "vora_lacking") <- lack$n
  if (lack$n > 0) {
    message(sprintf("vorabel: %d of %d vertices lack values of %s", lack$n, lack$total,
                    paste(lack$names, collapse = ", ")), note)
  }
  invisible()
}

# Vertices lacking some attribute value: their count, the total and the
# attributes concerned.
lacking_values <- function(mesh) {
  lack <- .Call(`_vorabel_vora_lacking_cpp`, mesh)
  list(n = lack$n, total = lack$total, names = vora_attribute_names(mesh)[lack$attributes])
}

# An edit after a refinement: the refinement's figures then describe the
# mesh as it was before.
mark_edited <- function(mesh) {
  if (isTRUE(vora_counts(mesh)$refined)) attr(mesh, "vora_edited") <- TRUE
  invisible(mesh)
}

#' Add segments
#'
#' Segments join vertices by id. Where segments cross, vertices of origin
#' "crossing" are created, with attributes interpolated along the segments.
#'
#' @param mesh A `vora_mesh`.
#' @param from,to Vertex ids of the ends; or `from` a two-column matrix.
#' @return Segment ids, `NA` where both ends are one vertex, invisibly.
#' @examples
#' m <- vora_mesh()
#' ids <- vora_add_points(m, c(0, 1, 1, 0), c(0, 1, 0, 1))
#' vora_add_segments(m, ids[1:2], ids[3:4])
#' @export
vora_add_segments <- function(mesh, from, to = NULL) {
  check_mesh(mesh)
  if (is.null(to)) {
    if (NCOL(from) != 2) arg_error("to", "is missing: give `to`, or `from` as a two-column matrix")
    to <- from[, 2]
    from <- from[, 1]
  }
  from <- as_ids(from, "from")
  to <- as_ids(to, "to")
  if (length(from) != length(to)) arg_error("to", "must have the same length as `from`")
  if (anyNA(from) || anyNA(to)) arg_error(if (anyNA(from)) "from" else "to", "must not hold NA ids")
  known <- known_segments(mesh)
  set_known_segments(mesh, NULL)
  ids <- .Call(`_vorabel_vora_add_segments_cpp`, mesh, from, to)
  if (!is.null(known)) set_known_segments(mesh, c(known, ids[!is.na(ids)]))
  mark_edited(mesh)
  note_lacking(mesh, FALSE)
  invisible(ids)
}

#' Add a closed polygon ring
#'
#' Adds the points of a ring and the segments that join them in order,
#' closing the ring from the last point back to the first.
#'
#' @inheritParams vora_add_points
#' @return A list with the vertex ids (`vertices`) and segment ids (`segments`),
#'   invisibly.
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' @export
vora_add_polygon <- function(mesh, x, y = NULL, attributes = NULL) {
  p <- prepare_points(mesh, x, y, attributes)
  if (nrow(unique(cbind(p$x, p$y))) < 3) arg_error("x", "must hold at least three distinct points")
  ids <- add_prepared_points(mesh, p)
  segs <- vora_add_segments(mesh, ids, c(ids[-1], ids[1]))
  invisible(list(vertices = ids, segments = segs))
}

#' Remove segments
#'
#' Removes constraint segments by id, or the most recent segment between two
#' vertices; their end vertices stay. Crossing vertices that the removed
#' segments made stay too.
#'
#' @param mesh A `vora_mesh`.
#' @param ids Segment ids.
#' @param from,to Alternatively, the vertex ids of segment ends; the most
#'   recent segment between each pair is removed.
#' @return The number of removed segments, invisibly.
#' @examples
#' m <- vora_mesh()
#' p <- vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_remove_segments(m, p$segments[1])
#' @export
vora_remove_segments <- function(mesh, ids = NULL, from = NULL, to = NULL) {
  check_mesh(mesh)
  ids <- as_ids(ids, "ids")
  from <- as_ids(from, "from")
  to <- as_ids(to, "to")
  if (length(from) != length(to)) arg_error("to", "must have the same length as `from`")
  check_removable_segments(mesh, ids, from, to)
  known <- known_segments(mesh)
  set_known_segments(mesh, NULL)
  n <- .Call(`_vorabel_vora_remove_segments_cpp`, mesh, from, to, ids)
  mark_edited(mesh)
  if (!is.null(known) && !length(from)) set_known_segments(mesh, known[!known %in% ids])
  invisible(n)
}

# Refuses a removal that names a segment or vertex the mesh lacks, before
# anything is removed. The segments table names every live segment unless one
# lies wholly along an older one; only then can an id not be confirmed here.
check_removable_segments <- function(mesh, ids, from, to) {
  if (!length(ids) && !length(from)) return(invisible())
  bad_ids <- function(live, exact) ids[is.na(ids) | ids < 1 | duplicated(ids) | (exact & !ids %in% live)]
  known <- known_segments(mesh)
  if (!is.null(known) && !length(from)) {
    bad <- bad_ids(known, TRUE)
    if (length(bad)) arg_error("ids", "names segments not in the mesh: ", id_list(bad))
    return(invisible())
  }
  tb <- raw_tables(mesh)
  ends <- vora_input_segments(mesh)
  known <- sort(unique(stats::na.omit(tb$segments$segment)))
  exact <- length(known) == nrow(ends)
  if (exact) set_known_segments(mesh, known)
  bad <- bad_ids(known, exact)
  if (length(bad)) arg_error("ids", "names segments not in the mesh: ", id_list(bad))
  if (!length(from)) return(invisible())
  check_vertex_ids(tb$vertices, c(from, to), "from` and `to")
  if (exact) ends <- ends[!known %in% ids, , drop = FALSE]
  v <- tb$vertices
  key <- function(a, b) paste(pmin(a, b), pmax(a, b))
  end_key <- function(x, y) paste(x, y, sep = ",")
  have <- table(key(end_key(ends[, 1], ends[, 2]), end_key(ends[, 3], ends[, 4])))
  at <- function(id) {
    r <- match(id, v$id)
    end_key(v$x[r], v$y[r])
  }
  want <- key(at(from), at(to))
  short <- vapply(seq_along(want), function(j) {
    sum(want[seq_len(j)] == want[j]) > (if (want[j] %in% names(have)) have[[want[j]]] else 0)
  }, logical(1))
  if (any(short)) {
    j <- which(short)[1]
    arg_error("from", "and `to` name no segment between vertices ", from[j], " and ", to[j])
  }
  invisible()
}

check_vertex_ids <- function(vertices, ids, arg) {
  bad <- ids[is.na(ids) | !ids %in% vertices$id]
  if (length(bad)) arg_error(arg, "names vertices not in the mesh: ", id_list(unique(bad)))
}

id_list <- function(ids) {
  s <- ifelse(is.na(ids), "NA", as.character(ids))
  paste(c(utils::head(s, 5), if (length(s) > 5) "..."), collapse = ", ")
}

#' Remove points
#'
#' Removes vertices by id together with the segments that end at them.
#'
#' @param mesh A `vora_mesh`.
#' @param ids Vertex ids.
#' @return The number of removed vertices, invisibly.
#' @examples
#' m <- vora_mesh()
#' ids <- vora_add_points(m, c(0, 1, 0, 1), c(0, 0, 1, 1))
#' vora_remove_points(m, ids[4])
#' @export
vora_remove_points <- function(mesh, ids) {
  check_mesh(mesh)
  ids <- as_ids(ids, "ids")
  if (length(ids)) {
    check_vertex_ids(raw_tables(mesh)$vertices, ids, "ids")
    if (anyDuplicated(ids)) arg_error("ids", "names a vertex twice: ", id_list(ids[duplicated(ids)]))
  }
  # The segments that end at these vertices go too.
  if (length(ids)) set_known_segments(mesh, NULL)
  n <- .Call(`_vorabel_vora_remove_points_cpp`, mesh, ids)
  mark_edited(mesh)
  # Removing vertices may remove the last ones lacking values.
  if (!identical(attr(mesh, "vora_lacking", exact = TRUE), 0L)) attr(mesh, "vora_lacking") <- NULL
  invisible(n)
}

mesh_is_valid <- function(mesh) {
  tryCatch({
    .Call(`_vorabel_vora_counts_cpp`, mesh)
    TRUE
  }, error = function(e) FALSE)
}

#' @export
format.vora_mesh <- function(x, ...) {
  if (!mesh_is_valid(x)) return("<vora_mesh: no longer valid (saved and reloaded?)>")
  n <- vora_counts(x)
  sprintf("<vora_mesh: %d vertices, %d triangles in the triangulation, %d segments%s>",
          n$input + n$crossing + n$steiner, n$faces, n$segments,
          if (n$refined) ", refined" else "")
}

#' @export
print.vora_mesh <- function(x, ...) {
  cat(format(x), "\n", sep = "")
  if (mesh_is_valid(x)) print(summary(x))
  invisible(x)
}

#' @export
summary.vora_mesh <- function(object, ...) {
  check_mesh(object)
  n <- vora_counts(object)
  attrs <- vora_attribute_names(object)
  structure(list(counts = n, attributes = attrs,
                 lacking = if (length(attrs)) lacking_values(object),
                 edited = isTRUE(attr(object, "vora_edited", exact = TRUE)),
                 domain = mesh_domain(object), quality = quality_summary(object)),
            class = "summary.vora_mesh")
}

# Quantiles of the smallest angle and the area over the domain, and how many
# triangles lie below the angle the last refinement asked for (NA before any).
quality_summary <- function(mesh) cached(mesh, "quality_summary", summarise_quality(mesh))

# Measured natively without the quality table where it can be; the table
# gives the same figures.
summarise_quality <- function(mesh) {
  asked <- attr(mesh, "vora_min_angle", exact = TRUE)
  d <- domain_numbering(mesh, mesh_domain(mesh))
  s <- .Call(`_vorabel_vora_quality_summary_cpp`, mesh, d$code, d$rows,
             if (is.null(asked)) NA_real_ else as.double(asked))
  # An empty domain or a measure that is no number: as the table says.
  if (is.null(s)) return(quality_figures(vora_quality(mesh), asked))
  quantiles <- rbind(min_angle = s$min_angle, area = s$area)
  colnames(quantiles) <- quartile_names
  list(quantiles = quantiles, min_angle = if (is.null(asked)) NA_real_ else asked,
       below = if (is.null(asked)) NA_integer_ else s$below, triangles = s$triangles)
}

quartile_names <- c("0%", "25%", "50%", "75%", "100%")

# The summary figures of a quality table.
quality_figures <- function(q, asked) {
  if (!nrow(q)) return(NULL)
  list(quantiles = rbind(min_angle = stats::quantile(q$min_angle),
                         area = stats::quantile(q$area)),
       min_angle = if (is.null(asked)) NA_real_ else asked,
       below = if (is.null(asked)) NA_integer_ else sum(q$min_angle < asked),
       triangles = nrow(q))
}

print_quality_summary <- function(q) {
  if (is.null(q)) return(invisible())
  cat("  quality over the domain (quantiles):\n")
  qs <- q$quantiles
  cols <- c("min", "25%", "50%", "75%", "max")
  out <- formatC(qs, digits = 4, format = "g", width = 9)
  dimnames(out) <- list(paste0("    ", c("smallest angle", "area")), cols)
  print(noquote(out), right = TRUE)
  if (!is.na(q$min_angle)) {
    cat(sprintf("  below %g degrees: %d of %d triangles\n", q$min_angle, q$below, q$triangles))
  }
}

#' @export
print.summary.vora_mesh <- function(x, ...) {
  n <- x$counts
  cat(sprintf("  vertices: %d input, %d crossing, %d steiner\n", n$input, n$crossing, n$steiner))
  cat(sprintf("  triangles: %d in the triangulation%s; segments: %d; constrained edges: %d\n",
              n$faces, if (is.null(x$quality)) "" else sprintf(", %d in the domain", x$quality$triangles),
              n$segments, n$edges))
  if (length(x$attributes)) cat("  attributes:", paste(x$attributes, collapse = ", "), "\n")
  if (!is.null(x$lacking) && x$lacking$n > 0) {
    cat(sprintf("  vertices lacking values: %d of %d (%s)\n", x$lacking$n, x$lacking$total,
                paste(x$lacking$names, collapse = ", ")))
  }
  cat("  domain:", x$domain, "\n")
  print_quality_summary(x$quality)
  if (n$refined) {
    u <- n$unrefined
    cat(sprintf("  last refinement: %d inserted%s%s; %s",
                u[["inserted"]], if (u[["budgetHit"]]) ", budget used up" else "",
                if (u[["stalled"]]) ", stalled" else "",
                sprintf(if (isTRUE(x$edited)) "before the later edits %d faces were still bad"
                        else "%d faces still bad", u[["bad"]])))
    # A face may have several of the known causes, or none of them.
    if (u[["bad"]] > 0) {
      cat(sprintf(paste0(", of which %d have an edge shorter than `min_edge`, %d a sharp ",
                         "corner between segments, %d their circumcenter outside the domain"),
                  u[["shortEdges"]], u[["sharpFixedCorner"]], u[["circumcenterOutside"]]))
    }
    cat("\n")
  } else {
    cat("  not refined\n")
  }
  invisible(x)
}
