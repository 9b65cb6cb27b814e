// The periodic interrupt check of refinement.
#include "refine/interrupt.h"

#include <utility>

namespace {

const InterruptCheck* installed_check = nullptr;
unsigned polls = 0;

}  // namespace

void poll_interrupt() {
  if (++polls < POLL_EVERY) return;
  // Zeroed before the check runs, because the check may throw: the next check then still comes a
  // full POLL_EVERY units later, not at the very next poll.
  polls = 0;
  if (installed_check != nullptr && *installed_check) (*installed_check)();
}

InterruptScope::InterruptScope(InterruptCheck check)
    : check_(std::move(check)), outer_(installed_check) {
  installed_check = &check_;
}

InterruptScope::~InterruptScope() { installed_check = outer_; }
