# The md5 of an R object's XDR serialisation (version 2), the same in every
# process and build: bench scripts print it to show that tables stay
# byte-identical across a change.
digest <- function(x) {
  f <- tempfile()
  on.exit(unlink(f))
  con <- file(f, "wb")
  serialize(x, con, xdr = TRUE, version = 2)
  close(con)
  unname(tools::md5sum(f))
}
