# valgrind runs the code on a simulated processor that ignores the rounding
# mode and computes long doubles in double precision. CGAL's interval filters
# then call a determinant that rounds to zero exactly zero, and R's reading of
# decimal numbers (long double arithmetic) can land one ulp off. The few tests
# that depend on either skip there.
under_valgrind <- function() grepl("vgpreload", Sys.getenv("LD_PRELOAD"), fixed = TRUE)

skip_under_valgrind <- function(why) {
  if (under_valgrind()) skip(paste("under valgrind:", why))
}
