# Reading a mesh after it is made: print, tables, quality, neighbours, sf,
# dual cells, point location, before and after the readers kept what they
# derive and located points natively, side by side in one run.
#
#   Rscript bench/readers.R [BEFORE]
#
# Run from the package root with the package under test installed (`make lib`
# installs it into .lib; R_LIBS=.lib). BEFORE is a git commit to compare with
# (by default the last one before the change); it is built into a private
# library first. Each version runs in its own process; "cold" is the first
# call after an edit, "warm" the same call again.
#
#   Rscript bench/readers.R --child LIB [--first-reads]
#
# runs the rows with the build in library LIB only and prints them (call,
# mesh, cold, warm); with --first-reads only those of the whole NC mesh and
# the uniform mesh of 2e6 triangles (print, summary, tables, quality,
# neighbours), for pairing two builds in turn under farm-bench:
#   farm-bench -n 3 -- sh -c 'exec Rscript bench/readers.R --child NEW --first-reads >>new.txt' \
#     --vs "sh -c 'exec Rscript bench/readers.R --child OLD --first-reads >>old.txt'"
args <- commandArgs(TRUE)

if (length(args) >= 2 && args[1] == "--child") {
  first_reads <- identical(args[3], "--first-reads")
  suppressPackageStartupMessages(library(vorabel, lib.loc = args[2]))
  # Loaded before any call is timed: the first dgCMatrix or sf output would
  # otherwise pay for loading the package.
  suppressPackageStartupMessages({
    loadNamespace("Matrix")
    loadNamespace("sf")
  })
  ns <- asNamespace("vorabel")
  time1 <- function(expr) system.time(expr)[["elapsed"]]
  # An edit that changes nothing: whatever a reader kept is dropped.
  touch <- function(m) invisible(vora_add_points(m, numeric(), numeric()))
  report <- function(row, mesh, cold, warm) {
    cat(sprintf("%s\t%s\t%.4f\t%.4f\n", row, mesh, cold, warm))
    flush(stdout())
  }
  both <- function(row, mesh, m, f, warm = TRUE) {
    touch(m)
    cold <- time1(f())
    report(row, mesh, cold, if (warm) time1(f()) else NA)
  }
  nc <- sf::st_transform(sf::st_read(system.file("shape/nc.shp", package = "sf"),
                                     quiet = TRUE), 32119)
  nc_mesh <- function(area) {
    m <- vora_mesh("BIR74")
    invisible(suppressMessages(vora_add_sf(m, nc)))
    vora_refine(m, max_area = area, progress = FALSE)
    m
  }
  uniform_mesh <- function(n) {
    set.seed(1)
    m <- vora_mesh("z")
    x <- runif(n)
    y <- runif(n)
    invisible(vora_add_points(m, x, y, data.frame(z = 1 + 2 * x - 3 * y)))
    m
  }
  faces <- function(m) format(vora_counts(m)$faces)
  # The native tables as the reference, then the readers of the whole mesh.
  whole_mesh_rows <- function(m, lab) {
    touch(m)
    report("native tables", lab, time1(.Call(ns$`_vorabel_vora_tables_cpp`, m, 0L)), NA)
    both("print", lab, m, function() utils::capture.output(print(m)))
    both("summary", lab, m, function() summary(m))
    both("vora_tables", lab, m, function() vora_tables(m))
    both("vora_quality", lab, m, function() vora_quality(m))
    both("vora_neighbours", lab, m, function() vora_neighbours(m))
  }
  if (first_reads) {
    m <- nc_mesh(1e5)
    whole_mesh_rows(m, paste("nc", faces(m)))
    rm(m)
    gc()
    m <- uniform_mesh(1e6)
    whole_mesh_rows(m, paste("uniform", faces(m)))
    cat(sprintf("load\t%s\n", paste(readLines("/proc/loadavg"), collapse = "")))
    quit(save = "no")
  }
  source("bench/holes.R")
  h <- holes_mesh()
  vora_refine(h$mesh, min_angle = 20.7, max_area = 0.01, holes = h$seeds, progress = FALSE)
  hm <- h$mesh
  lab <- paste("holes", faces(hm))
  touch(hm)
  report("native tables", lab, time1(.Call(ns$`_vorabel_vora_tables_cpp`, hm, 0L)), NA)
  both("vora_tables", lab, hm, function() vora_tables(hm))
  rm(hm, h)

  m <- nc_mesh(1e5)
  lab <- paste("nc", faces(m))
  whole_mesh_rows(m, lab)
  both("vora_as_sf", lab, m, function() vora_as_sf(m))
  both("vora_dual", lab, m, function() vora_dual(m), warm = FALSE)
  set.seed(2)
  bb <- sf::st_bbox(nc)
  qx <- runif(1e4, bb[["xmin"]], bb[["xmax"]])
  qy <- runif(1e4, bb[["ymin"]], bb[["ymax"]])
  both("vora_basis 1e4 points", lab, m, function() vora_basis(m, qx, qy))
  both("vora_locate 1 point", lab, m, function() vora_locate(m, qx[1], qy[1]))
  rm(m)
  gc()

  m <- nc_mesh(2e5)
  both("vora_as_sf", paste("nc", faces(m)), m, function() vora_as_sf(m))
  rm(m)
  gc()

  m <- nc_mesh(4e5)
  lab <- paste("nc", faces(m))
  both("vora_basis 1 point", lab, m, function() vora_basis(m, qx[1], qy[1]))
  both("vora_interpolate 1 point", lab, m, function() vora_interpolate(m, qx[1], qy[1]))
  both("vora_locate 1 point", lab, m, function() vora_locate(m, qx[1], qy[1]))
  both("vora_dual", lab, m, function() vora_dual(m))
  rm(m)
  gc()

  # print and sf output of plain meshes of 2e6 and 1e6 triangles.
  m <- uniform_mesh(1e6)
  whole_mesh_rows(m, paste("uniform", faces(m)))
  rm(m)
  gc()
  m <- uniform_mesh(5e5)
  both("vora_as_sf", paste("uniform", faces(m)), m, function() vora_as_sf(m))
  rm(m)
  gc()

  set.seed(3)
  px <- runif(1e6)
  py <- runif(1e6)
  for (n in c(5e4, 5e5)) {
    m <- uniform_mesh(n)
    lab <- paste("uniform", faces(m))
    both("vora_basis 1e6 points", lab, m, function() vora_basis(m, px, py))
    both("vora_interpolate 1e6 points", lab, m, function() vora_interpolate(m, px, py))
    rm(m)
    gc()
  }
  quit(save = "no")
}

