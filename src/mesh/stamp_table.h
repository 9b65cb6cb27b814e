// Tables indexed by the time stamps of face slots, grown as slots appear.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Entry i of the table, which first grows (by half at least, so that growth
// stays amortised as slots are added one by one) with `fill` when too short.
// The storage grows by as much as the table: resize() alone would double it.
template <typename T>
T& stamp_entry(std::vector<T>& table, std::size_t i, const T& fill = T()) {
  if (i >= table.size()) {
    const std::size_t size = std::max(i + 1, table.size() * 3 / 2);
    table.reserve(size);
    table.resize(size, fill);
  }
  return table[i];
}
