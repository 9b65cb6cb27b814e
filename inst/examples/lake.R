# A lake with two islands and a channel: from sf, refine, summarise, draw.
library(vorabel)

lake <- read.csv(system.file("extdata", "lake.csv", package = "vorabel"))
part <- function(name) lake[lake$part == name, ]
ring <- function(name) {
  p <- part(name)
  as.matrix(rbind(p[c("x", "y")], p[1, c("x", "y")]))
}

# Depth soundings and the channel ends as points, the shore with the islands
# as holes, the channel banks as lines. A vertex takes the depth of the first
# feature it belongs to, so the points come first.
dots <- lake[lake$part %in% c("sounding", "channel_a", "channel_b"), ]
water <- sf::st_sf(
  depth = c(dots$depth, 0, NA, NA),
  geometry = sf::st_sfc(c(
    lapply(seq_len(nrow(dots)), function(i) sf::st_point(c(dots$x[i], dots$y[i]))),
    list(sf::st_polygon(list(ring("shore"), ring("island1"), ring("island2")))),
    lapply(c("channel_a", "channel_b"), function(ch) {
      sf::st_linestring(as.matrix(part(ch)[c("x", "y")]))
    })
  ))
)

mesh <- vora_mesh("depth")
ids <- suppressMessages(vora_add_sf(mesh, water))

# Even-odd: the islands, rings inside the shore, stay out of the mesh.
inserted <- vora_refine(mesh, min_angle = 30, max_area = 0.4, domain = "evenodd",
                        progress = FALSE)

cat("CGAL", vora_cgal_version(), "- inserted", inserted, "Steiner vertices\n")
print(mesh)
tri <- vora_as_sf(mesh)
cat("water area", format(sum(sf::st_area(tri)), digits = 5), "in", nrow(tri), "triangles\n")

out <- "vorabel-demo.png"
png(out, width = 1000, height = 760, res = 110)
plot(mesh, fill = "depth", main = "Lake depth on a refined mesh (min angle 30)",
     border = "grey30")
dev.off()
cat("wrote", normalizePath(out), "\n")
