// The threads of the readers' passes, and their test hook.
#include "mesh/read_pace.h"

#include <cstdlib>

namespace {

constexpr std::size_t PARALLEL_FACES = 200000;
constexpr std::size_t READ_THREADS = 4;

}  // namespace

std::size_t read_threads(std::size_t n) {
#ifdef VORABEL_TEST_HOOKS
  const char* setting = std::getenv("VORABEL_TEST_READ_THREADS");
  if (setting != nullptr && *setting != '\0') {
    const long k = std::strtol(setting, nullptr, 10);
    if (k >= 1 && k <= 64) return static_cast<std::size_t>(k);
  }
#endif
  return n < PARALLEL_FACES ? 1 : READ_THREADS;
}
