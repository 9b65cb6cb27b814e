# Builds the plain-CGAL baseline bench/cgal_baseline.cpp when it is missing or
# older than its source, in one of two builds:
#   "r"        R's own compiler flags and -DNDEBUG, as R compiles packages
#              (bench/cgal_baseline);
#   "package"  the same plus the CGAL switches the package compiles with, read
#              from src/Makevars.in: CGAL's checks kept on under -DNDEBUG
#              (-DCGAL_DEBUG) except the triangulation's internal assertions,
#              and no Boost.Multiprecision (bench/cgal_baseline_pkg).
baseline_flags <- function(build = c("r", "package")) {
  build <- match.arg(build)
  flags <- strsplit(system2(file.path(R.home("bin"), "R"), c("CMD", "config", "CXXFLAGS"),
                            stdout = TRUE), " +")[[1]]
  flags <- c(flags[nzchar(flags)], "-DNDEBUG", "-std=c++17")
  if (build == "package") {
    makevars <- paste(readLines("src/Makevars.in"), collapse = " ")
    makevars <- gsub("\\\\", " ", makevars)
    line <- regmatches(makevars, regexpr("PKG_CPPFLAGS = [^#]*", makevars))
    words <- strsplit(line, " +")[[1]]
    flags <- c(flags, grep("^-DCGAL_", words, value = TRUE))
  }
  flags
}

baseline_binary <- function(build = c("r", "package")) {
  build <- match.arg(build)
  bin <- file.path("bench", if (build == "r") "cgal_baseline" else "cgal_baseline_pkg")
  sources <- c("bench/cgal_baseline.cpp", "bench/baseline.R",
               if (build == "package") "src/Makevars.in")
  if (!file.exists(bin) || any(file.mtime(bin) < file.mtime(sources))) {
    status <- system2("g++", c(baseline_flags(build), "bench/cgal_baseline.cpp", "-o", bin,
                               "-lgmp"))
    if (status != 0) stop("could not build the CGAL baseline (", build, " flags)")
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
