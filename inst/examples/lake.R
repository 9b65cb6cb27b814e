# A lake with two islands and a channel: build, refine, summarise, draw.
library(vorabel)

lake <- read.csv(system.file("extdata", "lake.csv", package = "vorabel"))
part <- function(name) lake[lake$part == name, c("x", "y", "depth")]

mesh <- vora_mesh("depth")
invisible(vora_add_polygon(mesh, part("shore")))
invisible(vora_add_polygon(mesh, part("island1")))
invisible(vora_add_polygon(mesh, part("island2")))
for (ch in c("channel_a", "channel_b")) {
  ids <- vora_add_points(mesh, part(ch))
  vora_add_segments(mesh, ids[1], ids[2])
}
invisible(vora_add_points(mesh, part("sounding")))

# The islands are holes: a seed point inside each one.
seeds <- rbind(colMeans(part("island1")[1:2]), colMeans(part("island2")[1:2]))
inserted <- vora_refine(mesh, min_angle = 30, max_area = 0.4, holes = seeds, progress = FALSE)

cat("CGAL", vora_cgal_version(), "- inserted", inserted, "Steiner vertices\n")
print(mesh)

out <- "vorabel-demo.png"
png(out, width = 1000, height = 760, res = 110)
plot(mesh, fill = "depth", main = "Lake depth on a refined mesh (min angle 30)",
     border = "grey30")
dev.off()
cat("wrote", normalizePath(out), "\n")
