// Entry points of the text formatting and reading of tables: convert, call, convert back.
#include "bindings/text_routines.h"

#include "cpp11/as.hpp"            // for cpp11::as_cpp
#include "cpp11/declarations.hpp"  // for BEGIN_CPP11, END_CPP11
#include "cpp11/list.hpp"          // for cpp11::list
#include "cpp11/protect.hpp"       // for cpp11::safe, cpp11::stop
#include "cpp11/sexp.hpp"          // for cpp11::sexp

#include "output/frame.h"
#include "output/text_fields.h"
#include "output/text_rows.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" SEXP _vorabel_vora_text_rows_cpp(SEXP columns, SEXP chunk_bytes) {
  BEGIN_CPP11
  // Chunks stay below R's limit on the length of one string.
  const double chunk = std::min(cpp11::as_cpp<double>(chunk_bytes), 1e9);
  if (!(chunk >= 1)) cpp11::stop("the chunk size must be at least 1");
  cpp11::list cols(columns);
  // As R's sprintf(): an empty column, of whatever type, makes an empty table.
  for (R_xlen_t j = 0; j < cols.size(); ++j) {
    if (Rf_xlength(cols[j]) == 0) return cpp11::safe[Rf_allocVector](STRSXP, 0);
  }
  std::vector<TextColumn> table;
  std::size_t rows = 0;
  for (R_xlen_t j = 0; j < cols.size(); ++j) {
    SEXP c = cols[j];
    TextColumn t;
    t.length = static_cast<std::size_t>(Rf_xlength(c));
    if (TYPEOF(c) == INTSXP) {
      t.ints = INTEGER(c);
    } else if (TYPEOF(c) == REALSXP) {
      t.reals = REAL(c);
    } else {
      cpp11::stop("column %d is neither integer nor double", static_cast<int>(j + 1));
    }
    rows = std::max(rows, t.length);
    table.push_back(t);
  }
  std::vector<std::string> chunks =
      text_rows(table, rows, static_cast<std::size_t>(chunk));
  cpp11::sexp out =
      cpp11::safe[Rf_allocVector](STRSXP, static_cast<R_xlen_t>(chunks.size()));
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    SET_STRING_ELT(out, static_cast<R_xlen_t>(i),
                   cpp11::safe[Rf_mkCharLenCE](
                       chunks[i].data(), static_cast<int>(chunks[i].size()), CE_UTF8));
    // The text is held once: in R's string, no longer in the chunk.
    std::string().swap(chunks[i]);
  }
  return out;
  END_CPP11
}

extern "C" SEXP _vorabel_vora_text_fields_cpp(SEXP bytes) {
  BEGIN_CPP11
  if (TYPEOF(bytes) != RAWSXP) cpp11::stop("the text must be a raw vector");
  const TextFields f = text_fields(reinterpret_cast<const char*>(RAW(bytes)),
                                   static_cast<std::size_t>(Rf_xlength(bytes)));
  const R_xlen_t n = static_cast<R_xlen_t>(f.value.size());
  cpp11::sexp value = cpp11::safe[Rf_allocVector](REALSXP, n);
  std::copy(f.value.begin(), f.value.end(), REAL(value));
  cpp11::sexp bad = cpp11::safe[Rf_allocVector](LGLSXP, n);
  std::copy(f.bad.begin(), f.bad.end(), LOGICAL(bad));
  return make_named_list({{"line", integer_column(f.line)},
                          {"count", integer_column(f.count)},
                          {"value", value},
                          {"bad", bad}});
  END_CPP11
}
