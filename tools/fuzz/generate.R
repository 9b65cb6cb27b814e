# Random calls for the fuzz sequences. Each call is returned as R code with
# exact (hexadecimal) numbers, so that a log of calls replays bit for bit.

fuzz_frames <- list(
  list(name = "unit square", s = 1, o = 0),
  list(name = "extent 1e-12", s = 1e-12, o = 0),
  list(name = "extent 1e12", s = 1e12, o = 0),
  list(name = "extent 1 at offset 1e12", s = 1, o = 1e12)
)

hx <- function(v) paste(deparse(v, width.cutoff = 500L, control = "hexNumeric"), collapse = "")
ids_code <- function(v) paste(deparse(as.integer(v), width.cutoff = 500L), collapse = "")
pick <- function(v, n = 1) v[sample.int(length(v), n, replace = TRUE)]
ulp <- function(x) 2^(floor(log2(pmax(abs(x), 1e-300))) - 52)

# Coordinates of unit-square points in the frame.
in_frame <- function(frame, u) frame$o + frame$s * u

points_code <- function(m, x, y, fn = "vora_add_points") {
  attrs <- ""
  if (length(vora_attribute_names(m)) && runif(1) < 0.7) {
    attrs <- sprintf(", data.frame(z = %s)", hx(round(runif(length(x)), 3)))
  }
  sprintf("%s(m, %s, %s%s)", fn, hx(x), hx(y), attrs)
}

random_points <- function(m, frame, v, e) {
  kind <- pick(c("uniform", "duplicate", "collinear", "near", "cluster", "lattice", "ring"))
  if (kind %in% c("duplicate", "near") && nrow(v) < 2) kind <- "uniform"
  n <- sample.int(12, 1)
  switch(kind,
    uniform = points_code(m, in_frame(frame, runif(n)), in_frame(frame, runif(n))),
    duplicate = {
      k <- sample.int(nrow(v), min(n, nrow(v)), replace = TRUE)
      extra <- sample.int(3, 1) - 1
      points_code(m, c(v$x[k], in_frame(frame, runif(extra))),
                  c(v$y[k], in_frame(frame, runif(extra))))
    },
    collinear = {
      t <- if (runif(1) < 0.5) sort(runif(n)) else (0:(n - 1)) / max(1, n - 1)
      a <- runif(2)
      b <- runif(2)
      points_code(m, in_frame(frame, a[1] + t * (b[1] - a[1])),
                  in_frame(frame, a[2] + t * (b[2] - a[2])))
    },
    near = {
      # Points within a few ulps of the line through two vertices, often the
      # ends of a constrained edge.
      if (nrow(e) && runif(1) < 0.7) {
        r <- e[sample.int(nrow(e), 1), ]
        a <- c(v$x[r$v0], v$y[r$v0])
        b <- c(v$x[r$v1], v$y[r$v1])
      } else {
        k <- sample.int(nrow(v), 2)
        a <- c(v$x[k[1]], v$y[k[1]])
        b <- c(v$x[k[2]], v$y[k[2]])
      }
      t <- if (runif(1) < 0.5) rep(0.5, min(n, 3)) else runif(min(n, 4))
      x <- a[1] + t * (b[1] - a[1])
      y <- a[2] + t * (b[2] - a[2])
      x <- x + sample(-2:2, length(x), TRUE) * ulp(x)
      y <- y + sample(-2:2, length(y), TRUE) * ulp(y)
      points_code(m, x, y)
    },
    cluster = {
      c0 <- runif(2)
      spread <- pick(c(1e-6, 1e-9, 1e-13))
      points_code(m, in_frame(frame, c0[1] + spread * runif(n)),
                  in_frame(frame, c0[2] + spread * runif(n)))
    },
    lattice = points_code(m, in_frame(frame, sample(0:16, n, TRUE) / 16),
                          in_frame(frame, sample(0:16, n, TRUE) / 16)),
    ring = {
      k <- sample(3:12, 1)
      a <- sort(runif(k, 0, 2 * pi))
      c0 <- runif(2, 0.2, 0.8)
      r <- runif(1, 0.01, 0.3)
      points_code(m, in_frame(frame, c0[1] + r * cos(a)), in_frame(frame, c0[2] + r * sin(a)),
                  "vora_add_polygon")
    })
}

