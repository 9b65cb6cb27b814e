# Spatial data in and out: sf (and terra vectors through sf) into a mesh,
# and a mesh back out as sf, with the coordinate reference system kept on
# the mesh object.

#' Add sf points, lines and polygons
#'
#' Adds the geometries of an `sf` data frame, an `sfc` list or one `sfg`
#' (a terra `SpatVector` is converted with [sf::st_as_sf()]). Points become
#' vertices; lines become vertices joined by segments; every ring of a
#' polygon, holes included, becomes a closed ring of segments (its closing
#' point is not added twice). Z and M values are dropped.
#'
#' The mesh keeps the coordinate reference system of what is added: adding
#' data in a different one is refused, and [vora_as_sf()] returns its
#' geometries in it. Polygons also make the mesh keep its input regions: the
#' tables, [vora_as_sf()] and `plot(fill = "region")` then tell for each
#' triangle the row of the polygon feature that holds it (rows of later
#' calls count on from the features of earlier ones).
#'
#' @param mesh A `vora_mesh`.
#' @param x An `sf`, `sfc`, `sfg` or `SpatVector` of POINT, MULTIPOINT,
#'   LINESTRING, MULTILINESTRING, POLYGON or MULTIPOLYGON geometries.
#' @param attributes The attribute values of each feature, a data frame or
#'   matrix with one row per feature and columns named as the mesh's
#'   attributes. By default the columns of `x` with those names; attributes
#'   that `x` lacks are missing (`NA`). Every vertex takes the values of its
#'   feature; a vertex shared by several features those of the first.
#' @return Invisibly, a list with one element per feature in each of `vertices` (the
#'   ids of its vertices, in the order of its coordinates) and `segments`
#'   (the ids of its segments, `NA` for a zero-length one).
#' @examplesIf requireNamespace("sf", quietly = TRUE)
#' nc <- sf::st_read(system.file("shape/nc.shp", package = "sf"), quiet = TRUE)
#' m <- vora_mesh("BIR74")
#' ids <- vora_add_sf(m, nc[1:3, ])
#' lengths(ids$segments)
#' @export
vora_add_sf <- function(mesh, x, attributes = NULL) {
  check_mesh(mesh)
  need_sf("vora_add_sf()")
  if (inherits(x, "SpatVector")) {
    if (!requireNamespace("terra", quietly = TRUE)) arg_error("x", "is a SpatVector: install terra")
    x <- sf::st_as_sf(x)
  }
  if (inherits(x, "sfg")) x <- sf::st_sfc(x)
  if (!inherits(x, c("sf", "sfc"))) arg_error("x", "must be an sf, sfc or sfg object")
  geom <- sf::st_zm(sf::st_geometry(x))
  data <- if (inherits(x, "sf")) sf::st_drop_geometry(x) else NULL
  n <- length(geom)
  names <- vora_attribute_names(mesh)
  lacked <- character()
  if (is.null(attributes) && length(names)) {
    # Columns are matched by their exact names; the attributes x lacks are
    # named when vertices are left without their values.
    lacked <- setdiff(names, names(data))
    attributes <- as.data.frame(lapply(stats::setNames(nm = names), function(a) {
      if (!is.null(data) && a %in% names(data)) data[[a]] else rep(NA_real_, n)
    }), optional = TRUE)
  }
  fa <- attribute_matrix(names, attributes, n)
  crs <- merged_crs(mesh, sf::st_crs(geom))
  pts <- sf_points(geom)
  ring_len <- tapply(paste(pts$x, pts$y), pts$part, function(p) length(unique(p)))
  short <- unique(pts$feature[pts$ring & pts$part %in% names(ring_len)[ring_len < 3]])
  if (length(short)) arg_error("x", "has rings with fewer than three distinct points: feature ",
                               id_list(short))
  attr(mesh, "vora_crs") <- crs
  warn_lonlat(mesh, crs)
  pa <- if (length(names)) fa[pts$feature, , drop = FALSE] else fa
  note <- if (length(lacked)) {
    paste0(" (`x` has no column ", paste(lacked, collapse = ", "),
           "; columns are matched by exact name)")
  }
  ids <- add_prepared_points(mesh, list(x = pts$x, y = pts$y, pa = pa), note)
  nxt <- sf_next_vertex(pts)
  seg <- vora_add_segments(mesh, ids[!is.na(nxt)], ids[nxt[!is.na(nxt)]])
  remember_regions(mesh, geom, n)
  by_feature <- function(v, f) unname(split(v, factor(f, levels = seq_len(n))))
  invisible(list(vertices = by_feature(ids, pts$feature),
                 segments = by_feature(seg, pts$feature[!is.na(nxt)])))
}

