#' vorabel: constrained Delaunay triangulation and quality meshing
#'
#' Build a mesh with [vora_mesh()], add points with attributes
#' ([vora_add_points()]) and segments ([vora_add_segments()],
#' [vora_add_polygon()]), refine it ([vora_refine()]) and read it back as data
#' frames ([vora_tables()]), as an `sf` object ([vora_as_sf()]) or as a
#' picture ([plot.vora_mesh()]). Write it for other programs with
#' [vora_write()]; the vignette, `vignette("coastline", package = "vorabel")`,
#' meshes a lake from sf data.
#'
#' @examples
#' m <- vora_mesh("z")
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3), data.frame(z = 1:4))
#' vora_refine(m, min_angle = 25, max_area = 0.5)
#' m
#' head(vora_tables(m)$vertices)
#' plot(m, fill = "z")
#' @keywords internal
#' @useDynLib vorabel, .registration = TRUE
#' @importFrom grDevices hcl.colors
"_PACKAGE"

# Stops with a message that names the offending argument and the user's
# function, as "vora_refine(): `max_area` must be positive".
arg_error <- function(arg, ...) {
  stop(user_function(), "(): `", arg, "` ", ..., call. = FALSE)
}

# match.arg() for the package's functions: the argument `arg` of the calling
# function, one of the choices its default lists (the first when left at the
# default, a unique prefix standing for its choice); refused otherwise by
# name, in the words of the other argument errors.
one_of <- function(arg) {
  name <- deparse(substitute(arg))
  choices <- eval(formals(sys.function(sys.parent()))[[name]], parent.frame())
  tryCatch(match.arg(arg, choices), error = function(e) {
    arg_error(name, "must be one of ", paste0("\"", choices, "\"", collapse = ", "))
  })
}

# Refuses to go on without an optional package, saying how to install it.
need_package <- function(pkg) {
  if (!requireNamespace(pkg, quietly = TRUE)) {
    vora_stop("needs the ", pkg, " package: install.packages(\"", pkg, "\")")
  }
}

# Stops with a message that names the user's function.
vora_stop <- function(...) stop(user_function(), "(): ", ..., call. = FALSE)

# The package function the user called: the outermost exported function (or
# method, by its generic) on the call stack, whether called by name, with
# `vorabel::` or through do.call() with the function itself.
user_function <- function() {
  ns <- asNamespace("vorabel")
  exports <- getNamespaceExports(ns)
  methods <- c(plot.vora_mesh = "plot", print.vora_mesh = "print", format.vora_mesh = "format",
               summary.vora_mesh = "summary", print.summary.vora_mesh = "print",
               hist.vora_quality = "hist", as.data.frame.vora_mesh = "as.data.frame",
               st_as_sf.vora_mesh = "st_as_sf")
  for (cl in sys.calls()) {
    f <- cl[[1]]
    if (is.call(f) && identical(f[[1]], as.name("::")) || is.call(f) && identical(f[[1]], as.name(":::"))) {
      f <- f[[3]]
    }
    if (is.name(f)) {
      name <- as.character(f)
      if (name %in% names(methods)) return(methods[[name]])
      if (name %in% exports) return(name)
    } else if (is.function(f) && identical(environment(f), ns)) {
      # By its body: a function compiled since it was looked up is a copy.
      for (name in exports) {
        g <- get(name, envir = ns)
        if (is.function(g) && identical(body(f), body(g), ignore.bytecode = TRUE)) return(name)
      }
    }
  }
  "vorabel"
}

check_mesh <- function(mesh) {
  if (!inherits(mesh, "vora_mesh")) arg_error("mesh", "must be a vora_mesh (see vora_mesh())")
  # A mesh lives in native memory; R's serialization writes and reads it
  # whole through its keeper attribute, except in format version 2, which
  # brings back a handle to nothing.
  tryCatch(.Call(`_vorabel_vora_attr_names_cpp`, mesh), error = function(e) {
    vora_stop(conditionMessage(e), ". A mesh is saved whole by saveRDS() and serialize() in ",
         "serialization format version 3 (the default), not in version 2 ",
         "(see ?vora_copy)")
  })
  invisible(mesh)
}

as_ids <- function(x, arg) {
  if (is.null(x)) return(integer())
  if (!is.numeric(x) && !is.logical(x)) arg_error(arg, "must be a vector of ids")
  if (is.double(x) && any(!is.na(x) & x != round(x))) arg_error(arg, "must hold whole numbers")
  as.integer(x)
}
