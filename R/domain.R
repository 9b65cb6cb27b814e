# Which triangles a reader shows: the domain words, the default every reader
# shares, the holes left by seed points, the union of sf polygon features and
# the feature that holds each triangle.

# Selection codes of the tables routine: every face, faces inside rings of
# segments (nonzero depth), faces at odd depth.
domain_codes <- c(all = 0L, nonzero = 1L, evenodd = 2L)

# The domain of the last refinement, or before any: the union of the
# features with sf polygons, else "all" without segments and "nonzero" with
# them.
mesh_domain <- function(mesh) {
  d <- attr(mesh, "vora_domain", exact = TRUE)
  if (!is.null(d)) return(d)
  if (has_features(mesh)) return("features")
  if (vora_counts(mesh)$segments > 0) "nonzero" else "all"
}

# Whether sf polygons were added, whose union is then the default domain.
has_features <- function(mesh) !is.null(attr(mesh, "vora_regions", exact = TRUE))

check_domain_word <- function(domain, words = c(names(domain_codes), "features")) {
  if (!is.character(domain) || length(domain) != 1 || !domain %in% words) {
    arg_error("domain", "must be one of ", paste0("\"", words, "\"", collapse = ", "))
  }
  domain
}

# A domain argument of a reader: NULL is the mesh's own domain; "holes" is
# the domain the seed points of the last refinement left.
resolve_domain <- function(mesh, domain) {
  if (is.null(domain)) return(mesh_domain(mesh))
  check_domain_word(domain, c(names(domain_codes), "features", "holes"))
  if (domain == "holes" && is.null(attr(mesh, "vora_holes", exact = TRUE))) {
    arg_error("domain", "is \"holes\", but the mesh was not refined with `holes`")
  }
  if (domain == "features" && !has_features(mesh)) {
    arg_error("domain", "is \"features\", but no sf polygons were added (vora_add_sf())")
  }
  domain
}

# Remembers what a refinement ran on, so the readers show the same triangles.
# With sf polygons, the holes are cut from the union of their features.
remember_domain <- function(mesh, domain, seeds) {
  holes <- length(seeds$x) > 0
  attr(mesh, "vora_domain") <- if (holes) "holes" else domain
  attr(mesh, "vora_holes") <- if (holes) c(seeds, list(features = has_features(mesh)))
  invisible(mesh)
}

# The region between constraints (segments and the hull constraints of
# earlier refinements) of every triangle of the "all" tables, and of each
# point: the engine's own rule, so that the readers show the domain it
# refined. Region 0 is the one the outside reaches; a point outside the mesh
# has -1. With `probes`, also one probe point per region (see
# region_probes()), as `probe`.
face_regions <- function(mesh, x = double(), y = double(), probes = FALSE) {
  .Call(`_vorabel_vora_face_regions_cpp`, mesh, as.double(x), as.double(y), as.integer(probes))
}

# Which rows of the "all" triangles a reader keeps for `domain`, as their
# renumbering `rows` (see row_renumbering()) and for the domain words of the
# tables routine as `keep`, and the features of the triangles when the mesh
# has sf polygons (see triangle_features(); NULL otherwise); kept
# for the mesh's current state. The "holes" and "features" domains are told
# from the regions between constraints alone, without the tables.
domain_rows <- function(mesh, domain) {
  cached(mesh, paste0("rows:", domain), select_rows(mesh, domain))
}

select_rows <- function(mesh, domain) {
  feat <- if (has_features(mesh)) triangle_features(mesh) else NULL
  if (domain %in% c("features", "holes")) {
    # Whole regions between constraints are dropped, natively by number.
    drop <- if (domain == "features") feat$dropped else {
      h <- attr(mesh, "vora_holes", exact = TRUE)
      reg <- face_regions(mesh, h$x, h$y)
      c(0L, reg$seed, if (isTRUE(h$features) && !is.null(feat)) feat$dropped)
    }
    rows <- .Call(`_vorabel_vora_region_rows_cpp`, mesh, as.integer(drop))
    return(list(features = feat, rows = rows))
  }
  tb <- raw_tables(mesh)
  tr <- tb$triangles
  keep <- switch(domain,
    all = rep(TRUE, nrow(tr)),
    nonzero = if (nrow(tb$segments)) tr$depth != 0 else rep(TRUE, nrow(tr)),
    evenodd = if (nrow(tb$segments)) tr$depth %% 2L == 1L else rep(TRUE, nrow(tr)))
  list(keep = keep, features = feat, rows = row_renumbering(keep))
}

