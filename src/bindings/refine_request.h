// The refinement request of the refine routines, built from their R arguments.
#pragma once

#include "cpp11/doubles.hpp"  // for cpp11::doubles
#include "refine/driver.h"    // for RefineRequest

// The criteria, sizing, domain, seeds, budget and progress of a run; the
// seeds are read in place, so the R vectors must outlive the request.
RefineRequest refine_request(SEXP handle, double min_angle, double max_area,
                             double min_edge, SEXP size_fn, const cpp11::doubles& grid_x,
                             const cpp11::doubles& grid_y, const cpp11::doubles& grid_z,
                             int domain_mode, const cpp11::doubles& seed_x,
                             const cpp11::doubles& seed_y, double steps);
