// The editing guard: what every change of a mesh's input does first.
#pragma once

struct Mesh;

// Refuses to change a mesh whose refinement run is under way.
void ensure_editable(const Mesh& mesh);
// Destroys the refinement engine, if any.
void drop_mesher(Mesh& mesh);
