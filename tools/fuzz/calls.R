# What the fuzz sequences and their replay scripts share: how a call is run
# and which errors are refusals of the input rather than faults.

refusal_patterns <- c(
  "^`", "^[a-z_.]+\\(\\): `", "is not in the mesh", "^no segment between vertices",
  "lies inside a constraint; remove that segment first",
  "^need at least three non-collinear vertices to refine",
  "^call vora_refine\\(\\) first to set the criteria",
  "^infinite coordinates are not allowed", "^missing coordinates are not allowed",
  # Argument checks of the R layer.
  "lies outside the mesh", "lies on a segment \\(or within", "names a vertex twice",
  "names segments not in the mesh", "name no segment between vertices"
)

is_refusal <- function(message) any(vapply(refusal_patterns, grepl, logical(1), x = message))

# Runs one call; returns "ok", "refused" or the unexpected error's message.
run_call <- function(code, env) {
  r <- tryCatch({
    eval(parse(text = code), env)
    "ok"
  }, error = function(e) {
    msg <- conditionMessage(e)
    if (is_refusal(msg)) "refused" else paste("error:", msg)
  })
  r
}

# In a replay: runs the call, then stops at the first unexpected error or
# broken invariant.
replay_call <- function(code, env) {
  r <- run_call(code, env)
  if (startsWith(r, "error:")) stop(r, call. = FALSE)
  found <- mesh_violations(env$m)
  if (length(found)) stop("invalid mesh: ", paste(found, collapse = "; "), call. = FALSE)
  invisible(r)
}

# After a run that reports its work done (no budget hit, no stall), the
# counts must be those of a fresh engine with the same criteria that
# diagnoses the whole domain (the test hook forces the full pass). The fresh
# engine stays in place, as any new run would leave it.
check_fresh_counts <- function(m, ...) {
  u <- vora_counts(m)$unrefined
  if (u[["budgetHit"]] || u[["stalled"]]) return(invisible())
  old <- Sys.getenv("VORABEL_TEST_FULL_PASS", unset = NA)
  Sys.setenv(VORABEL_TEST_FULL_PASS = "1")
  on.exit(if (is.na(old)) Sys.unsetenv("VORABEL_TEST_FULL_PASS") else
    Sys.setenv(VORABEL_TEST_FULL_PASS = old))
  vora_refine(m, ..., steps = 0, progress = FALSE)
  keys <- c("bad", "shortEdges", "sharpFixedCorner", "circumcenterOutside")
  f <- vora_counts(m)$unrefined
  if (!identical(u[keys], f[keys])) {
    stop("counts of a completed run (", paste(u[keys], collapse = " "),
         ") differ from a fresh full diagnosis (", paste(f[keys], collapse = " "), ")",
         call. = FALSE)
  }
  invisible()
}