random_segments <- function(v, segs) {
  ids <- v$id
  kind <- pick(c("crossing", "crossing", "repeated", "chained", "bad"))
  if (kind == "repeated" && !nrow(segs)) kind <- "crossing"
  switch(kind,
    crossing = {
      n <- sample.int(6, 1)
      sprintf("vora_add_segments(m, %s, %s)", ids_code(pick(ids, n)), ids_code(pick(ids, n)))
    },
    repeated = {
      r <- segs[sample.int(nrow(segs), 1), ]
      a <- v$id[r$v0]
      b <- v$id[r$v1]
      if (runif(1) < 0.5) sprintf("vora_add_segments(m, %dL, %dL)", a, b)
      else sprintf("vora_add_segments(m, %dL, %dL)", b, a)
    },
    chained = {
      k <- pick(ids, sample(2:7, 1))
      sprintf("vora_add_segments(m, %s, %s)", ids_code(k[-length(k)]), ids_code(k[-1]))
    },
    bad = sprintf("vora_add_segments(m, %s, %s)", ids_code(c(pick(ids), max(ids) + 5L)),
                  ids_code(pick(ids, 2))))
}

random_removal <- function(v, segs) {
  kind <- pick(c("segments", "pairs", "points", "points", "steiner"))
  live_segs <- unique(segs$segment[!is.na(segs$segment)])
  if (kind %in% c("segments", "pairs") && !length(live_segs)) kind <- "points"
  switch(kind,
    segments = sprintf("vora_remove_segments(m, %s)",
                       ids_code(c(pick(live_segs, sample.int(3, 1)),
                                  if (runif(1) < 0.2) max(live_segs) + 3L))),
    pairs = {
      r <- segs[sample.int(nrow(segs), sample.int(min(3, nrow(segs)), 1)), ]
      sprintf("vora_remove_segments(m, from = %s, to = %s)", ids_code(v$id[r$v0]),
              ids_code(v$id[r$v1]))
    },
    points = sprintf("vora_remove_points(m, %s)", ids_code(pick(v$id, sample.int(4, 1)))),
    steiner = {
      made <- v$id[v$origin != "input"]
      if (!length(made)) made <- v$id
      sprintf("vora_remove_points(m, %s)", ids_code(pick(made, sample.int(6, 1))))
    })
}

