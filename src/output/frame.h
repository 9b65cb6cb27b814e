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

// A data frame of the named columns, with compact row names.
cpp11::sexp make_data_frame(const std::vector<std::pair<std::string, cpp11::sexp>>& cols);

// A list of the named elements, carrying only its names.
cpp11::sexp make_named_list(
    const std::vector<std::pair<std::string, cpp11::sexp>>& items);
