# Benchmarks: vorabel against plain CGAL in C++, side by side in one run.
library(vorabel)
ns <- asNamespace("vorabel")
nat <- function(name, ...) .Call(get(paste0("_vorabel_vora_", name, "_cpp"), ns), ...)

source("bench/baseline.R")
bin <- baseline_binary()
baseline <- function(mode, n) {
  out <- system2(bin, c(mode, format(n, scientific = FALSE)), stdout = TRUE)
  scan(text = out, quiet = TRUE)
}
time <- function(expr) system.time(expr)[["elapsed"]]


cat(paste("points (best of 3): n, vorabel add (s), CGAL insert (s), ratio,",
          "tables (s), CGAL walk reading three ids per face (s), ratio\n"))
for (n in c(1e4, 1e5, 1e6)) {
  set.seed(1)
  x <- runif(n)
  y <- runif(n)
  t_add <- Inf
  for (i in 1:3) {
    m <- vora_mesh()
    t_add <- min(t_add, time(vora_add_points(m, x, y)))
  }
  t_tab <- min(replicate(3, time(vora_tables(m))))
  b <- apply(replicate(3, baseline("points", n)), 1, min)
  cat(sprintf("%8.0f %8.3f %8.3f %6.2f %8.3f %8.3f %6.2f\n", n, t_add, b[1], t_add / b[1],
              t_tab, b[2], t_tab / b[2]))
}

cat("\nsegments: k crossing segments, add (s), remove all (s)\n")
for (k in c(30, 100, 300)) {
  set.seed(2)
  m <- vora_mesh("z")
  ids <- vora_add_points(m, runif(2 * k), runif(2 * k), data.frame(z = runif(2 * k)))
  t_add <- time(s <- vora_add_segments(m, ids[1:k], ids[k + 1:k]))
  crossings <- vora_counts(m)$crossing
  t_rm <- time(vora_remove_segments(m, s))
  cat(sprintf("%5d %8.3f %8.3f (%d crossings)\n", k, t_add, t_rm, crossings))
}

cat("\nremoval one call at a time: k random crossing segments; build (s) = add points and",
    "segments, remove nothing (s), remove k/2 one call each (s), ratio to build\n")
for (k in c(300, 2000)) {
  set.seed(3)
  x <- runif(2 * k)
  y <- runif(2 * k)
  t_build <- time({
    m <- vora_mesh()
    ids <- vora_add_points(m, x, y)
    s <- vora_add_segments(m, ids[1:k], ids[k + 1:k])
  })
  crossings <- vora_counts(m)$crossing
  t_none <- time(vora_remove_segments(m, integer()))
  t_rm <- time(for (i in s[seq_len(k / 2)]) vora_remove_segments(m, i))
  cat(sprintf("%5d %8.3f %8.4f %8.3f %6.2f (%d crossings)\n", k, t_build, t_none, t_rm,
              t_rm / t_build, crossings))
}

cat("\nrefinement: square with 20 holes, target triangles, vorabel (s), CGAL (s)\n")
source("bench/holes.R")
cat("  n, variant, vorabel (s), CGAL (s), ratio, faces vorabel / CGAL\n")
for (n in c(1e5, 1e6)) {
  area <- 10000 / n
  b <- baseline("refine", n)
  for (variant in c("global", "grid", "global+attr", "function")) {
    if (variant == "function" && n > 1e5) next
    h <- holes_mesh(if (variant == "global+attr") "z" else character())
    size <- switch(variant,
      grid = list(x = seq(0, 100, 1), y = seq(0, 100, 1), z = matrix(area, 101, 101)),
      "function" = function(x, y) area,
      NULL)
    t <- time(vora_refine(h$mesh, min_angle = 20.7, max_area = if (is.null(size)) area else Inf,
                          size = size, holes = h$seeds, progress = FALSE))
    faces <- vora_counts(h$mesh)$faces
    cat(sprintf("%8.0f %-12s %7.3f %7.3f %5.2f %8d / %8d\n", n, variant, t, b[1],
                t / b[1], faces, as.integer(b[2])))
    if (variant == "global") {
      # The tables of a refined mesh with segments against a walk over the
      # baseline's refined mesh, which reads three vertex ids per face. Domain
      # "nonzero" keeps every triangle, as the walk visits every face; the
      # default after a refinement with holes, "holes", also drops the hole
      # triangles in R.
      t_tab <- min(replicate(3, time(vora_tables(h$mesh, "nonzero"))))
      cat(sprintf("%8.0f %-12s tables %.3f s, CGAL walk %.3f s, ratio %.2f\n", n, "", t_tab,
                  b[4], t_tab / b[4]))
      t_holes <- min(replicate(3, time(vora_tables(h$mesh))))
      cat(sprintf("%8.0f %-12s tables of the default domain \"holes\" %.3f s\n", n, "", t_holes))
    }
    rm(h)
  }
  # Runs done in steps whose budgets grow with the mesh, against one run.
  stepped <- function(share) {
    h <- holes_mesh()
    time({
      vora_refine(h$mesh, min_angle = 20.7, max_area = area, holes = h$seeds, steps = 1000,
                  progress = FALSE)
      repeat {
        n_v <- sum(unlist(vora_counts(h$mesh)[c("input", "crossing", "steiner")]))
        vora_step(h$mesh, max(1000, ceiling(n_v * share)))
        if (!vora_counts(h$mesh)$unrefined[["budgetHit"]]) break
      }
    })
  }
  t_tenth <- stepped(0.1)
  t_double <- stepped(1)
  one <- holes_mesh()
  t_one <- time(vora_refine(one$mesh, min_angle = 20.7, max_area = area, holes = one$seeds,
                            progress = FALSE))
  # The pass every run makes over the whole mesh: a step that inserts nothing.
  t_pass <- time(vora_step(one$mesh, 0))
  cat(sprintf(paste("%8.0f one run %.3f s; steps of a tenth of the vertices %.3f s (%.2fx),",
                    "steps as large as the mesh %.3f s (%.2fx); per-run pass %.3f s\n"),
              n, t_one, t_tenth, t_tenth / t_one, t_double, t_double / t_one, t_pass))
  rm(one)
}

