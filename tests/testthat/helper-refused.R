# A refused call changes nothing: the tables before and after are identical.
expect_refused <- function(m, expr, message, info = NULL) {
  before <- vora_tables(m, "all")
  expect_error(eval.parent(substitute(expr)), message, fixed = TRUE, info = info)
  expect_identical(vora_tables(m, "all"), before, info = info)
}

