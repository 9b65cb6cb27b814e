# What readers derive from a mesh (tables per domain, location and adjacency
# indexes, quality), kept for the mesh's current state and dropped when it
# changes.

# The environment of what is kept for the mesh as it is now. It is emptied
# when the mesh's edit stamp (renewed natively by every call that may change
# the mesh, failed ones included, and unique to each mesh state of the
# process) or an attribute of the handle (the domain,
# the hole seeds, the regions, the CRS, ...) differs from when it was filled.
# The environment is held by the mesh's keeper, which R's serialization does
# not write, so that what readers keep never travels with a saved mesh; a bare
# handle without a keeper keeps it in an attribute.
reader_cache <- function(mesh) {
  env <- .Call(`_vorabel_vora_reader_cache_cpp`, mesh)
  if (is.null(env)) env <- attr(mesh, "vora_cache", exact = TRUE)
  if (!is.environment(env)) {
    env <- new.env(parent = emptyenv())
    # A handle is never copied, so the attribute is set on the one mesh.
    attr(mesh, "vora_cache") <- env
  }
  # The edit stamp is unique among the meshes of this R process only: a cache
  # that came with a mesh from another process (saveRDS(), a worker) is the
  # other process's, told apart by the session's own temporary directory.
  state <- list(edits = .Call(`_vorabel_vora_edits_cpp`, mesh), session = tempdir(),
                attributes = reader_state(mesh))
  if (!identical(env$.state, state)) {
    rm(list = ls(env, all.names = TRUE), envir = env)
    env$.state <- state
  }
  env
}

# Forgets what readers keep for the mesh.
forget_readers <- function(mesh) {
  env <- reader_cache(mesh)
  rm(list = ls(env, all.names = TRUE), envir = env)
  invisible(mesh)
}

# The attributes of the handle that readers may depend on.
reader_state <- function(mesh) {
  a <- attributes(mesh)
  a[c("vora_cache", "vorabel_progress")] <- NULL
  a
}

# The value kept under `key` for the mesh's current state; `make` is
# evaluated only when none is kept.
cached <- function(mesh, key, make) {
  env <- reader_cache(mesh)
  if (exists(key, envir = env, inherits = FALSE)) return(get(key, envir = env))
  assign(key, make, envir = env)
  get(key, envir = env)
}
