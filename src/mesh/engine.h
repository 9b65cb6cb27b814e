// The refinement engine as the mesh owns it.
#pragma once

// Made by refinement over the mesh's triangulation and dropped by every change
// of the mesh's input; the mesh only owns it and never looks inside.
class Engine {
 public:
  virtual ~Engine() = default;
};
