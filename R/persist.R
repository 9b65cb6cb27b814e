#' Copy a mesh; meshes that are saved and sent to other processes
#'
#' A mesh is an ordinary R object for R's serialization: `saveRDS()` and
#' `readRDS()`, `serialize()` and `unserialize()`, `save()` and `load()`, and
#' everything built on them (parallel workers of `parallel`, `future`,
#' `mirai` and `callr`, `targets` pipelines, knitr's cache) write the whole
#' mesh and read it back as a mesh that continues exactly as the original
#' would: every reader gives the same tables, and any later sequence of calls
#' gives the same results on both. `vora_copy()` makes such a mesh in the same
#' process: a deep copy that is changed independently of the original.
#'
#' @details
#' The state written is everything later calls use: the vertices with their
#' ids (the gaps left by removals included), origins and attribute values, the
#' segments with their ids and paths, the refinement criteria (the angle, area,
#' edge and size bounds, and the bounds by region with their points and
#' attributes) and status, the domain, holes, regions and CRS, and the
#' triangulation in its storage order.
#' A refinement engine in flight is not part of it: saving or copying a mesh
#' drops it, as an edit does, and the next [vora_step()] builds it again from
#' the stored criteria, on the original and on the copy alike. An R sizing
#' function is saved as R saves any function (with its environment).
#'
#' How: the mesh carries an attribute whose class belongs to this package;
#' when R serializes it, the package writes the mesh's state in a compact
#' format with a version number and a checksum, and when R reads it back, the
#' package rebuilds the mesh behind the restored object, before `readRDS()`
#' returns. A state from a newer version of the package, or one that is
#' truncated or damaged, is refused with an error while it is read; states
#' saved by earlier versions are read. Saving
#' with serialization format version 2 (`saveRDS(version = 2)`) does not keep
#' meshes.
#' What readers keep for a mesh (its tables, quality and indexes) is not part
#' of the state: it is never saved, and a copy or a reloaded mesh derives it
#' afresh.
#'
#' @param mesh A `vora_mesh`.
#' @return A new `vora_mesh`.
#' @examples
#' m <- vora_mesh("z")
#' vora_add_points(m, c(0, 1, 0), c(0, 0, 1), data.frame(z = 1:3))
#' m2 <- vora_copy(m)
#' vora_add_points(m2, 1, 1, data.frame(z = 4))
#' c(vora_counts(m)$input, vora_counts(m2)$input)
#' f <- tempfile(fileext = ".rds")
#' saveRDS(m, f)
#' identical(vora_tables(readRDS(f)), vora_tables(m))
#' @export
vora_copy <- function(mesh) {
  check_mesh(mesh)
  # The state is read back at once: compressing it would only cost time.
  saved <- .Call(`_vorabel_vora_save_cpp`, mesh, FALSE)
  copy <- .Call(`_vorabel_vora_load_cpp`, saved$state, saved$size_fn)
  # What readers keep for the original stays its own.
  own <- c("vora_keeper", "vorabel_progress", "vora_cache")
  for (a in setdiff(names(attributes(mesh)), own)) {
    attr(copy, a) <- attr(mesh, a, exact = TRUE)
  }
  keep_mesh(copy)
  copy
}

# Gives the handle the attribute through which R's serialization writes and
# reads the whole mesh.
keep_mesh <- function(handle) {
  attr(handle, "vora_keeper") <- .Call(`_vorabel_vora_keeper_cpp`, handle)
  invisible(handle)
}
