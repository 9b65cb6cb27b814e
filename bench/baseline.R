# Builds bench/cgal_baseline (plain CGAL) with R's own compiler flags and
# -DNDEBUG, as R compiles packages, when it is missing or older than its source.
baseline_binary <- function() {
  bin <- file.path("bench", "cgal_baseline")
  if (!file.exists(bin) || file.mtime(bin) < file.mtime("bench/cgal_baseline.cpp")) {
    flags <- strsplit(system2(file.path(R.home("bin"), "R"), c("CMD", "config", "CXXFLAGS"),
                              stdout = TRUE), " +")[[1]]
    status <- system2("g++", c(flags[nzchar(flags)], "-DNDEBUG", "-std=c++17",
                               "bench/cgal_baseline.cpp", "-o", bin, "-lgmp"))
    if (status != 0) stop("could not build the CGAL baseline")
  }
  bin
}

# The private library that holds RTriangle (Triangle 1.6), installed from CRAN
# on first use: the benchmarks time it and measure it, nothing else uses it.
rtriangle_library <- function() {
  private <- file.path("bench", ".rtriangle-lib")
  if (!requireNamespace("RTriangle", lib.loc = private, quietly = TRUE)) {
    dir.create(private, showWarnings = FALSE)
    install.packages("RTriangle", lib = private, repos = "https://cloud.r-project.org")
  }
  private
}