need_sf <- function(what) need_package("sf")

# The coordinates of every feature, in feature order: feature row, part (a
# point, a line or a ring) and whether the part is a ring, whose closing
# point is dropped.
sf_points <- function(geom) {
  type <- as.character(sf::st_geometry_type(geom))
  known <- c("POINT", "MULTIPOINT", "LINESTRING", "MULTILINESTRING", "POLYGON", "MULTIPOLYGON")
  bad <- setdiff(unique(type[!sf::st_is_empty(geom)]), known)
  if (length(bad)) arg_error("x", "holds ", paste(bad, collapse = ", "), " geometries; give ",
                             "points, lines or polygons")
  parts <- lapply(known, function(t) {
    rows <- which(type == t & !sf::st_is_empty(geom))
    if (!length(rows)) return(NULL)
    cm <- sf::st_coordinates(geom[rows])
    lc <- grep("^L", colnames(cm))
    local <- if (length(lc)) cm[, lc[length(lc)]] else seq_len(nrow(cm))
    part <- if (t %in% c("POINT", "MULTIPOINT")) {
      paste0("p", seq_len(nrow(cm)), "-", t)
    } else {
      paste(t, rows[local], do.call(paste, as.data.frame(cm[, lc, drop = FALSE])))
    }
    data.frame(x = cm[, "X"], y = cm[, "Y"], feature = rows[local], part = part,
               ring = t %in% c("POLYGON", "MULTIPOLYGON"))
  })
  pts <- do.call(rbind, parts)
  if (is.null(pts)) {
    return(data.frame(x = double(), y = double(), feature = integer(), part = character(),
                      ring = logical()))
  }
  pts <- pts[order(pts$feature, seq_len(nrow(pts))), , drop = FALSE]
  closing <- pts$ring & !duplicated(pts$part, fromLast = TRUE)
  pts <- pts[!closing, , drop = FALSE]
  rownames(pts) <- NULL
  pts
}

# For each point, the position of the point a segment runs to: the next one
# of its line, the first of its ring after the last; NA at a line's end and
# for single points.
sf_next_vertex <- function(pts) {
  n <- nrow(pts)
  pos <- seq_len(n)
  same <- c(pts$part[-1] == pts$part[-n], FALSE)
  nxt <- ifelse(same, pos + 1L, NA_integer_)
  last <- pts$ring & !same
  first <- match(pts$part, pts$part)
  nxt[last] <- first[last]
  nxt[!grepl("^(LINESTRING|MULTILINESTRING|POLYGON|MULTIPOLYGON)", pts$part)] <- NA_integer_
  nxt
}

# The mesh's CRS after adding data in `crs`: an unknown CRS on either side
# takes the other; two known ones must agree.
merged_crs <- function(mesh, crs) {
  old <- attr(mesh, "vora_crs", exact = TRUE)
  if (is.null(old) || is.na(old)) return(crs)
  check_crs(mesh, crs, "x")
  old
}

