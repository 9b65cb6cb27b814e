// The test hook that forces CGAL failures; inert unless its variable is set.
#include "mesh/fault_hook.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

long countdown = 0;  // changes left before the fault; 0 = no fault armed
bool damage = false;
bool unlinked = false;
bool long_message = false;
bool unknown = false;

}  // namespace

void arm_test_fault() {
  countdown = 0;
  if (!test_hooks_built()) return;
  const char* setting = std::getenv("VORABEL_TEST_FAULT");
  if (setting == nullptr || *setting == '\0') return;
  char* end = nullptr;
  const long n = std::strtol(setting, &end, 10);
  if (n < 1) return;
  countdown = n;
  damage = std::strcmp(end, ":break") == 0;
  unlinked = std::strcmp(end, ":unlink") == 0;
  long_message = std::strcmp(end, ":long") == 0;
  unknown = std::strcmp(end, ":unknown") == 0;
}

void test_fault_point(Mesh& mesh) {
  if (countdown == 0 || --countdown != 0) return;
  if (damage && mesh.cdt.dimension() == 2) {
    Face_handle f = mesh.cdt.finite_faces_begin();
    Vertex_handle v0 = f->vertex(0);
    f->set_vertex(0, f->vertex(1));
    f->set_vertex(1, v0);
  }
  if (unlinked && mesh.cdt.dimension() == 2) {
    Face_handle f = mesh.cdt.finite_faces_begin();
    f->neighbor(0)->set_neighbor(f->neighbor(0)->index(f), Face_handle());
  }
  // Failures whose reporting the wrappers shape: a message longer than they
  // pass on, and an exception that is no std::exception.
  if (unknown) throw 0;
  if (long_message)
    throw std::logic_error("forced failure (test hook)" + std::string(9000, '.'));
  throw std::logic_error("forced failure (test hook)");
}

bool test_full_pass() {
  if (!test_hooks_built()) return false;
  const char* setting = std::getenv("VORABEL_TEST_FULL_PASS");
  return setting != nullptr && *setting != '\0';
}
