# Which triangles a reader shows: the domain words, the default every reader
# shares, the holes left by seed points, and the input polygon of a triangle.

# Selection codes of the tables routine: every face, faces inside rings of
# segments (nonzero depth), faces at odd depth.
domain_codes <- c(all = 0L, nonzero = 1L, evenodd = 2L)

# The domain of the last refinement, or before any: "all" without segments
# and "nonzero" with them.
mesh_domain <- function(mesh) {
  d <- attr(mesh, "vora_domain", exact = TRUE)
  if (!is.null(d)) return(d)
  if (vora_counts(mesh)$segments > 0) "nonzero" else "all"
}

check_domain_word <- function(domain, words = names(domain_codes)) {
  if (!is.character(domain) || length(domain) != 1 || !domain %in% words) {
    arg_error("domain", "must be one of ", paste0("\"", words, "\"", collapse = ", "))
  }
  domain
}

# A domain argument of a reader: NULL is the mesh's own domain; "holes" is
# the domain the seed points of the last refinement left.
resolve_domain <- function(mesh, domain) {
  if (is.null(domain)) return(mesh_domain(mesh))
  check_domain_word(domain, c(names(domain_codes), "holes"))
  if (domain == "holes" && is.null(attr(mesh, "vora_holes", exact = TRUE))) {
    arg_error("domain", "is \"holes\", but the mesh was not refined with `holes`")
  }
  domain
}

# Remembers what a refinement ran on, so the readers show the same triangles.
remember_domain <- function(mesh, domain, seeds) {
  holes <- length(seeds$x) > 0
  attr(mesh, "vora_domain") <- if (holes) "holes" else domain
  attr(mesh, "vora_holes") <- if (holes) seeds else NULL
  invisible(mesh)
}

# Keeps the triangles that neither a seed point nor the outside of the mesh
# reaches without crossing a segment, as the refinement does.
drop_hole_triangles <- function(tb, seeds) {
  tr <- tb$triangles
  v <- tb$vertices
  if (!nrow(tr)) return(tb)
  comp <- triangle_components(tr, tb$segments, nrow(v))
  seeded <- comp[stats::na.omit(vapply(seq_along(seeds$x), function(i) {
    locate_triangle(v, tr, seeds$x[i], seeds$y[i])
  }, integer(1)))]
  out <- unique(c(seeded, comp[attr(comp, "open")]))
  tb$triangles <- tr[!comp %in% out, , drop = FALSE]
  rownames(tb$triangles) <- NULL
  tb
}

# Connected sets of triangles across edges that carry no segment, found by
# hooking to the smaller label and pointer jumping (a few vector passes).
# Attribute "open": the triangles with a free edge on the boundary, through
# which the outside reaches them.
triangle_components <- function(tr, segs, nv) {
  a <- c(tr$v0, tr$v1, tr$v2)
  b <- c(tr$v1, tr$v2, tr$v0)
  key <- edge_key(a, b, nv)
  face <- rep(seq_len(nrow(tr)), 3)
  cut <- edge_key(segs$v0, segs$v1, nv)
  keep <- !key %in% cut
  key <- key[keep]
  face <- face[keep]
  once <- !key %in% key[duplicated(key)]
  open <- unique(face[once])
  o <- order(key)
  key <- key[o]
  face <- face[o]
  pair <- which(key[-1] == key[-length(key)])
  f1 <- face[pair]
  f2 <- face[pair + 1]
  p <- seq_len(nrow(tr))
  repeat {
    lo <- pmin(p[f1], p[f2])
    hi <- pmax(p[f1], p[f2])
    moving <- lo < hi
    if (!any(moving)) break
    p[hi[moving]] <- pmin(p[hi[moving]], lo[moving])
    repeat {
      q <- p[p]
      if (identical(q, p)) break
      p <- q
    }
  }
  structure(p, open = open)
}

# The triangle that holds a point, or NA.
locate_triangle <- function(v, tr, x, y) {
  side <- function(i, j) (v$x[j] - v$x[i]) * (y - v$y[i]) - (v$y[j] - v$y[i]) * (x - v$x[i])
  inside <- side(tr$v0, tr$v1) >= 0 & side(tr$v1, tr$v2) >= 0 & side(tr$v2, tr$v0) >= 0
  hit <- which(inside)
  if (length(hit)) hit[1] else NA_integer_
}

# The input polygon (its row among the polygons added with vora_add_sf())
# that holds each triangle: the one whose interior holds it, NA where none or
# several do. Every polygon border is a segment, so all triangles of one
# connected set between segments share their answer: one point-in-polygon
# test per set, at the centroid of one of its triangles.
triangle_regions <- function(mesh, v, tr, segs) {
  reg <- attr(mesh, "vora_regions", exact = TRUE)
  if (is.null(reg) || !nrow(tr)) return(rep(NA_integer_, nrow(tr)))
  comp <- triangle_components(tr, segs, nrow(v))
  rep_face <- which(!duplicated(comp))
  t <- tr[rep_face, , drop = FALSE]
  cx <- (v$x[t$v0] + v$x[t$v1] + v$x[t$v2]) / 3
  cy <- (v$y[t$v0] + v$y[t$v1] + v$y[t$v2]) / 3
  pts <- wk::wk_handle(wk::xy(cx, cy), wk::sfc_writer())
  hits <- sf::st_intersects(pts, reg$geometry)
  one <- lengths(hits) == 1
  out <- rep(NA_integer_, length(rep_face))
  out[one] <- reg$row[unlist(hits[one])]
  out[match(comp, comp[rep_face])]
}
