# Conforming meshes.

#' Make a mesh conforming Delaunay or Gabriel
#'
#' Splits constrained edges until the mesh is a Delaunay triangulation of its
#' vertices, constraints or not ("delaunay": every edge is locally Delaunay,
#' Triangle's `-D`), or until no vertex lies inside the diametral circle of a
#' constrained edge ("gabriel", which implies "delaunay"), with CGAL's
#' `make_conforming_Delaunay_2()` and `make_conforming_Gabriel_2()`. The new
#' vertices lie on the segments; like Steiner points of [vora_refine()] they
#' get ids of origin "steiner" and attribute values interpolated from the
#' mesh before the call. The whole triangulation is made conforming, every
#' constrained edge included, whatever the domain.
#'
#' @param mesh A `vora_mesh`.
#' @param type "delaunay" or "gabriel".
#' @return The number of inserted vertices, invisibly.
#' @examples
#' m <- vora_mesh()
#' vora_add_points(m, c(0, 10, 5, 5), c(0, 0, 0.3, -0.3))
#' vora_add_segments(m, 1, 2)
#' vora_conform(m, "gabriel")
#' vora_counts(m)$steiner
#' @export
vora_conform <- function(mesh, type = c("delaunay", "gabriel")) {
  check_mesh(mesh)
  type <- one_of(type)
  n <- .Call(`_vorabel_vora_conform_cpp`, mesh, type == "gabriel")
  note_lacking(mesh, FALSE)
  invisible(n)
}
