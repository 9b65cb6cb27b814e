# Shape measures of the triangles of a mesh's domain.

# Angle at corner (px, py) of the triangle with the other corners q and r, in
# degrees; atan2 keeps it accurate for angles near 0 and 180.
corner_angle <- function(px, py, qx, qy, rx, ry) {
  ux <- qx - px; uy <- qy - py
  wx <- rx - px; wy <- ry - py
  atan2(abs(ux * wy - uy * wx), ux * wx + uy * wy) * 180 / pi
}

#' Quality of the triangles of a mesh
#'
#' Measures the shape and size of every triangle of the domain: its angles,
#' area, longest edge and radius-edge ratio, the measures that refinement
#' works on.
#'
#' @param mesh A `vora_mesh`.
#' @param domain Which triangles (see [vora_tables()]); by default those
#'   `vora_tables()` reads by default.
#' @return A data frame of class `vora_quality` with one row per row of
#'   `vora_tables(mesh, domain)$triangles`: `min_angle` and `max_angle`
#'   (degrees), `area`, `longest_edge` and `radius_edge`, the circumradius
#'   over the shortest edge (\eqn{1/\sqrt{3}}{1/sqrt(3)} for an equilateral
#'   triangle; a minimum angle \eqn{\alpha}{alpha} bounds it by
#'   \eqn{1 / (2 \sin\alpha)}{1 / (2 sin(alpha))}).
#'   `hist()` on it draws the distribution of an angle.
#' @examples
#' m <- vora_mesh()
#' vora_add_polygon(m, c(0, 4, 4, 0), c(0, 0, 3, 3))
#' vora_refine(m, min_angle = 25, max_area = 0.5)
#' q <- vora_quality(m)
#' summary(q$min_angle)
#' hist(q)
#' @export
vora_quality <- function(mesh, domain = NULL) {
  check_mesh(mesh)
  domain <- if (is.null(domain)) mesh_domain(mesh) else resolve_domain(mesh, domain)
  cached(mesh, paste0("quality:", domain), {
    # Measured natively on the triangles of the domain, in their table order.
    d <- domain_numbering(mesh, domain)
    out <- .Call(`_vorabel_vora_quality_cpp`, mesh, d$code, d$rows)
    class(out) <- c("vora_quality", "data.frame")
    out
  })
}

# The quality measures of the triangles of tables read from a mesh, in the
# order of operations the native measures follow.
quality_of <- function(tb) {
  v <- tb$vertices
  tr <- tb$triangles
  ax <- v$x[tr$v0]; ay <- v$y[tr$v0]
  bx <- v$x[tr$v1]; by <- v$y[tr$v1]
  cx <- v$x[tr$v2]; cy <- v$y[tr$v2]
  angles <- cbind(corner_angle(ax, ay, bx, by, cx, cy),
                  corner_angle(bx, by, cx, cy, ax, ay),
                  corner_angle(cx, cy, ax, ay, bx, by))
  # Edge i lies opposite vertex i.
  edges <- cbind(sqrt((bx - cx)^2 + (by - cy)^2), sqrt((cx - ax)^2 + (cy - ay)^2),
                 sqrt((ax - bx)^2 + (ay - by)^2))
  area <- ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2
  shortest <- do.call(pmin, as.data.frame(edges))
  out <- data.frame(min_angle = do.call(pmin, as.data.frame(angles)),
                    max_angle = do.call(pmax, as.data.frame(angles)),
                    area = area,
                    longest_edge = do.call(pmax, as.data.frame(edges)),
                    # circumradius = abc / (4 * area)
                    radius_edge = edges[, 1] * edges[, 2] * edges[, 3] / (4 * area) / shortest)
  class(out) <- c("vora_quality", "data.frame")
  out
}

#' @rdname vora_quality
#' @param x A `vora_quality` data frame.
#' @param angle Which angle: "min_angle" or "max_angle".
#' @param breaks,main,xlab,... Passed to [graphics::hist()].
#' @importFrom graphics hist
#' @export
hist.vora_quality <- function(x, angle = c("min_angle", "max_angle"), breaks = seq(0, 180, 2.5),
                              main = NULL, xlab = "degrees", ...) {
  angle <- one_of(angle)
  if (is.null(main)) main <- if (angle == "min_angle") "Smallest angles" else "Largest angles"
  graphics::hist(x[[angle]], breaks = breaks, main = main, xlab = xlab, ...)
}