# Refuses input in another CRS than the mesh's, naming both; input without
# a CRS, or a mesh without one, passes as it is.
check_crs <- function(mesh, crs, arg) {
  old <- attr(mesh, "vora_crs", exact = TRUE)
  if (is.null(old) || is.na(old) || is.na(crs) || old == crs) return(invisible())
  arg_error(arg, "has CRS \"", crs_name(crs), "\" but the mesh has \"", crs_name(old),
            "\"; transform it first (sf::st_transform())")
}

crs_name <- function(crs) {
  if (!is.na(crs$epsg)) return(paste0("EPSG:", crs$epsg))
  name <- crs$Name
  if (is.character(name) && length(name) == 1 && nzchar(name) && name != "unknown") name
  else crs$input
}

# Coordinates of sf, sfc, sfg or terra points, in the mesh's CRS.
spatial_points <- function(mesh, x, arg) {
  need_sf(paste0("`", arg, "` as spatial points"))
  if (inherits(x, "SpatVector")) x <- sf::st_as_sf(x)
  if (inherits(x, "sfg")) x <- sf::st_sfc(x)
  geom <- sf::st_geometry(x)
  check_crs(mesh, sf::st_crs(geom), arg)
  if (!all(sf::st_is(geom, "POINT"))) arg_error(arg, "must hold POINT geometries")
  xy <- sf::st_coordinates(geom)
  list(x = unname(xy[, 1]), y = unname(xy[, 2]))
}

# A length (power 1) or area (power 2) argument with units, converted to the
# units of the mesh's CRS; a plain number is taken as in them.
in_mesh_units <- function(mesh, value, arg, power) {
  if (!inherits(value, "units")) return(value)
  crs <- attr(mesh, "vora_crs", exact = TRUE)
  unit <- if (is.null(crs) || is.na(crs)) NULL else crs$ud_unit
  if (!inherits(unit, "units")) {
    arg_error(arg, "has units, but the mesh has no CRS with a length unit to convert it to; ",
              "give a plain number")
  }
  target <- unit^power
  out <- tryCatch(units::set_units(value, units::deparse_unit(target), mode = "standard"),
                  error = function(e) {
                    arg_error(arg, "is in ", units::deparse_unit(value), ", which does not ",
                              "convert to ", units::deparse_unit(target))
                  })
  as.numeric(out)
}

# Meshing longitude and latitude as a plane: said once per mesh.
warn_lonlat <- function(mesh, crs) {
  if (!isTRUE(sf::st_is_longlat(crs)) || isTRUE(attr(mesh, "vora_lonlat_said", exact = TRUE))) {
    return(invisible())
  }
  attr(mesh, "vora_lonlat_said") <- TRUE
  warning("although coordinates are longitude/latitude, vorabel assumes that they are planar: ",
          "angles, `max_area`, `min_edge` and `size` are in degrees; project the data first ",
          "with sf::st_transform()", call. = FALSE)
}

remember_regions <- function(mesh, geom, n) {
  old <- attr(mesh, "vora_regions", exact = TRUE)
  offset <- if (is.null(old)) 0L else old$n
  poly <- which(sf::st_is(geom, c("POLYGON", "MULTIPOLYGON")) & !sf::st_is_empty(geom))
  if (!length(poly) && is.null(old)) return(invisible())
  g <- sf::st_set_crs(geom[poly], NA)
  attr(mesh, "vora_regions") <- if (is.null(old)) {
    list(geometry = g, row = poly, n = n)
  } else {
    list(geometry = c(old$geometry, g), row = c(old$row, offset + poly), n = offset + n)
  }
  invisible()
}

