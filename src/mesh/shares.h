// Work over a range split into contiguous shares, one thread per share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// The length of each share of n in `shares` (the last may be shorter).
inline std::size_t share_size(std::size_t n, std::size_t shares) {
  return n / std::max<std::size_t>(1, shares) + 1;
}

// Calls work(share, from, to) for the shares of [0, n), `shares` of them,
// each on a thread of its own but the first, which runs on the caller's. A
// share whose thread cannot be started runs on the caller's thread too. An
// exception thrown by any share is raised here once every share is done.
// Shares must write disjoint data.
template <class Work>
void run_in_shares(std::size_t n, std::size_t shares, Work work) {
  shares = std::max<std::size_t>(1, shares);
  const std::size_t size = share_size(n, shares);
  std::vector<std::exception_ptr> failure(shares);
  const auto run = [&](std::size_t s) {
    try {
      work(s, std::min(n, s * size), std::min(n, (s + 1) * size));
    } catch (...) {
      failure[s] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(shares);
  std::size_t spawned = 1;
  try {
    for (; spawned < shares; ++spawned) workers.emplace_back(run, spawned);
  } catch (const std::system_error&) {
    // No thread to be had: the shares left run here.
  }
  run(0);
  for (std::size_t s = spawned; s < shares; ++s) run(s);
  for (std::thread& w : workers) w.join();
  for (const auto& f : failure)
    if (f) std::rethrow_exception(f);
}
