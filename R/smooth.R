# Smoothing the free vertices of a refined mesh.

#' Smooth a mesh
#'
#' Moves the free Steiner vertices (origin "steiner", on no segment, with all
#' their triangles in the domain of the last refinement) to better places,
#' sweep after sweep: "lloyd" to the centroid of the vertex's Voronoi cell,
#' "odt" (optimal Delaunay triangulation) to the area-weighted mean of the
#' circumcenters of its triangles. A vertex moves only where its new place
#' lies strictly inside the polygon of its neighbours, so input and crossing
#' vertices, every segment and the domain stay as they are; the mesh stays a
#' constrained Delaunay triangulation. Moved vertices keep their ids, and
#' their attribute values are interpolated again from the mesh as it was
#' before the call. The triangles' angles usually improve on the whole; the
#' angle bound of a refinement is not guaranteed after smoothing.
#'
#' @param mesh A refined `vora_mesh`.
#' @param method "lloyd" or "odt".
#' @param sweeps Most sweeps over the free vertices; they stop earlier when
#'   a sweep moves nothing.
#' @param seconds No sweep starts after this much time.
#' @return A list, invisibly: `moves` (vertex moves made), `vertices`
#'   (distinct vertices moved), `sweeps`, and the smallest and the mean of
#'   the triangles' smallest angles over the domain before and after
#'   (`min_angle`, `mean_angle`, each a pair `c(before, after)`).
#' @examples
#' m <- vora_triangulate(cbind(c(0, 4, 4, 0), c(0, 0, 3, 3)), max_area = 0.05)
#' s <- vora_smooth(m, "odt", sweeps = 5)
#' s$mean_angle
#' @export
vora_smooth <- function(mesh, method = c("lloyd", "odt"), sweeps = 10, seconds = Inf) {
  check_mesh(mesh)
  method <- one_of(method)
  if (!is.numeric(sweeps) || length(sweeps) != 1 || is.na(sweeps) || sweeps < 0) {
    arg_error("sweeps", "must be a number, 0 or more")
  }
  if (!is.numeric(seconds) || length(seconds) != 1 || is.na(seconds) || seconds < 0) {
    arg_error("seconds", "must be a number of seconds, 0 or more")
  }
  before <- vora_quality(mesh)$min_angle
  r <- .Call(`_vorabel_vora_smooth_cpp`, mesh, method == "odt",
             as.integer(min(sweeps, .Machine$integer.max)), as.double(seconds))
  after <- vora_quality(mesh)$min_angle
  stat <- function(f, a) if (length(a)) f(a) else NA_real_
  invisible(c(r, list(min_angle = c(stat(min, before), stat(min, after)),
                      mean_angle = c(stat(mean, before), stat(mean, after)))))
}
