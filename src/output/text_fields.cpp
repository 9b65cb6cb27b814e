// Reading the fields of a text file of numbers in one pass over its bytes.
#include "output/text_fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The number a field holds, as strtod() reads it: from_chars() reads the
// plain decimal forms quickly and to the same double (both round correctly),
// strtod() the rest (a leading '+', hexadecimal).
bool read_number(const char* first, const char* last, std::string& copy, double& x) {
  const std::from_chars_result r = std::from_chars(first, last, x);
  if (r.ec == std::errc() && r.ptr == last) return true;
  // strtod() reads up to a terminating NUL, which the text need not have;
  // the decimal point is '.', R's numeric locale being "C".
  copy.assign(first, last);
  char* stop = nullptr;
  x = std::strtod(copy.c_str(), &stop);
  return stop == copy.c_str() + copy.size();
}

}  // namespace

TextFields text_fields(const char* text, std::size_t size) {
  TextFields out;
  std::string field;
  std::int32_t line = 1;
  std::int32_t fields = 0;
  auto end_line = [&]() {
    if (fields > 0) {
      out.line.push_back(line);
      out.count.push_back(fields);
    }
    fields = 0;
    ++line;
  };
  std::size_t i = 0;
  while (i < size) {
    const char c = text[i];
    if (c == '\n') {
      end_line();
      ++i;
    } else if (c == '#') {
      while (i < size && text[i] != '\n') ++i;
    } else if (is_blank(c)) {
      ++i;
    } else {
      const std::size_t start = i;
      while (i < size && text[i] != '\n' && text[i] != '#' && !is_blank(text[i])) ++i;
      double x = 0;
      const bool number = read_number(text + start, text + i, field, x);
      out.value.push_back(number ? x : std::nan(""));
      out.bad.push_back(!number);
      ++fields;
    }
  }
  if (fields > 0) end_line();
  return out;
}
