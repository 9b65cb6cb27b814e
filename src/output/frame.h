// Building R data frames and named lists from native columns.
#pragma once

#include "cpp11/list.hpp"  // for cpp11::writable::list
#include "cpp11/sexp.hpp"  // for cpp11::sexp

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A character vector of UTF-8 strings.
cpp11::sexp utf8_strings(const std::vector<std::string>& names);

// An R integer vector holding the values.
cpp11::sexp integer_column(const std::vector<std::int32_t>& values);

// An R double vector holding the values.
cpp11::sexp double_column(const std::vector<double>& values);

// A data frame of the named columns, with compact row names.
cpp11::sexp make_data_frame(const std::vector<std::pair<std::string, cpp11::sexp>>& cols);

// A list of the named elements, carrying only its names.
cpp11::sexp make_named_list(
    const std::vector<std::pair<std::string, cpp11::sexp>>& items);

// The R vectors of a double matrix compressed by column, allocated from the
// entry counts of its columns: `count[j]` entries in column j, j from 1 (entry
// 0 unused). `next[j - 1]` is where column j's next entry goes; `rows` and
// `vals` are filled through it, and `list` holds "i", "p" and "x".
struct ColumnArrays {
  cpp11::sexp list;
  int* rows;
  double* vals;
  std::vector<std::int64_t> next;
};
ColumnArrays column_arrays(std::vector<std::int64_t> count);
