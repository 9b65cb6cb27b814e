// Tables of numbers as the lines of a text file, formatted without the C
// library's printf, which parses its format for every number.
#include "output/text_rows.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Longest field: "%.17g" of a double takes at most 24 characters
// ("-1.2345678901234567e-308"), an int 11.
constexpr std::size_t kFieldMax = 32;

char* put_int(char* at, int x) {
  if (x == INT_MIN) {
    std::memcpy(at, "NA", 2);
    return at + 2;
  }
  return std::to_chars(at, at + kFieldMax, x).ptr;
}

char* put_real(char* at, double x) {
  if (std::isnan(x)) {
    std::memcpy(at, "nan", 3);
    return at + 3;
  }
  if (std::isinf(x)) {
    const char* word = x > 0 ? "inf" : "-inf";
    const std::size_t n = std::strlen(word);
    std::memcpy(at, word, n);
    return at + n;
  }
  // The standard defines this form as printf's "%.17g" of the same value.
  return std::to_chars(at, at + kFieldMax, x, std::chars_format::general, 17).ptr;
}

}  // namespace

std::vector<std::string> text_rows(const std::vector<TextColumn>& columns,
                                   std::size_t rows, std::size_t chunk_bytes) {
  for (const TextColumn& c : columns) {
    if (c.length != 1 && c.length != rows) {
      throw std::invalid_argument(
          "a column's length is neither 1 nor the number of rows");
    }
  }
  std::vector<std::string> chunks;
  if (rows == 0 || columns.empty()) return chunks;
  const std::size_t row_max = columns.size() * (kFieldMax + 1);
  std::string buf;
  std::size_t used = 0;
  auto close_chunk = [&]() {
    buf.resize(used);
    chunks.push_back(std::move(buf));
    buf = std::string();
    used = 0;
  };
  for (std::size_t r = 0; r < rows; ++r) {
    if (used > 0 && used + row_max > chunk_bytes) close_chunk();
    if (buf.size() < used + row_max + 1) {
      buf.resize(std::max(2 * buf.size(), used + row_max + 1));
    }
    char* at = &buf[used];
    if (used > 0) *at++ = '\n';
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const TextColumn& c = columns[j];
      const std::size_t i = c.length == 1 ? 0 : r;
      if (j > 0) *at++ = ' ';
      at = c.ints ? put_int(at, c.ints[i]) : put_real(at, c.reals[i]);
    }
    used = static_cast<std::size_t>(at - buf.data());
  }
  close_chunk();
  return chunks;
}
