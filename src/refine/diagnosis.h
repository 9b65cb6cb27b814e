// Counting the domain faces that refinement left failing the criteria, by cause.
#pragma once

#include "mesh/mesh.h"             // for Mesh
#include "mesh/snapshot_update.h"  // for RunChanges

// Sets the reason counters to the number of in-domain faces that fail the
// size or angle test, and of each cause that applies to them. Needs dimension
// 2 and the mesh's refinement engine: the first diagnosis of an engine
// examines every domain face, later ones only the faces its runs changed:
// `changes`, the changes of the run that ends (empty for the first).
void diagnose_unrefined(Mesh& mesh, const RunChanges& changes);
