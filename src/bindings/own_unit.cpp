// The package's own routines (models, saved states, text tables) compiled as
// one unit, for the reason given in bindings/unit.cpp; apart from that unit
// so that a change to either half recompiles only its half.
// Names in anonymous namespaces must differ between the files of one unit.

#include "bindings/model_wrappers.cpp"
#include "bindings/model_routines.cpp"
#include "bindings/persist.cpp"
#include "bindings/text_routines.cpp"
