// Keeps the library from terminating R: the linker routes abort and exit here.
//
// CGAL's failure code can end the process when its failure behaviour asks for
// it; this library always sets that behaviour to throw, so these are never
// reached. Linking with --wrap=abort --wrap=exit (see Makevars) makes every
// such call land here, where it becomes an exception R reports as an error.
#include <stdexcept>

extern "C" [[noreturn]] void __wrap_abort() {
  throw std::logic_error("CGAL asked to abort the process");
}

extern "C" [[noreturn]] void __wrap_exit(int) {
  throw std::logic_error("CGAL asked to exit the process");
}
