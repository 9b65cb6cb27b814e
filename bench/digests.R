# Digests of vora_tables() on a set of meshes, one line per case. Run it with
# two builds and compare the output to show that a change keeps the tables
# (and the interpolated attribute values in them) byte-identical:
#   R_LIBS=old Rscript bench/digests.R > a; R_LIBS=new Rscript bench/digests.R > b; diff a b
library(vorabel)

source("bench/digest.R")
field <- function(x, y) sin(3 * x) * cos(2 * y) + x * y
report <- function(name, m) {
  for (domain in c("all", "nonzero", "evenodd")) {
    cat(sprintf("%-28s %-8s %s\n", name, domain, digest(vora_tables(m, domain))))
  }
}
random_points <- function(m, n, seed) {
  set.seed(seed)
  x <- runif(n)
  y <- runif(n)
  vora_add_points(m, x, y, data.frame(z = field(x, y)))
}
ring <- function(m, x0, y0, s) {
  x <- x0 + c(0, s, s, 0)
  y <- y0 + c(0, 0, s, s)
  vora_add_polygon(m, x, y, data.frame(z = field(x, y)))
}

cases <- list(
  empty = function() vora_mesh("z"),
  collinear = function() {
    m <- vora_mesh("z")
    ids <- vora_add_points(m, 1:5, 2 * (1:5), data.frame(z = 1:5))
    vora_add_segments(m, ids[1], ids[5])
    m
  },
  random_points = function() {
    m <- vora_mesh("z")
    random_points(m, 2e4, 1)
    m
  },
  crossing_segments = function() {
    m <- vora_mesh("z")
    ids <- random_points(m, 300, 2)
    vora_add_segments(m, ids[1:150], ids[151:300])
    m
  },
  nested_and_doubled_rings = function() {
    m <- vora_mesh("z")
    ring(m, 0, 0, 10)
    inner <- ring(m, 3, 3, 4)$vertices
    vora_add_segments(m, inner, c(inner[-1], inner[1]))
    vora_refine(m, min_angle = 25, max_area = 0.5, domain = "all", progress = FALSE)
    m
  },
  hull_closed_then_outside = function() {
    m <- vora_mesh("z")
    random_points(m, 50, 3)
    vora_refine(m, min_angle = 28, max_area = 0.001, domain = "all", progress = FALSE)
    vora_add_points(m, c(-1, 2, 0.5), c(0.5, 0.5, 3), data.frame(z = c(1, 2, 3)))
    m
  },
  holes_one_run = function() holes(),
  holes_stepped = function() holes(step = 2000),
  removals = function() {
    m <- vora_mesh("z")
    ids <- random_points(m, 200, 4)
    s <- vora_add_segments(m, ids[1:60], ids[61:120])
    vora_remove_segments(m, s[seq(1, 60, 3)])
    vora_remove_points(m, ids[150:170])
    vora_refine(m, min_angle = 25, max_area = 0.002, domain = "all", progress = FALSE)
    m
  },
  size_function = function() {
    m <- vora_mesh("z")
    ring(m, 0, 0, 1)
    vora_refine(m, min_angle = 25, size = function(x, y) 1e-4 + 1e-3 * x * y, steps = 3000,
                progress = FALSE)
    vora_step(m)
    m
  }
)
holes <- function(step = Inf) {
  m <- vora_mesh("z")
  ring(m, 0, 0, 100)
  seeds <- NULL
  for (i in 0:19) {
    x0 <- 8 + (i %% 5) * 19
    y0 <- 10 + (i %/% 5) * 22
    ring(m, x0, y0, 6)
    seeds <- rbind(seeds, c(x0 + 3, y0 + 3))
  }
  vora_refine(m, min_angle = 20.7, max_area = 0.3, holes = seeds, steps = step, progress = FALSE)
  while (vora_counts(m)$unrefined[["budgetHit"]]) vora_step(m, step)
  m
}

for (name in names(cases)) report(name, cases[[name]]())
