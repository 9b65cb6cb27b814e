// The progress callback that the R layer registers on a mesh for one run.
#pragma once

#include "cpp11/R.hpp"        // for SEXP
#include "refine/progress.h"  // for ProgressFn

// The R function held in the handle's "vorabel_progress" attribute, as a
// callable that calls it with (done, queued) under unwind protection; empty
// when the attribute is not a function. The R layer sets the attribute for
// the length of one call and removes it afterwards, which keeps the function
// protected for as long as the run can call it.
ProgressFn progress_of(SEXP handle);
