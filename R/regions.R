# Area and edge bounds by region: from sf features or regional points to one
# point inside each region between segments, as the engine takes them.

# The bounds of `region_max_area` (see vora_refine()) as points with an area
# bound and an edge bound each (-1 for none). Regional points with an
# attribute are remembered on the mesh for the tables.
region_bounds <- function(mesh, region_max_area) {
  none <- list(x = double(), y = double(), area = double(), edge = double())
  if (is.null(region_max_area)) return(none)
  if (is.data.frame(region_max_area) || is.matrix(region_max_area) && !is.null(colnames(region_max_area))) {
    return(regional_points(mesh, as.data.frame(region_max_area)))
  }
  if (!is.numeric(region_max_area) && !all(is.na(region_max_area))) {
    arg_error("region_max_area", "must be one area per sf polygon feature, or regional points ",
              "(a data frame with x, y and max_area)")
  }
  if (!has_features(mesh)) {
    arg_error("region_max_area", "has one value per sf polygon feature, but no sf polygons ",
              "were added (vora_add_sf()); give regional points (x, y, max_area) instead")
  }
  reg <- attr(mesh, "vora_regions", exact = TRUE)
  if (length(region_max_area) != reg$n) {
    arg_error("region_max_area", "must have one value per feature of the sf polygons (", reg$n,
              "), NA for none")
  }
  bound <- in_mesh_units(mesh, region_max_area, "region_max_area", 2)
  bound <- ifelse(is.na(bound) | bound <= 0, NA_real_, as.double(bound))
  tb <- raw_tables(mesh)
  f <- triangle_features(mesh)
  ids <- unique(f$region[f$region > 0L])
  per <- vapply(ids, function(r) {
    h <- f$sets[[match(r, f$probe_region)]]
    b <- bound[h]
    if (all(is.na(b))) NA_real_ else min(b, na.rm = TRUE)
  }, 0)
  want <- ids[!is.na(per)]
  p <- region_points(mesh, tb, f$region, want)
  list(x = p$x, y = p$y, area = per[match(p$region, ids)], edge = rep(-1, length(p$x)))
}

# Regional points (x, y, max_area, optionally max_edge and attribute) as bounds.
regional_points <- function(mesh, d) {
  if (!all(c("x", "y") %in% names(d)) || !any(c("max_area", "max_edge") %in% names(d))) {
    arg_error("region_max_area", "as regional points must have columns x, y and max_area ",
              "(or max_edge)")
  }
  col <- function(name) {
    v <- if (is.null(d[[name]])) rep(NA_real_, nrow(d)) else as.double(d[[name]])
    ifelse(is.na(v) | v <= 0, -1, v)
  }
  x <- as.double(d$x)
  y <- as.double(d$y)
  if (!all(is.finite(c(x, y)))) arg_error("region_max_area", "points must have finite coordinates")
  attr(mesh, "vora_region_attributes") <- if (!is.null(d$attribute)) {
    list(x = x, y = y, attribute = as.double(d$attribute))
  }
  list(x = x, y = y, area = col("max_area"), edge = col("max_edge"))
}

# One point inside each region `want` between constraints (by the numbering
# `comp` of the "all" triangles), each checked to fall into its region as the
# engine locates it, else the next triangle of the region is tried.
region_points <- function(mesh, tb, comp, want) {
  x <- double()
  y <- double()
  region <- integer()
  for (rank in 1:8) {
    if (!length(want)) break
    pr <- if (rank == 1L) {
      # The first probes of every region, found natively.
      p <- face_regions(mesh, probes = TRUE)$probe
      lapply(p[c("region", "x", "y")], function(v) v[p$region %in% want])
    } else {
      keep <- comp %in% want
      region_probes(tb$vertices, tb$triangles[keep, , drop = FALSE], comp[keep], rank)
    }
    got <- face_regions(mesh, pr$x, pr$y)$seed
    ok <- got == pr$region
    x <- c(x, pr$x[ok])
    y <- c(y, pr$y[ok])
    region <- c(region, pr$region[ok])
    want <- pr$region[!ok]
  }
  list(x = unname(x), y = unname(y), region = region)
}

# The attribute of each "all" triangle's region from the remembered regional
# points, NA where no point lies; NULL when there are none.
region_attributes <- function(mesh) {
  ra <- attr(mesh, "vora_region_attributes", exact = TRUE)
  if (is.null(ra)) return(NULL)
  reg <- face_regions(mesh, ra$x, ra$y)
  seed <- ifelse(reg$seed > 0L, reg$seed, NA_integer_)
  ra$attribute[match(reg$face, seed)]
}