random_refine <- function(frame, nv, n_input = 0) {
  s <- frame$s
  steps <- pick(c(0, 1, 2, 5, 30, 200, Inf))
  min_angle <- pick(c(0, 10, 20, 25, 30))
  # Refinement is sure to end only up to about 20.7 degrees; above, a small
  # input angle (a wedge between two segments from one vertex) is filled for
  # ever. A run without limit stops at 3000 points: crossings and points a few
  # ulps beside a segment make thin strips between nearly parallel constrained
  # edges, and as every constrained edge must be left without a vertex in its
  # diametral circle, such a strip needs one point per strip width along its
  # whole length (10^13 of them for a strip 10^-14 wide), whatever the angle.
  # Every call on a mesh of 20000 vertices takes seconds to check, so a mesh
  # grown large gets small budgets.
  if (min_angle > 20.7 && steps > 300) steps <- 300
  if (steps > 3000) steps <- 3000
  fuzz_state$min_angle <- min_angle
  if (nv > 1500 && steps > 50) steps <- 50
  args <- c(sprintf("min_angle = %s", min_angle))
  if (runif(1) < 0.5) args <- c(args, sprintf("max_area = %s", hx(s^2 * pick(c(0.005, 0.02, 0.1)))))
  if (runif(1) < 0.3) args <- c(args, sprintf("min_edge = %s", hx(s * pick(c(0.001, 0.02)))))
  size <- runif(1)
  if (size < 0.15) {
    g <- in_frame(frame, (0:4) / 4)
    args <- c(args, sprintf("size = list(x = %s, y = %s, z = matrix(%s, 5, 5))", hx(g), hx(g),
                            hx(s^2 * runif(25, 0.005, 0.1))))
  } else if (size < 0.3) {
    args <- c(args, sprintf("size = function(x, y) %s * (1 + (x > %s))", hx(s^2 * 0.01),
                            hx(in_frame(frame, 0.5))))
  }
  if (runif(1) < 0.25) args <- c(args, sprintf("max_edge = %s", hx(s * pick(c(0.05, 0.2, 0.6)))))
  if (runif(1) < 0.2) {
    # Bounds by region, as a .poly file's regional points give them.
    k <- sample.int(3, 1)
    args <- c(args, sprintf(
      "region_max_area = data.frame(x = %s, y = %s, max_area = %s, max_edge = %s)",
      hx(in_frame(frame, runif(k))), hx(in_frame(frame, runif(k))),
      hx(s^2 * pick(c(NA, 0.002, 0.02), k)), hx(s * pick(c(NA, NA, 0.1, 0.3), k))))
  }
  if (runif(1) < 0.15) {
    keep <- pick(c("TRUE", "'boundary'", if (n_input) "ids"))
    if (keep == "ids") keep <- ids_code(pick(seq_len(n_input), sample.int(3, 1)))
    args <- c(args, sprintf("keep_segments = %s", keep))
  }
  if (runif(1) < 0.2) {
    args <- c(args, sprintf("holes = cbind(%s, %s)", hx(in_frame(frame, runif(2))),
                            hx(in_frame(frame, runif(2)))))
  }
  args <- c(args, sprintf("domain = '%s'", pick(c("nonzero", "evenodd", "all"))))
  fuzz_state$pending_args <- paste(args, collapse = ", ")
  sprintf("vora_refine(m, %s, steps = %s, progress = FALSE)", fuzz_state$pending_args,
          format(steps))
}

# A chain of budgeted runs on one engine, the criteria changing between some
# of them: each run inserts no more points than its budget.
random_chain <- function(frame, nv) {
  calls <- character()
  for (k in seq_len(sample(3:8, 1))) {
    budget <- pick(c(0, 1, 2, 7, 25, 60))
    if (k == 1 || runif(1) < 0.3) {
      code <- sub("steps = [^,)]+", sprintf("steps = %s", budget), random_refine(frame, nv))
      calls <- c(calls, sprintf("stopifnot(%s <= %s)", code, budget))
    } else {
      calls <- c(calls, sprintf("stopifnot(vora_step(m, %s) <= %s)", budget, budget))
    }
  }
  paste(calls, collapse = "; ")
}

random_reader <- function() {
  pick(c("invisible(vora_tables(m, 'nonzero'))", "invisible(vora_triangles(m, 'evenodd'))",
         "invisible(vora_counts(m))", "invisible(vora_input_segments(m))",
         "invisible(vora_attribute_names(m))", "invisible(format(summary(m)))",
         "invisible(vora_segments(m))"))
}

# The angle of the last refinement, which later steps continue with.
fuzz_state <- new.env()
fuzz_state$min_angle <- 0

random_call <- function(m, frame) {
  tb <- vora_tables(m)
  v <- tb$vertices
  segs <- tb$segments
  kind <- if (nrow(v) < 3) "points" else {
    pick(c(rep("points", 4), rep("segments", 3), rep("remove", 2), rep("refine", 2), "step",
           "chain", "reader", "reload"))
  }
  switch(kind,
    points = random_points(m, frame, v, segs),
    segments = random_segments(v, segs),
    remove = random_removal(v, segs),
    refine = random_refine(frame, nrow(v), nrow(vora_input_segments(m))),
    chain = random_chain(frame, nrow(v)),
    step = {
      steps <- pick(c(0, 1, 3, 20, if (fuzz_state$min_angle <= 20.7) 3000 else 300))
      if (nrow(v) > 1500 && steps > 50) steps <- 50
      sprintf("vora_step(m, %s)", format(steps))
    },
    reader = random_reader(),
    # The mesh goes on as a copy or as read back from its serialization.
    reload = pick(c("m <- unserialize(serialize(m, NULL))", "m <- vora_copy(m)")))
}
