# Everyday tasks; `make test` and `make demo` set everything up first.
R ?= R
RSCRIPT ?= Rscript
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
LIB := $(CURDIR)/.lib
DEV := R_MAKEVARS_USER=$(CURDIR)/tools/Makevars.dev MAKEFLAGS=-j$(JOBS)

SEEDS ?= 100
CALLS ?= 60
FIRST ?= 1

.PHONY: deps install lib test check demo bench format lint clean fuzz

deps:
	@bash tools/setup

install: deps
	$(DEV) $(R) CMD INSTALL --preclean .

lib: deps
	@mkdir -p $(LIB)
	@$(DEV) $(R) CMD INSTALL --preclean --library=$(LIB) . >$(LIB)/install.log 2>&1 || \
	  { cat $(LIB)/install.log; exit 1; }

test: lib
	@R_LIBS=$(LIB) $(RSCRIPT) tools/run-tests.R

check: deps
	rm -rf vorabel_*.tar.gz vorabel.Rcheck
	$(R) CMD build --no-manual .
	$(DEV) _R_CHECK_FORCE_SUGGESTS_=false $(R) CMD check --no-manual vorabel_*.tar.gz

# Random call sequences, each checked after every call; failing seeds leave a
# replay script in fuzz-out/. `make fuzz SEEDS=500 CALLS=60 FIRST=1`.
fuzz: lib
	@R_LIBS=$(LIB) $(RSCRIPT) tools/fuzz/run.R $(SEEDS) $(CALLS) $(JOBS) $(FIRST)

demo: lib
	R_LIBS=$(LIB) $(RSCRIPT) inst/examples/lake.R

bench: lib
	R_LIBS=$(LIB) $(RSCRIPT) bench/bench.R

SOURCES = $(shell find src -name '*.cpp' -o -name '*.h' | sort)

format:
	clang-format -i $(SOURCES)

# The sources match their clang-format, and R's usage checker finds nothing
# in the package's functions.
lint: lib
	clang-format --dry-run -Werror $(SOURCES)
	@R_LIBS=$(LIB) $(RSCRIPT) -e 'suppressMessages(library(vorabel)); out <- capture.output(codetools::checkUsagePackage("vorabel")); writeLines(out); quit(status = length(out) > 0)'

clean:
	rm -rf $(LIB) fuzz-out vorabel_*.tar.gz vorabel.Rcheck src/*.o src/*/*.o src/*.so src/Makevars