# Which of the n rows a row map (see row_renumbering()) keeps.
kept_of <- function(rows, n) if (length(rows)) !is.na(rows) else rep(TRUE, n)

# The sf polygon features that hold each triangle of the "all" tables. All
# triangles of one region between constraints share their features, since
# every ring is made of constrained edges: one test per region, of the
# incentre of its triangle with the largest inscribed circle, a point far
# from every edge of the region as rounding goes, against the input rings
# with GEOS's robust predicates. Per region of `probe_region`: `first`, the
# first feature by row (NA outside all of them) and `sets`, every one in row
# order; `region`, the region of every triangle (see feature_first());
# `dropped`, the regions outside all features; `outside`, those of them
# other than the one the outside reaches.
triangle_features <- function(mesh) {
  reg <- attr(mesh, "vora_regions", exact = TRUE)
  fr <- face_regions(mesh, probes = TRUE)
  comp <- fr$face
  if (!length(comp)) {
    return(list(first = integer(), sets = list(), probe_region = integer(), region = comp,
                dropped = integer(), outside = integer()))
  }
  # The probes of region_probes(), found natively.
  probe <- fr$probe
  probe$points <- probe_points(probe$x, probe$y)
  hits <- sf::st_intersects(probe$points, reg$geometry)
  sets <- lapply(hits, function(h) sort(reg$row[h]))
  sets[probe$region == 0L] <- list(integer())
  first <- vapply(sets, function(h) if (length(h)) h[1] else NA_integer_, integer(1))
  list(first = first, sets = sets, probe_region = probe$region, region = comp,
       dropped = probe$region[is.na(first)],
       outside = probe$region[probe$region > 0L & is.na(first)])
}

# The probe of each triangle's region (see triangle_features()). The regions
# are numbered on from the first probe's, so that it is found by subtraction.
probe_of <- function(f) {
  r0 <- f$probe_region[1]
  if (identical(f$probe_region, seq.int(r0, length.out = length(f$probe_region)))) {
    f$region - (r0 - 1L)
  } else {
    match(f$region, f$probe_region)
  }
}

# The first feature of every triangle of the "all" tables, NA outside all,
# and the list of every one's features: made only when asked, a list of a
# vector per triangle being slow to make and to keep.
feature_first <- function(f) f$first[probe_of(f)]
feature_sets <- function(f) f$sets[probe_of(f)]

# One probe point per region between constraints: the incentre of the
# region's triangle with the largest inscribed circle (`rank` 1), or of the
# rank-th largest when asked.
region_probes <- function(v, tr, comp, rank = 1L) {
  ax <- v$x[tr$v0]; bx <- v$x[tr$v1]; cx <- v$x[tr$v2]
  ay <- v$y[tr$v0]; by <- v$y[tr$v1]; cy <- v$y[tr$v2]
  la <- sqrt((bx - cx)^2 + (by - cy)^2)
  lb <- sqrt((cx - ax)^2 + (cy - ay)^2)
  lc <- sqrt((ax - bx)^2 + (ay - by)^2)
  p <- la + lb + lc
  inr <- abs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / p
  o <- order(comp, -inr, method = "radix")
  pos <- seq_along(o) - match(comp[o], comp[o]) + 1L
  n_of <- tabulate(match(comp[o], unique(comp[o])))
  r <- unique(comp[o])
  pick <- o[pos == pmin(rank, n_of[match(comp[o], r)])]
  px <- (la * ax + lb * bx + lc * cx)[pick] / p[pick]
  py <- (la * ay + lb * by + lc * cy)[pick] / p[pick]
  list(region = comp[pick], triangle = pick, x = px, y = py)
}

# Probe points as sf points, when sf is at hand.
probe_points <- function(x, y) {
  if (requireNamespace("sf", quietly = TRUE)) {
    sf::st_geometry(sf::st_as_sf(data.frame(x = x, y = y), coords = c("x", "y")))
  }
}

# Seed points that leave out of a refinement every region between
# constraints outside all sf polygon features; each is checked to fall into
# its region (the engine locates it exactly), else the next triangle of the
# region is tried.
feature_seeds <- function(mesh) {
  tb <- raw_tables(mesh)
  f <- triangle_features(mesh)
  p <- region_points(mesh, tb, f$region, f$outside)
  list(x = p$x, y = p$y)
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
