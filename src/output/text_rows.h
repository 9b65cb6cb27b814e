// Tables of numbers as the lines of a text file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One column of a table: `length` integers or doubles (one of the pointers
// set), or a single value that every row repeats (`length` 1).
struct TextColumn {
  const int* ints = nullptr;
  const double* reals = nullptr;
  std::size_t length = 0;
};

// The rows of the columns, fields separated by one blank. Integers are
// written in decimal, the smallest int (R's missing integer) as "NA";
// doubles with 17 significant digits as C's "%.17g" writes them, so that they
// read back as the same numbers, NaN as "nan" and infinities as "inf" and
// "-inf", the words C's strtod() reads. The rows come in chunks of whole rows
// of about `chunk_bytes` or less (a row longer than that is a chunk of its
// own), rows within a chunk separated by '\n', no newline at a chunk's end.
// Throws std::invalid_argument when a column's length is neither 1 nor `rows`.
std::vector<std::string> text_rows(const std::vector<TextColumn>& columns,
                                   std::size_t rows, std::size_t chunk_bytes);
