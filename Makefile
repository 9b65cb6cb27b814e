# Everyday tasks; `make test` and `make demo` set everything up first.
R ?= R
RSCRIPT ?= Rscript
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
LIB := $(CURDIR)/.lib
DEV := R_MAKEVARS_USER=$(CURDIR)/tools/Makevars.dev MAKEFLAGS=-j$(JOBS)

SEEDS ?= 100
CALLS ?= 60
FIRST ?= 1

# The fixed seeds that CI runs.
CI_SEEDS ?= 12
CI_CALLS ?= 40

.PHONY: deps install lib test check vignette demo bench format lint clean fuzz fuzz-ci sanitize valgrind

deps:
	@bash tools/setup

# Builds the package with its vignette and installs it into R's library.
install: deps
	rm -rf vorabel_*.tar.gz
	$(R) CMD build --no-manual .
	$(DEV) $(R) CMD INSTALL vorabel_*.tar.gz

# The package's own files: a change in any of them installs the package into
# .lib again. The objects stay in src/, and tools/Makevars.dev makes each
# depend on the headers it includes, so that a change recompiles only the
# objects it concerns.
PKG_FILES := DESCRIPTION NAMESPACE configure $(shell find R src inst man vignettes \
  -type f ! -name '*.o' ! -name '*.so' ! -name '*.d' ! -name Makevars | sort)
INSTALLED := $(LIB)/vorabel/DESCRIPTION

lib: deps $(INSTALLED)

# src/.dev-objects marks the objects this target compiled: objects newer than
# it come from another build in this tree (other flags), and the install
# then starts from clean sources.
$(INSTALLED): $(PKG_FILES)
	@mkdir -p $(LIB)
	@if [ -f src/.dev-objects ] && [ -z "$$(find src -name '*.o' -newer src/.dev-objects)" ]; \
	  then clean=; else clean=--preclean; fi; \
	  $(DEV) $(R) CMD INSTALL $$clean --library=$(LIB) . >$(LIB)/install.log 2>&1; \
	  status=$$?; touch src/.dev-objects; \
	  if [ $$status -ne 0 ]; then cat $(LIB)/install.log; exit 1; fi
	@touch $@

test: lib
	@R_LIBS=$(LIB) $(RSCRIPT) tools/run-tests.R

# R CMD check of the package that `make lib` installed: the check reads its
# install log and loads it from .lib, so that nothing is compiled again. The
# tarball comes without the vignette's output, whose build would install the
# package once more: the check leaves the vignette to `make vignette`, which
# builds it with the installed package. CHECK_OPTS=--no-tests leaves the
# suite to `make test`.
CHECK_OPTS ?=
check: lib vignette
	rm -rf vorabel_*.tar.gz vorabel.Rcheck
	$(R) CMD build --no-build-vignettes --no-manual .
	_R_CHECK_FORCE_SUGGESTS_=false $(R) CMD check --no-manual --ignore-vignettes $(CHECK_OPTS) \
	  --install=check:$(LIB)/install.log --library=$(LIB) vorabel_*.tar.gz

# The vignette built with the package in .lib, in a directory of its own.
vignette: lib
	@rm -rf $(LIB)/vignette && mkdir -p $(LIB)/vignette && cp vignettes/*.Rmd $(LIB)/vignette/
	@R_LIBS=$(LIB) $(RSCRIPT) -e 'for (f in list.files("$(LIB)/vignette", "[.]Rmd$$", full.names = TRUE)) tools::buildVignette(f, dir = dirname(f), quiet = TRUE)'

# Random call sequences, each checked after every call; failing seeds leave a
# replay script in fuzz-out/. `make fuzz SEEDS=500 CALLS=60 FIRST=1`.
fuzz: lib
	@R_LIBS=$(LIB) $(RSCRIPT) tools/fuzz/run.R $(SEEDS) $(CALLS) $(JOBS) $(FIRST)

fuzz-ci: lib
	@R_LIBS=$(LIB) $(RSCRIPT) tools/fuzz/run.R $(CI_SEEDS) $(CI_CALLS) $(JOBS) 1

# The package built with AddressSanitizer and UndefinedBehaviorSanitizer into
# its own library, running the tests and the fixed fuzz seeds.
sanitize: deps
	@mkdir -p $(CURDIR)/.lib-asan
	@R_MAKEVARS_USER=$(CURDIR)/tools/Makevars.asan MAKEFLAGS=-j$(JOBS) $(R) CMD INSTALL --preclean --clean --no-test-load \
	  --library=$(CURDIR)/.lib-asan . >$(CURDIR)/.lib-asan/install.log 2>&1 || \
	  { cat $(CURDIR)/.lib-asan/install.log; exit 1; }
	@bash tools/sanitize $(CURDIR)/.lib-asan $(CI_SEEDS) $(CI_CALLS) $(JOBS) 1

# The tests under valgrind's memcheck, with a build of their own.
valgrind: deps
	@command -v valgrind >/dev/null || { echo "valgrind is missing: apt-get install valgrind"; exit 1; }
	@mkdir -p $(CURDIR)/.lib-valgrind
	@R_MAKEVARS_USER=$(CURDIR)/tools/Makevars.valgrind MAKEFLAGS=-j$(JOBS) $(R) CMD INSTALL --preclean --clean --no-test-load \
	  --library=$(CURDIR)/.lib-valgrind . >$(CURDIR)/.lib-valgrind/install.log 2>&1 || \
	  { cat $(CURDIR)/.lib-valgrind/install.log; exit 1; }
	@R_LIBS=$(CURDIR)/.lib-valgrind $(R) -d "valgrind --error-exitcode=99 --suppressions=$(CURDIR)/tools/valgrind.supp --log-file=$(CURDIR)/.lib-valgrind/memcheck.%p" \
	  --vanilla --slave -f tools/run-tests.R 2>&1 | tail -n 1
	@grep -h "ERROR SUMMARY" $(CURDIR)/.lib-valgrind/memcheck.* | sort | uniq -c

demo: lib
	R_LIBS=$(LIB) $(RSCRIPT) inst/examples/lake.R

# Every figure the median of interleaved rounds against plain CGAL built with
# R's flags and with the package's own; `make bench BENCH=quick` leaves out the
# largest sizes (about 3 minutes), BENCH_ROUNDS sets the rounds (3 at least).
BENCH ?= full
BENCH_ROUNDS ?= 3
bench: lib
	R_LIBS=$(LIB) $(RSCRIPT) bench/bench.R $(BENCH) $(BENCH_ROUNDS)

SOURCES = $(shell find src -name '*.cpp' -o -name '*.h' | sort)

format:
	clang-format -i $(SOURCES)

# The sources match their clang-format, each is compiled exactly once, and
# R's usage checker finds nothing in the package's functions.
lint: lib
	@bash tools/setup --lint
	clang-format --dry-run -Werror $(SOURCES)
	@bash tools/check-objects
	@R_LIBS=$(LIB) $(RSCRIPT) -e 'suppressMessages(library(vorabel)); out <- capture.output(codetools::checkUsagePackage("vorabel")); writeLines(out); quit(status = length(out) > 0)'

clean:
	rm -rf $(LIB) .lib-asan .lib-valgrind fuzz-out vorabel_*.tar.gz vorabel.Rcheck src/*.o src/*/*.o src/*.d src/*/*.d src/*.so src/Makevars src/.dev-objects
