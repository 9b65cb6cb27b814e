#' vorabel: constrained Delaunay triangulation and quality meshing
#'
#' Build a mesh with [vora_mesh()], add points with attributes
#' ([vora_add_points()]) and segments ([vora_add_segments()],
#' [vora_add_polygon()]), refine it ([vora_refine()]) and read it back as data
#' frames ([vora_tables()]), as an `sf` object ([vora_as_sf()]) or as a
#' picture ([plot.vora_mesh()]).
#'
#' @keywords internal
#' @useDynLib vorabel, .registration = TRUE
#' @importFrom grDevices hcl.colors
"_PACKAGE"

# Stops with a message that names the offending argument.
arg_error <- function(arg, ...) {
  stop("`", arg, "` ", ..., call. = FALSE)
}

check_mesh <- function(mesh) {
  if (!inherits(mesh, "vora_mesh")) arg_error("mesh", "must be a vora_mesh (see vora_mesh())")
  # A mesh lives in native memory; R's serialization writes and reads it
  # whole through its keeper attribute, except in format version 2, which
  # brings back a handle to nothing.
  tryCatch(.Call(`_vorabel_vora_attr_names_cpp`, mesh), error = function(e) {
    stop(conditionMessage(e), ". A mesh is saved whole by saveRDS() and serialize() in ",
         "serialization format version 3 (the default), not in version 2 ",
         "(see ?vora_copy)", call. = FALSE)
  })
  invisible(mesh)
}

as_ids <- function(x, arg) {
  if (is.null(x)) return(integer())
  if (!is.numeric(x) && !is.logical(x)) arg_error(arg, "must be a vector of ids")
  if (is.double(x) && any(!is.na(x) & x != round(x))) arg_error(arg, "must hold whole numbers")
  as.integer(x)
}
