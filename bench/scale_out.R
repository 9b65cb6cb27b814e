# Meshing the 100 counties of North Carolina, each refined on its own, on 1, 2
# and 4 workers of future.apply (multisession) and of mirai, the meshes sent
# back whole; wall-clock seconds and the speed-up over one plain lapply().
# `Rscript bench/scale_out.R [fraction]` from the package directory, with
# vorabel, sf, future.apply and mirai installed; each triangle has at most
# `fraction` (default 1/20000) of its county's area.
library(vorabel)
args <- commandArgs(trailingOnly = TRUE)
fraction <- if (length(args)) eval(parse(text = args[1])) else 1 / 20000

nc <- sf::st_read(system.file("shape/nc.shp", package = "sf"), quiet = TRUE)
counties <- sf::st_geometry(sf::st_transform(nc, 32119))
pieces <- lapply(seq_along(counties), function(i) counties[i])
mesh_county <- function(g, fraction) {
  area <- as.numeric(sf::st_area(g))
  vorabel::vora_triangulate(g, min_angle = 25, max_area = area * fraction)
}
time <- function(expr) system.time(expr)[["elapsed"]]
faces <- function(meshes) sum(vapply(meshes, function(m) vora_counts(m)$faces, integer(1)))

t_serial <- time(serial <- lapply(pieces, mesh_county, fraction = fraction))
reference <- lapply(serial, vora_tables)
# What sending the meshes costs, in one process: writing and reading them.
t_send <- time(bytes <- serialize(serial, NULL))
t_receive <- time(unserialize(bytes))
cat(sprintf("serial lapply: %.2f s, %d triangles; serialize %.2f s, unserialize %.2f s, %.0f MB\n",
            t_serial, faces(serial), t_send, t_receive, length(bytes) / 2^20))
cat("engine, workers, seconds, speed-up over lapply, meshes identical to lapply's\n")
for (w in c(1, 2, 4)) {
  old <- future::plan(future::multisession, workers = w)
  # Start the workers before timing: their start-up is not the meshing's.
  invisible(future.apply::future_lapply(seq_len(w), function(i) {
    suppressMessages(requireNamespace("vorabel"))
  }))
  t <- time(meshes <- future.apply::future_lapply(pieces, mesh_county, fraction = fraction,
                                                  future.seed = TRUE))
  future::plan(old)
  same <- identical(lapply(meshes, vora_tables), reference)
  cat(sprintf("future.apply, %d, %.2f, %.2f, %s\n", w, t, t_serial / t, same))

  mirai::daemons(w)
  invisible(mirai::mirai_map(seq_len(w), function(i) {
    suppressMessages(requireNamespace("vorabel"))
  })[])
  t <- time(meshes <- mirai::mirai_map(pieces, mesh_county,
                                       .args = list(fraction = fraction))[])
  mirai::daemons(0)
  same <- identical(lapply(meshes, vora_tables), reference)
  cat(sprintf("mirai, %d, %.2f, %.2f, %s\n", w, t, t_serial / t, same))
}
