// The routine table with the twelve routines' entry points and the code they
// share (handles, R calls, progress, the sizing function), compiled as one
// unit: each of these sources spends most of its compile time parsing cpp11's
// headers and instantiating the same cpp11 templates, so one unit builds them
// in a third of the time that separate objects take. None includes the
// triangulation (they see the mesh through mesh/mesh_ref.h). A new binding
// source is added here or to bindings/own_unit.cpp.
// Names in anonymous namespaces must differ between the files of one unit.

#include "bindings/init.cpp"
#include "bindings/wrappers.cpp"
#include "bindings/routines.cpp"
#include "bindings/handle.cpp"
#include "bindings/progress.cpp"
#include "bindings/r_call.cpp"
#include "bindings/size_function.cpp"
