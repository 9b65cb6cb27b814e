# The engine keeps its bad faces in a queue of its own; VORABEL_CGAL_FACE_QUEUE=1
# makes engines built afterwards use CGAL's. Both must refine every mesh the same
# way: the same faces in the same order, so the same tables and status.

holes_square <- function(mesh, n_holes = 6) {
  square_ring(mesh, s = 30)
  seeds <- NULL
  for (i in seq_len(n_holes) - 1) {
    x0 <- 3 + (i %% 3) * 9
    y0 <- 4 + (i %/% 3) * 12
    square_ring(mesh, x0, y0, 4)
    seeds <- rbind(seeds, c(x0 + 2, y0 + 2))
  }
  seeds
}

# Each case builds a mesh and refines it; it returns the mesh.
queue_cases <- list(
  list(name = "holes at three area bounds", run = function() {
    m <- vora_mesh()
    seeds <- holes_square(m)
    for (a in c(8, 2, 0.7)) {
      vora_refine(m, min_angle = 20.7, max_area = a, holes = seeds, progress = FALSE)
    }
    m
  }),
  list(name = "sizing grid", run = function() {
    m <- vora_mesh()
    seeds <- holes_square(m)
    g <- seq(0, 30, 3)
    vora_refine(m, min_angle = 25, holes = seeds, progress = FALSE,
                size = list(x = g, y = g, z = outer(g, g, function(x, y) 0.2 + (x + y) / 20)))
    m
  }),
  list(name = "R sizing function and a minimum edge", run = function() {
    m <- vora_mesh()
    seeds <- holes_square(m, 3)
    vora_refine(m, min_angle = 28, min_edge = 0.05, holes = seeds, progress = FALSE,
                size = function(x, y) 0.05 + ((x - 12)^2 + (y - 20)^2) / 200)
    m
  }),
  list(name = "depth domain of nested rings", run = function() {
    m <- vora_mesh("z")
    for (s in c(10, 6, 2)) {
      o <- (10 - s) / 2
      square_ring(m, o, o, s, data.frame(z = rep(s, 4)))
    }
    vora_add_points(m, c(5.3, 1.1), c(4.1, 8.7), data.frame(z = 1:2))
    vora_refine(m, min_angle = 30, max_area = 0.2, domain = "evenodd", progress = FALSE)
    m
  }),
  list(name = "random points, whole hull", run = function() {
    set.seed(4)
    m <- vora_mesh()
    vora_add_points(m, runif(40), runif(40))
    vora_refine(m, min_angle = 32, max_area = 0.002, progress = FALSE)
    m
  }),
  list(name = "small steps", run = function() {
    m <- vora_mesh("z")
    seeds <- holes_square(m, 4)
    vora_refine(m, min_angle = 20.7, max_area = 1, holes = seeds, steps = 7, progress = FALSE)
    for (b in c(1, 3, 0, 50, 11)) vora_step(m, b, progress = FALSE)
    vora_step(m, progress = FALSE)
    m
  })
)

test_that("the own queue refines exactly as CGAL's queue", {
  skip_without_test_hooks()
  old <- Sys.getenv("VORABEL_CGAL_FACE_QUEUE", unset = NA)
  on.exit(if (is.na(old)) Sys.unsetenv("VORABEL_CGAL_FACE_QUEUE") else
    Sys.setenv(VORABEL_CGAL_FACE_QUEUE = old))
  for (case in queue_cases) {
    Sys.setenv(VORABEL_CGAL_FACE_QUEUE = "1")
    cgal <- case$run()
    Sys.setenv(VORABEL_CGAL_FACE_QUEUE = "")
    own <- case$run()
    expect_valid_mesh(own)
    expect_gt(vora_counts(own)$steiner, 0)
    expect_identical(vora_tables(own, "all"), vora_tables(cgal, "all"),
                     info = case$name)
    expect_identical(vora_counts(own), vora_counts(cgal), info = case$name)
  }
})
