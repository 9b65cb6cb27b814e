// Progress reports of a refinement run, at most one per REPORT_SECONDS.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Called with the vertices a run has inserted so far and the bad faces still
// waiting in its queue; the caller estimates the run's total from how the
// queue changes as insertions go on.
using ProgressFn = std::function<void(std::int64_t done, std::int64_t queued)>;

// Time between two reports, in seconds.
constexpr double REPORT_SECONDS = 0.2;

// Decides when a report is due: the clock is read only every few insertions,
// so that a run without a bar, or with one, costs the same.
class ProgressClock {
 public:
  explicit ProgressClock(const ProgressFn& report)
      : report_(report), last_(std::chrono::steady_clock::now()) {}
  // Reports when a report is due; `queued` is the work still waiting.
  void tick(std::int64_t done, std::int64_t queued) {
    if (!report_ || ++ticks_ % 64 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (std::chrono::duration<double>(now - last_).count() < REPORT_SECONDS) return;
    last_ = now;
    report_(done, queued);
  }

 private:
  const ProgressFn& report_;
  std::chrono::steady_clock::time_point last_;
  std::uint64_t ticks_ = 0;
};
