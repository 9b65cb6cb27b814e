# Reference sets of triangles between segments, by a plain flood over the
# triangles that share an edge carrying no segment.
reference_sets <- function(tb) {
  tr <- tb$triangles
  key <- function(a, b) paste(pmin(a, b), pmax(a, b))
  ek <- cbind(key(tr$v0, tr$v1), key(tr$v1, tr$v2), key(tr$v2, tr$v0))
  cut <- key(tb$segments$v0, tb$segments$v1)
  set <- rep(NA_integer_, nrow(tr))
  for (f in seq_len(nrow(tr))) {
    if (!is.na(set[f])) next
    set[f] <- f
    todo <- f
    while (length(todo)) {
      g <- todo[1]
      todo <- todo[-1]
      for (e in setdiff(ek[g, ], cut)) {
        h <- which(rowSums(ek == e) > 0 & is.na(set))
        set[h] <- f
        todo <- c(todo, h)
      }
    }
  }
  open <- which(apply(ek, 1, function(e) any(!e %in% cut & !e %in% ek[duplicated(c(ek))])))
  list(set = set, open = open)
}

test_that("holes drop exactly the sets a seed or the outside reaches", {
  set.seed(11)
  m <- vora_mesh()
  ids <- vora_add_points(m, runif(24), runif(24))
  vora_add_segments(m, ids[1:12], ids[13:24])
  seeds <- cbind(runif(6), runif(6))
  vora_refine(m, max_area = 0.02, holes = seeds, progress = FALSE)
  all <- vora_tables(m, "all")
  v <- all$vertices
  tr <- all$triangles
  ref <- reference_sets(all)
  # Internal: the engine's regions between constraints are the same sets,
  # the outside's numbered 0.
  sets <- vorabel:::face_regions(m)$face
  inner <- sets != 0
  expect_identical(match(sets[inner], sets[inner]), match(ref$set[inner], ref$set[inner]))
  expect_identical(sets == 0, ref$set %in% ref$set[ref$open])
  first_holding <- function(x, y) {
    side <- function(i, j) (v$x[j] - v$x[i]) * (y - v$y[i]) - (v$y[j] - v$y[i]) * (x - v$x[i])
    which(side(tr$v0, tr$v1) >= 0 & side(tr$v1, tr$v2) >= 0 & side(tr$v2, tr$v0) >= 0)[1]
  }
  seeded <- stats::na.omit(mapply(first_holding, seeds[, 1], seeds[, 2]))
  dropped <- ref$set %in% ref$set[c(seeded, ref$open)]
  expect_true(any(dropped) && !all(dropped))
  expect_identical(vora_tables(m)$triangles, `rownames<-`(tr[!dropped, ], NULL))
})