#' The coordinate reference system of a mesh
#'
#' The mesh takes the coordinate reference system of the sf data added with
#' [vora_add_sf()], and [vora_as_sf()] and [vora_dual()] give it to what they
#' make; coordinates added as plain numbers are taken to be in it.
#'
#' @param mesh A `vora_mesh`.
#' @return The `crs` of the data added with [vora_add_sf()], or an `NA`
#'   `crs` when none is known.
#' @examplesIf requireNamespace("sf", quietly = TRUE)
#' vora_crs(vora_mesh())
#' @export
vora_crs <- function(mesh) {
  check_mesh(mesh)
  need_sf("vora_crs()")
  crs <- attr(mesh, "vora_crs", exact = TRUE)
  if (is.null(crs)) sf::st_crs(NA) else crs
}

#' A mesh as an sf data frame
#'
#' Converts the triangles (with the mean of each attribute), the constrained
#' edges or the vertices of the domain into an `sf` data frame in the mesh's
#' coordinate reference system, for sf's operations and plots.
#'
#' @param mesh A `vora_mesh`.
#' @param what "triangles" (POLYGONs with the mean of each attribute over
#'   their corners, `depth`, `depth_distinct` and, for meshes made from sf
#'   polygons, `region`; an attribute of one of these names keeps it, and the
#'   mesh's column is then called `mesh_depth` and so on), "edges" (LINESTRINGs of the triangles' edges with
#'   the input `segment` along them, `NA` for a free edge) or "vertices"
#'   (POINTs with the columns of the vertices table).
#' @param domain Which triangles, and so which edges (see [vora_tables()]);
#'   by default the domain of the last refinement.
#' @param crs Coordinate reference system; by default that of the mesh (see
#'   [vora_crs()]).
#' @return An `sf` data frame. `sf::st_as_sf(mesh, ...)` gives the same and
#'   `as.data.frame(mesh, ...)` the same columns without the geometry.
#' @examplesIf requireNamespace("sf", quietly = TRUE)
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
#' vora_as_sf(m)
#' vora_as_sf(m, "edges")
#' @export
vora_as_sf <- function(mesh, what = c("triangles", "edges", "vertices"), domain = NULL,
                       crs = NULL) {
  need_sf("vora_as_sf()")
  check_mesh(mesh)
  crs <- output_crs(mesh, crs)
  out <- mesh_frame(mesh, what, domain)
  sf_frame(out$data, out$geometry(crs))
}

# The sf data frame of `data` and a geometry column, as sf::st_sf() makes it
# (the attribute columns, then "geometry", aggregation types not known),
# without copying or checking the geometry again: after a million features
# each object R allocates may start a collection that traces all of them.
sf_frame <- function(data, geometry, row_names = .row_names_info(data, 0L)) {
  cols <- names(data)
  agr <- rep(NA_integer_, length(cols))
  attributes(agr) <- list(class = "factor", levels = c("constant", "aggregate", "identity"),
                          names = cols)
  out <- c(unclass(data), list(geometry = geometry))
  attributes(out) <- list(names = c(cols, "geometry"), row.names = row_names,
                          class = c("sf", "data.frame"), sf_column = "geometry", agr = agr)
  out
}

# The CRS of an sf output: the mesh's; another one is refused, since the
# coordinates would only be relabelled.
output_crs <- function(mesh, crs) {
  own <- vora_crs(mesh)
  if (is.null(crs)) return(own)
  crs <- sf::st_crs(crs)
  if (!is.na(own) && !is.na(crs) && own != crs) {
    arg_error("crs", "is \"", crs_name(crs), "\" but the mesh's coordinates are in \"",
              crs_name(own), "\"; transform the result with sf::st_transform()")
  }
  if (is.na(crs)) own else crs
}

#' The CRS and bounding box of a mesh
#'
#' `sf::st_crs()` of a mesh is [vora_crs()]; `sf::st_bbox()` the box of its
#' vertices, in that CRS.
#'
#' @param x,obj A `vora_mesh`.
#' @param ... Not used.
#' @return A `crs` or a `bbox`.
#' @examplesIf requireNamespace("sf", quietly = TRUE)
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' sf::st_bbox(m)
#' @name vora_mesh_sf
#' @exportS3Method sf::st_crs
st_crs.vora_mesh <- function(x, ...) vora_crs(x)

