// The value that marks a missing attribute.
#pragma once

#include <cstdint>
#include <cstring>

// A NaN whose low word is 1954: R reads exactly this bit pattern as NA (and
// any other NaN as NaN), so the attribute columns reach R's tables unchanged.
inline double make_missing_value() {
  const std::uint64_t bits = 0x7FF00000000007A2ULL;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Every missing attribute value of the mesh.
inline const double NA_DOUBLE = make_missing_value();