before <- if (length(args)) args[1] else "802c552"
lib_after <- find.package("vorabel")
lib_after <- dirname(lib_after)
work <- tempfile("readers-bench")
dir.create(file.path(work, "src"), recursive = TRUE)
dir.create(file.path(work, "lib"))
status <- system(sprintf("git archive %s | tar -x -C %s", shQuote(before),
                         shQuote(file.path(work, "src"))))
if (status != 0) stop("cannot read commit ", before)
status <- system2(file.path(R.home("bin"), "R"),
                  c("CMD", "INSTALL", "--no-test-load", paste0("--library=", file.path(work, "lib")),
                    file.path(work, "src")), stdout = FALSE, stderr = FALSE)
if (status != 0) stop("cannot build commit ", before)

run <- function(lib) {
  out <- system2(file.path(R.home("bin"), "Rscript"),
                 c("bench/readers.R", "--child", lib), stdout = TRUE)
  writeLines(out, stderr())
  utils::read.delim(text = out, header = FALSE,
                    col.names = c("call", "mesh", "cold", "warm"))
}
b <- run(file.path(work, "lib"))
a <- run(lib_after)
out <- data.frame(call = a$call, mesh = a$mesh, before = b$cold, after_cold = a$cold,
                  after_warm = a$warm)
cat(sprintf("before: %s; after: %s; %s, %d cores, load %s\n", before,
            system("git rev-parse --short HEAD", intern = TRUE), R.version.string,
            parallel::detectCores(), paste(readLines("/proc/loadavg"), collapse = "")))
print(out, row.names = FALSE)