#' @rdname vora_mesh_sf
#' @exportS3Method sf::st_bbox
st_bbox.vora_mesh <- function(obj, ...) {
  v <- vora_vertices(obj)
  box <- if (nrow(v)) c(range(v$x), range(v$y))[c(1, 3, 2, 4)] else rep(NA_real_, 4)
  sf::st_bbox(stats::setNames(box, c("xmin", "ymin", "xmax", "ymax")), crs = vora_crs(obj))
}

#' @rdname vora_as_sf
#' @param x A `vora_mesh`.
#' @param ... Passed to `vora_as_sf()`.
#' @usage \method{st_as_sf}{vora_mesh}(x, ...)
#' @exportS3Method sf::st_as_sf
st_as_sf.vora_mesh <- function(x, ...) vora_as_sf(x, ...)

#' @rdname vora_as_sf
#' @param row.names,optional Not used.
#' @export
as.data.frame.vora_mesh <- function(x, row.names = NULL, optional = FALSE, ...,
                                    what = c("triangles", "edges", "vertices"),
                                    domain = NULL) {
  mesh_frame(x, what, domain)$data
}

# The columns of one output geometry and a function of the CRS that builds its sfc in
# one pass (one R object per feature would take minutes for millions).
mesh_frame <- function(mesh, what, domain) {
  check_mesh(mesh)
  if (!is.character(what) || !what[1] %in% c("triangles", "edges", "vertices")) {
    arg_error("what", "must be \"triangles\", \"edges\" or \"vertices\"")
  }
  what <- what[1]
  tb <- domain_triangles(mesh, domain)
  v <- tb$vertices
  tr <- tb$triangles
  if (what == "vertices") {
    return(list(data = v, geometry = function(crs) {
      need_package("wk")
      g <- wk::wk_handle(wk::xy(v$x, v$y), wk::sfc_writer())
      attr(g, "crs") <- crs  # st_set_crs() would check every feature again
      g
    }))
  }
  if (what == "triangles") {
    data <- tb$means
    # The mesh's own columns never replace an attribute of the same name
    # (a "depth" attribute is common): they then carry a "mesh_" prefix.
    own <- function(name) if (name %in% names(data)) paste0("mesh_", name) else name
    data[[own("depth")]] <- tr$depth
    data[[own("depth_distinct")]] <- tr$depth_distinct
    if (!is.null(tr$region)) data[[own("region")]] <- tr$region
    return(list(data = data, geometry = function(crs) bulk_sfc(v, list(tr$v0, tr$v1, tr$v2), crs)))
  }
  a <- c(tr$v0, tr$v1, tr$v2)
  b <- c(tr$v1, tr$v2, tr$v0)
  lo <- pmin(a, b)
  hi <- pmax(a, b)
  key <- edge_key(lo, hi, nrow(v))
  keep <- !duplicated(key)
  lo <- lo[keep]
  hi <- hi[keep]
  s <- tb$segments
  hit <- match(key[keep], edge_key(s$v0, s$v1, nrow(v)))
  data <- data.frame(from = v$id[lo], to = v$id[hi], segment = s$segment[hit])
  list(data = data, geometry = function(crs) bulk_sfc(v, list(lo, hi), crs))
}

# The sfc of triangles (three vectors of corner rows: POLYGONs) or of edges
# (two: LINESTRINGs) in `crs`, its features, box and attributes made natively
# at once.
bulk_sfc <- function(v, corners, crs) {
  .Call(`_vorabel_vora_sf_features_cpp`, as.double(v$x), as.double(v$y),
        lapply(corners, as.integer), crs)
}

# One number per undirected edge between vertex rows, exact in a double for
# any mesh that fits in memory.
edge_key <- function(a, b, nv) pmin(a, b) * (nv + 1) + pmax(a, b)
