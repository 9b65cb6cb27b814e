// Checks for a user interrupt during long work, through a check its caller installs.
#pragma once

#include <functional>

// Ends the work under way by throwing when the user has asked for it.
using InterruptCheck = std::function<void()>;

// Units of work between two interrupt checks: a few milliseconds of refinement.
constexpr unsigned POLL_EVERY = 4096;

// Counts a unit of refinement work (a face measured, a point inserted) and,
// every POLL_EVERY units, runs the installed check, if any.
void poll_interrupt();

// Installs a check for as long as it lives; when it ends, the check that was
// installed before it (an outer run's) is back.
class InterruptScope {
 public:
  explicit InterruptScope(InterruptCheck check);
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  InterruptCheck check_;
  const InterruptCheck* outer_;
};
