// The fields of a text file of numbers, line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The records of a text: the lines that hold a field once comments (from '#'
// to the end of the line) are cut off. Fields are separated by blanks, tabs
// and carriage returns.
struct TextFields {
  std::vector<std::int32_t> line;   // 1-based line number of each record
  std::vector<std::int32_t> count;  // its number of fields
  std::vector<double> value;        // every field as C's strtod() reads it
  std::vector<bool> bad;            // the fields that are no number (value NaN)
};

// The fields of the `size` bytes at `text`.
TextFields text_fields(const char* text, std::size_t size);
