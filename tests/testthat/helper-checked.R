# Every edit and refinement made by the tests is followed by the whole-mesh
# checker, also when the call fails: a call that stops part-way must leave a
# sound mesh too. The test files call these in place of the package's own.
checked <- function(name) {
  f <- getExportedValue("vorabel", name)
  function(mesh, ...) {
    on.exit(if (mesh_is_live(mesh)) expect_valid_mesh(mesh))
    f(mesh, ...)
  }
}

# A mesh whose handle still reaches its native mesh (not one restored from a
# saved session, not something else passed on purpose).
mesh_is_live <- function(mesh) {
  inherits(mesh, "vora_mesh") && !inherits(try(vorabel::vora_counts(mesh), silent = TRUE),
                                           "try-error")
}

for (name in c("vora_add_points", "vora_add_segments", "vora_add_polygon", "vora_add_sf",
               "vora_remove_segments", "vora_remove_points", "vora_refine", "vora_step")) {
  assign(name, checked(name))
}
rm(name)
