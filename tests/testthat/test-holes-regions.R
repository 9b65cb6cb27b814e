# Reference sets of triangles between segments, by a plain flood over the
# triangles that share an edge carrying no segment, with the triangles that
# have a free edge on the boundary.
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

test_that("holes drop the sets a seed or the outside reaches, as the engine does", {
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
  # The readers' holes domain is the engine's own: the faces it marks as
  # its domain, neither a copy of the readers' flood nor the reference above.
  marks <- check_tables(m)$engine$faces
  expect_true(any(!marks$in_domain) && any(marks$in_domain))
  shown <- vora_tables(m)$triangles
  expect_setequal(face_key(shown, nrow(v)), face_key(marks[marks$in_domain, ], nrow(v)))
})
