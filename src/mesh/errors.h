// The failures of the core: the user's messages, and callbacks' failures.
#pragma once

#include <stdexcept>

// A failure whose message is the text the user sees.
struct MeshError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Marks the failure of code outside the core that the core called back (an
// error or interrupt in the R layer's sizing or progress function). Such a
// failure leaves between two changes of the triangulation, never inside one.
struct CallbackFailure {
  virtual ~CallbackFailure() = default;
};

// Formats a message with printf placeholders and throws it as a MeshError.
[[noreturn]] void fail(const char* fmt, ...);
