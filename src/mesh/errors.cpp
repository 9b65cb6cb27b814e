// Formatting the user's messages.
#include "mesh/errors.h"

#include <cstdarg>
#include <cstdio>

// Text past 1023 characters is cut off, since the buffer has a fixed size.
void fail(const char* fmt, ...) {
  char buf[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof(buf), fmt, args);
  va_end(args);
  throw MeshError(buf);
}
