// The domain of a refinement run: the closed hull and the engine over the marked faces.
#pragma once

#include "mesh/mesh.h"  // for Mesh

// Whether the domain is the closed convex hull: no seeds, and no live input
// segment or the rule that takes every face.
bool closes_hull(const Mesh& mesh);

// When the mesh has no engine: closes the convex hull where the domain calls
// for it, then builds the engine. An engine in place is kept as it is: only
// its own insertions changed the mesh since it was built, and what they did
// to the domain is seen to when its work is done (renew_engine).
void set_up_domain(Mesh& mesh);

// Constrains every convex-hull edge that no hull constraint covers yet, where
// the domain closes the hull.
void close_hull(Mesh& mesh);

// Whether a new engine would refine another domain than the mesh's engine:
// it rerouted a constraint through an existing vertex in a way that changes
// the regions the constraints bound, and so the depths. Costs a pass over the
// faces, made only after a reroute.
bool engine_outdated(Mesh& mesh);

// Whether the new vertex v may have opened the closed hull: a hull edge at v
// that no hull constraint covers. Constant time.
bool may_outdate(Mesh& mesh, Vertex_handle v);

// When the engine is outdated, builds it afresh (closing the hull first),
// which queues what the new domain needs; true when it did.
bool renew_engine(Mesh& mesh);

// Builds the engine for the mesh from its stored criteria and domain settings.
void make_mesher(Mesh& mesh);
