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
# reaches without crossing a segment, as the refinement does: a flood from the
# seeds' triangles and from those the outside reaches, so its work grows with
# the triangles it drops.
drop_hole_triangles <- function(tb, seeds) {
  tr <- tb$triangles
  v <- tb$vertices
  if (!nrow(tr)) return(tb)
  nb <- free_neighbours(tr, tb$segments, nrow(v))
  start <- c(locate_triangles(v, tr, seeds$x, seeds$y), attr(nb, "open"))
  reached <- flood_triangles(nb, start[!is.na(start)])
  tb$triangles <- tr[!reached, , drop = FALSE]
  rownames(tb$triangles) <- NULL
  # The rows kept, for the readers that number the triangles natively.
  attr(tb, "kept") <- which(!reached)
  tb
}

# The triangle across each edge that carries no segment, NA across a segment
# and across the boundary, as a matrix like triangle_neighbours() gives.
# Attribute "open": the triangles with a free edge on the boundary, through
# which the outside reaches them.
free_neighbours <- function(tr, segs, nv) {
  nt <- nrow(tr)
  across <- triangle_neighbours(tr, nv)
  # The edges opposite v0, v1, v2, in the order of the matrix's columns.
  key <- edge_key(c(tr$v1, tr$v2, tr$v0), c(tr$v2, tr$v0, tr$v1), nv)
  cut <- key %in% edge_key(segs$v0, segs$v1, nv)
  open <- unique((which(is.na(across) & !cut) - 1L) %% nt + 1L)
  across[cut] <- NA_integer_
  structure(across, open = open)
}

# Which triangles a flood from `start` reaches across the entries of `nb`.
flood_triangles <- function(nb, start) {
  nt <- length(nb) %/% 3L
  reached <- logical(nt)
  f <- unique(start)
  reached[f] <- TRUE
  while (length(f)) {
    n <- nb[c(f, f + nt, f + 2L * nt)]
    n <- n[!is.na(n)]
    f <- unique(n[!reached[n]])
    reached[f] <- TRUE
  }
  reached
}

# Connected sets of triangles across edges that carry no segment, labelled by
# their smallest row. Each round hooks every set to its smallest neighbouring
# set and contracts the edges between sets, so the edge list shrinks as the
# sets grow and a few rounds suffice.
# Attribute "open": the triangles with a free edge on the boundary, through
# which the outside reaches them.
triangle_components <- function(tr, segs, nv) {
  nt <- nrow(tr)
  a <- c(tr$v0, tr$v1, tr$v2)
  b <- c(tr$v1, tr$v2, tr$v0)
  key <- edge_key(a, b, nv)
  face <- rep(seq_len(nt), 3)
  keep <- !key %in% edge_key(segs$v0, segs$v1, nv)
  key <- key[keep]
  face <- face[keep]
  o <- order(key, method = "radix")
  key <- key[o]
  face <- face[o]
  m <- length(key)
  same <- key[-1] == key[-m]
  paired <- c(same, FALSE) | c(FALSE, same)
  open <- unique(face[!paired])
  pair <- which(same)
  f1 <- face[pair]
  f2 <- face[pair + 1L]
  p <- seq_len(nt)
  repeat {
    x <- p[f1]
    y <- p[f2]
    apart <- x != y
    if (!any(apart)) break
    lo <- pmin(x[apart], y[apart])
    hi <- pmax(x[apart], y[apart])
    # Largest first, so that each set keeps the smallest of its hooks.
    o <- order(lo, decreasing = TRUE, method = "radix")
    p[hi[o]] <- lo[o]
    f1 <- lo
    f2 <- hi
    # Every chain of hooks runs through sets hooked in this round: shortening
    # theirs gives every edge end its set's root for the next round.
    repeat {
      q <- p[p[hi]]
      if (identical(q, p[hi])) break
      p[hi] <- q
    }
  }
  # Triangles joined in earlier rounds still point at the roots of their day.
  repeat {
    q <- p[p]
    if (identical(q, p)) break
    p <- q
  }
  structure(p, open = open)
}

# For each point, the first triangle (by row) that holds it, or NA. Only the
# triangles whose bounding box, widened by far more than the rounding of the
# side tests, holds the point are tested; a coarse grid finds them: a triangle
# whose box lies in one cell is listed under that cell, the others are few.
locate_triangles <- function(v, tr, x, y) {
  ax <- v$x[tr$v0]; bx <- v$x[tr$v1]; cx <- v$x[tr$v2]
  ay <- v$y[tr$v0]; by <- v$y[tr$v1]; cy <- v$y[tr$v2]
  margin <- 1e-12 * max(abs(c(v$x, v$y)))
  x0 <- pmin(ax, bx, cx) - margin; x1 <- pmax(ax, bx, cx) + margin
  y0 <- pmin(ay, by, cy) - margin; y1 <- pmax(ay, by, cy) + margin
  g <- 64
  grid <- function(lo, hi) function(t) pmin(pmax(floor((t - lo) / (hi - lo) * g), 0), g - 1)
  gx <- grid(min(x0), max(x1))
  gy <- grid(min(y0), max(y1))
  i0 <- gx(x0); j0 <- gy(y0)
  single <- i0 == gx(x1) & j0 == gy(y1)
  single[is.na(single)] <- FALSE
  listed <- which(single)
  cell <- as.integer(i0[listed] + g * j0[listed]) + 1L
  listed <- listed[order(cell, method = "radix")]
  count <- tabulate(cell, g * g)
  last <- cumsum(count)
  multi <- which(!single)
  vapply(seq_along(x), function(i) {
    inside <- function(t) t[x0[t] <= x[i] & x[i] <= x1[t] & y0[t] <= y[i] & y[i] <= y1[t]]
    c <- gx(x[i]) + g * gy(y[i]) + 1
    in_cell <- if (is.na(c) || !count[c]) integer() else listed[(last[c] - count[c] + 1L):last[c]]
    near <- sort(c(in_cell, inside(multi)))
    hit <- near[locate_in(v, tr[near, , drop = FALSE], x[i], y[i])]
    if (length(hit)) hit[1] else NA_integer_
  }, integer(1))
}

# Which of the triangles hold the point (x, y), on their edges included.
locate_in <- function(v, tr, x, y) {
  side <- function(i, j) (v$x[j] - v$x[i]) * (y - v$y[i]) - (v$y[j] - v$y[i]) * (x - v$x[i])
  which(side(tr$v0, tr$v1) >= 0 & side(tr$v1, tr$v2) >= 0 & side(tr$v2, tr$v0) >= 0)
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
