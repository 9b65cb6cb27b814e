// Library initialisation: the routine table and quiet CGAL failure handlers.
#include "bindings/model_wrappers.h"
#include "bindings/persist.h"
#include "bindings/text_routines.h"
#include "bindings/wrappers.h"

#include <R_ext/Rdynload.h>

#include <CGAL/assertions.h>  // for the failure handlers and behaviours

namespace {

// Function pointers of every signature pass through void (*)(), which the
// routine table's type stands for.
template <typename F>
DL_FUNC routine(F* f) {
  return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(f));
}

// CGAL's failures reach R only as exceptions carrying CGAL's message.
void quiet_failure(const char*, const char*, const char*, int, const char*) {}

// Each row gives the name R looks up, the entry point and its number of arguments. R checks the
// argument count of a .Call against that number, so a changed signature needs its row changed too:
// merge_points takes x, y and cutoff, hence 3, and refine_sized takes 19. R finds the end of the
// table by the row with a null name, which must stay last.
const R_CallMethodDef call_methods[] = {
    {"_vorabel_vora_add_points_cpp", routine(&_vorabel_vora_add_points_cpp), 4},
    {"_vorabel_vora_add_segments_cpp", routine(&_vorabel_vora_add_segments_cpp), 3},
    {"_vorabel_vora_attr_names_cpp", routine(&_vorabel_vora_attr_names_cpp), 1},
    {"_vorabel_vora_cgal_version_cpp", routine(&_vorabel_vora_cgal_version_cpp), 0},
    {"_vorabel_vora_counts_cpp", routine(&_vorabel_vora_counts_cpp), 1},
    {"_vorabel_vora_input_segments_cpp", routine(&_vorabel_vora_input_segments_cpp), 1},
    {"_vorabel_vora_new_cpp", routine(&_vorabel_vora_new_cpp), 1},
    {"_vorabel_vora_refine_cpp", routine(&_vorabel_vora_refine_cpp), 12},
    {"_vorabel_vora_remove_points_cpp", routine(&_vorabel_vora_remove_points_cpp), 2},
    {"_vorabel_vora_remove_segments_cpp", routine(&_vorabel_vora_remove_segments_cpp), 4},
    {"_vorabel_vora_step_cpp", routine(&_vorabel_vora_step_cpp), 2},
    {"_vorabel_vora_tables_cpp", routine(&_vorabel_vora_tables_cpp), 2},
    // The package's own routines, after the twelve of the mesh library.
    {"_vorabel_vora_merge_points_cpp", routine(&_vorabel_vora_merge_points_cpp), 3},
    {"_vorabel_vora_face_regions_cpp", routine(&_vorabel_vora_face_regions_cpp), 4},
    {"_vorabel_vora_engine_state_cpp", routine(&_vorabel_vora_engine_state_cpp), 2},
    {"_vorabel_vora_fem_cpp", routine(&_vorabel_vora_fem_cpp), 6},
    {"_vorabel_vora_refine_sized_cpp", routine(&_vorabel_vora_refine_sized_cpp), 19},
    {"_vorabel_vora_conform_cpp", routine(&_vorabel_vora_conform_cpp), 2},
    {"_vorabel_vora_small_feature_cpp", routine(&_vorabel_vora_small_feature_cpp), 4},
    {"_vorabel_vora_smooth_cpp", routine(&_vorabel_vora_smooth_cpp), 4},
    // The package's own readers, after the twelve.
    {"_vorabel_vora_edits_cpp", routine(&_vorabel_vora_edits_cpp), 1},
    {"_vorabel_vora_locate_cpp", routine(&_vorabel_vora_locate_cpp), 5},
    {"_vorabel_vora_basis_cpp", routine(&_vorabel_vora_basis_cpp), 5},
    {"_vorabel_vora_neighbours_cpp", routine(&_vorabel_vora_neighbours_cpp), 4},
    {"_vorabel_vora_region_rows_cpp", routine(&_vorabel_vora_region_rows_cpp), 2},
    // Saving and copying meshes.
    {"_vorabel_vora_save_cpp", routine(&_vorabel_vora_save_cpp), 2},
    {"_vorabel_vora_load_cpp", routine(&_vorabel_vora_load_cpp), 2},
    {"_vorabel_vora_keeper_cpp", routine(&_vorabel_vora_keeper_cpp), 1},
    {"_vorabel_vora_interpolate_cpp", routine(&_vorabel_vora_interpolate_cpp), 6},
    {"_vorabel_vora_sf_features_cpp", routine(&_vorabel_vora_sf_features_cpp), 4},
    {"_vorabel_vora_quality_cpp", routine(&_vorabel_vora_quality_cpp), 3},
    {"_vorabel_vora_reader_cache_cpp", routine(&_vorabel_vora_reader_cache_cpp), 1},
    {"_vorabel_vora_quality_summary_cpp", routine(&_vorabel_vora_quality_summary_cpp), 4},
    {"_vorabel_vora_lacking_cpp", routine(&_vorabel_vora_lacking_cpp), 1},
    {"_vorabel_vora_dual_cpp", routine(&_vorabel_vora_dual_cpp), 4},
    // Tables of numbers as text, for the file writers and readers.
    {"_vorabel_vora_text_rows_cpp", routine(&_vorabel_vora_text_rows_cpp), 2},
    {"_vorabel_vora_text_fields_cpp", routine(&_vorabel_vora_text_fields_cpp), 1},
    {nullptr, nullptr, 0}};

}  // namespace

// R calls this by its name, R_init_ followed by the library's name, when it loads the library, so
// CGAL's failure behaviour and the keeper class are set before a routine of the table can run.
extern "C" void R_init_vorabel(DllInfo* dll) {
  // CGAL calls the handler first and then acts on the behaviour set below, so an empty handler
  // silences a failure without swallowing it.
  CGAL::set_error_handler(quiet_failure);
  CGAL::set_warning_handler(quiet_failure);
  CGAL::set_error_behaviour(CGAL::THROW_EXCEPTION);
  // A failed warning check is therefore dropped: nothing is printed or thrown and the computation
  // goes on.
  CGAL::set_warning_behaviour(CGAL::CONTINUE);
  // The null arguments stand for the .C, .Fortran and .External tables; this library registers
  // only .Call routines.
  R_registerRoutines(dll, nullptr, call_methods, nullptr, nullptr);
  // Lookups by a character string no longer search the library's other exported symbols.
  R_useDynamicSymbols(dll, FALSE);
  // R code must name a routine by its symbol object; a .Call with the name as a string fails.
  R_forceSymbols(dll, TRUE);
  // The class is tied to dll, and R needs it registered before it can rebuild a serialized keeper.
  register_keeper_class(dll);
}