cat("\nstepped refinement: steps of 1e4 until done against one run, without and with an attribute\n")
for (n in c(1e5, 6.3e5)) {
  area <- 10000 / n
  for (attrs in list(character(), "z")) {
    one <- holes_mesh(attrs)
    t_one <- time(vora_refine(one$mesh, min_angle = 20.7, max_area = area, holes = one$seeds,
                              progress = FALSE))
    h <- holes_mesh(attrs)
    t_steps <- time({
      vora_refine(h$mesh, min_angle = 20.7, max_area = area, holes = h$seeds, steps = 1e4,
                  progress = FALSE)
      while (vora_counts(h$mesh)$unrefined[["budgetHit"]]) vora_step(h$mesh, 1e4)
    })
    cat(sprintf("%8d faces, %d attributes: one run %.3f s, steps %.3f s (%.2fx), same tables %s\n",
                vora_counts(one$mesh)$faces, length(attrs), t_one, t_steps, t_steps / t_one,
                identical(vora_tables(one$mesh), vora_tables(h$mesh))))
    rm(one, h)
  }
}

cat("\nmemory: peak resident size per face, vorabel run in a fresh R process vs the CGAL baseline\n")
mem_script <- tempfile(fileext = ".R")
writeLines(c(
  "library(vorabel)",
  "hwm <- function() { l <- grep('^VmHWM:', readLines('/proc/self/status'), value = TRUE);",
  "  as.numeric(strsplit(trimws(sub('VmHWM:', '', l)), ' +')[[1]][1]) }",
  "n <- as.numeric(commandArgs(TRUE)[1]); area <- 10000 / n",
  "m <- vora_mesh(); invisible(vora_add_polygon(m, c(0, 100, 100, 0), c(0, 0, 100, 100)))",
  "seeds <- NULL",
  "for (i in 0:19) { x0 <- 8 + (i %% 5) * 19; y0 <- 10 + (i %/% 5) * 22",
  "  vora_add_polygon(m, x0 + c(0, 6, 6, 0), y0 + c(0, 0, 6, 6)); seeds <- rbind(seeds, c(x0 + 3, y0 + 3)) }",
  "invisible(gc()); before <- hwm()",
  "invisible(vora_refine(m, min_angle = 20.7, max_area = area, holes = seeds, progress = FALSE))",
  "cat(before, hwm(), vora_counts(m)$faces, '\\n')"
), mem_script)
for (n in c(1e5, 1e6)) {
  out <- system2(file.path(R.home("bin"), "Rscript"), c(mem_script, format(n, scientific = FALSE)),
                 stdout = TRUE)
  r <- scan(text = out, quiet = TRUE)
  b <- baseline("refine", n)
  base_empty <- baseline("refine", 100)[3]
  cat(sprintf("%8.0f vorabel %.0f bytes/face, CGAL %.0f bytes/face (ratio %.2f)\n", n,
              (r[2] - r[1]) * 1024 / r[3], (b[3] - base_empty) * 1024 / b[2],
              ((r[2] - r[1]) / r[3]) / ((b[3] - base_empty) / b[2])))
}

cat("\nprogress bar: one run with progress = TRUE against progress = FALSE, one attribute\n")
if (requireNamespace("cli", quietly = TRUE)) {
  for (n in c(1e5, 6.3e5)) {
    area <- 10000 / n
    run <- function(progress) {
      h <- holes_mesh("z")
      t <- time(vora_refine(h$mesh, min_angle = 20.7, max_area = area, holes = h$seeds,
                            progress = progress))
      list(t = t, tables = vora_tables(h$mesh))
    }
    quiet <- run(FALSE)
    shown <- run(TRUE)
    cat(sprintf("%8d faces: progress = FALSE %.3f s, progress = TRUE %.3f s (%.2fx), same tables %s\n",
                nrow(quiet$tables$triangles), quiet$t, shown$t, shown$t / quiet$t,
                identical(quiet$tables, shown$tables)))
  }
} else {
  cat("  (skipped: the cli package is not installed)\n")
}
