// The .Call entry point that writes tables of numbers as text.
#pragma once

#include "cpp11/R.hpp"  // for SEXP

extern "C" {
// A list of integer or double columns (each of one value or of the longest
// column's length) as a character vector: the rows of the table, fields
// separated by blanks, in chunks of whole rows joined by newlines, each of
// about `chunk_bytes` or less.
SEXP _vorabel_vora_text_rows_cpp(SEXP columns, SEXP chunk_bytes);

// The fields of a text of numbers given as a raw vector: list(line, count,
// value, bad), the line number and field count of every line that holds a
// field, then every field as a number and whether it is none.
SEXP _vorabel_vora_text_fields_cpp(SEXP bytes);
}
