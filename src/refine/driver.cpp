// The step-wise refinement driver: domain, budget, stall guard and bookkeeping.
#include "refine/driver.h"

#include "mesh/fault_hook.h"
#include "mesh/guard.h"
#include "mesh/ids.h"
#include "mesh/mesh.h"
#include "mesh/snapshot_update.h"
#include "refine/criteria.h"
#include "refine/diagnosis.h"
#include "refine/domain_setup.h"
#include "refine/mesher.h"
#include "refine/interrupt.h"
#include "refine/kept_edges.h"
#include "refine/sizing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

void require_two_dimensions(const Mesh& mesh) {
  if (mesh.cdt.dimension() < 2)
    fail("need at least three non-collinear vertices to refine");
}

// Holds the mesh's refinement flag and its published minimum edge for the
// length of a run, however it ends; a sizing function that refines another
// mesh gets the outer run's minimum edge back when it returns.
struct RunGuard {
  Mesh& mesh;
  double outer_min_edge_sq;
  explicit RunGuard(Mesh& m) : mesh(m), outer_min_edge_sq(published_min_edge_sq) {
    mesh.locked = true;
    published_min_edge_sq = mesh.criteria.min_edge_sq;
  }
  ~RunGuard() {
    mesh.locked = false;
    published_min_edge_sq = outer_min_edge_sq;
  }
};

// The status of the last completed run, as the counts report it.
struct RunStatus {
  std::int32_t n_bad, n_short_edges, n_sharp_corner, n_circumcenter_outside, n_inserted;
  bool budget_hit, stalled, refined;
};

RunStatus status_of(const Mesh& m) {
  return RunStatus{
      m.n_bad,      m.n_short_edges, m.n_sharp_corner, m.n_circumcenter_outside,
      m.n_inserted, m.budget_hit,    m.stalled,        m.refined};
}

void restore_status(Mesh& m, const RunStatus& s) {
  m.n_bad = s.n_bad;
  m.n_short_edges = s.n_short_edges;
  m.n_sharp_corner = s.n_sharp_corner;
  m.n_circumcenter_outside = s.n_circumcenter_outside;
  m.n_inserted = s.n_inserted;
  m.budget_hit = s.budget_hit;
  m.stalled = s.stalled;
  m.refined = s.refined;
}

// The next run's snapshot is this mesh as the run leaves it: the run's own
// snapshot brought up to date with the faces the run changed, kept by the
// engine, which only that run can change before the next one starts.
void carry_snapshot(Mesh& mesh, Snapshot& snapshot, const RunChanges& changes) {
  Mesher& engine = engine_of(mesh);
  if (!snapshot.valid || test_full_pass()) return;
  if (!engine.carried_snapshot) {
    auto carried = std::make_shared<CarriedSnapshot>();
    if (!start_carrying(*carried, snapshot, changes.first_new)) return;
    engine.carried_snapshot = carried;
  } else {
    engine.carried_snapshot->snapshot.copy.swap(snapshot.copy);
    engine.carried_snapshot->snapshot.by_id.swap(snapshot.by_id);
    engine.carried_snapshot->snapshot.twin.swap(snapshot.twin);
    engine.carried_snapshot->snapshot.valid = true;
  }
  if (!update_carried(*engine.carried_snapshot, mesh, changes))
    engine.carried_snapshot.reset();
}

// Takes the snapshot that the engine carried over from the last run; false
// when there is none.
bool resume_snapshot(Mesh& mesh, Snapshot& snapshot) {
  if (!mesh.mesher || !engine_of(mesh).carried_snapshot) return false;
  CarriedSnapshot& carried = *engine_of(mesh).carried_snapshot;
  if (!carried.snapshot.valid) return false;
  snapshot.copy.swap(carried.snapshot.copy);
  snapshot.by_id.swap(carried.snapshot.by_id);
  snapshot.twin.swap(carried.snapshot.twin);
  snapshot.valid = true;
  carried.snapshot.valid = false;
  return true;
}

// Sets up the engine, inserts up to `budget` points and does the bookkeeping
// of a completed run; the status fields are written only at its end.
std::int32_t run_engine(Mesh& mesh, std::int32_t budget, Snapshot& snapshot,
                        const ProgressFn& progress) {
  set_up_domain(mesh);

  const auto start = static_cast<std::int64_t>(mesh.cdt.number_of_vertices());
  std::int64_t last = start;
  int stalls = 0;
  bool budget_hit = false, stalled = false;
  // Whether the engine was built afresh during the run.
  bool renewed = false;
  ProgressClock clock(progress);
  for (;;) {
    if (budget >= 0 && last - start >= budget) {
      budget_hit = engine_of(mesh).work_remains() || engine_outdated(mesh);
      break;
    }
    poll_interrupt();
    clock.tick(last - start, static_cast<std::int64_t>(engine_of(mesh).queued_faces()));
    test_fault_point(mesh);
    const Mesher::Outcome outcome = engine_of(mesh).step();
    if (outcome == Mesher::Outcome::NO_WORK) {
      // Done with the domain it was built for, and with what it gave up
      // before the mesh changed around it: a new engine refines the domain
      // as the run has left it and tries all that again.
      if (renew_engine(mesh)) {
        renewed = true;
        continue;
      }
      break;
    }
    // The domain a new engine would take changes only where a reroute
    // changed the regions or an insertion opened the hull; the engine is
    // renewed at once, so that its marks are the domain's after every run
    // and continued runs renew where one long run does.
    const bool changes_domain = outcome == Mesher::Outcome::SPLIT_AT_VERTEX ||
                                (outcome == Mesher::Outcome::INSERTED &&
                                 may_outdate(mesh, engine_of(mesh).last_inserted()));
    if (changes_domain && renew_engine(mesh)) renewed = true;
    // A refusal changes nothing; every other outcome changes the mesh or
    // shortens the queue.
    if (outcome == Mesher::Outcome::REFUSED) {
      if (++stalls >= STALL_LIMIT) {
        stalled = true;
        break;
      }
    } else if (outcome != Mesher::Outcome::DROPPED) {
      stalls = 0;
    }
    last = static_cast<std::int64_t>(mesh.cdt.number_of_vertices());
  }
  Mesher& engine = engine_of(mesh);
  engine.release_empty_queues();
  const std::size_t first_new = mesh.vertex_by_id.size();
  const std::int32_t inserted = assign_missing_ids(mesh, snapshot, ORIGIN_STEINER);
  // The diagnosis and the carried snapshot both go by what the run changed.
  RunChanges changes;
  // A renewed engine knows nothing of the changes before it was built.
  const bool carry = budget_hit && snapshot.valid && !renewed && !test_full_pass() &&
                     mesh.cdt.dimension() == 2;
  if (mesh.cdt.dimension() == 2 && (carry || engine.diagnosis))
    changes = run_changes(mesh, first_new, engine.split_vertices());
  mesh.n_bad = mesh.n_short_edges = mesh.n_sharp_corner = mesh.n_circumcenter_outside = 0;
  if (mesh.cdt.dimension() == 2) diagnose_unrefined(mesh, changes);
  if (carry) {
    carry_snapshot(mesh, snapshot, changes);
  } else {
    engine.carried_snapshot.reset();  // no run is expected to continue
  }
  engine.forget_split_vertices();
  mesh.n_inserted = inserted;
  mesh.budget_hit = budget_hit;
  mesh.stalled = stalled;
  mesh.refined = true;
  return inserted;
}

std::int32_t budget_of(double steps) {
  if (!std::isfinite(steps)) return -1;
  const double t = std::trunc(steps);
  if (t < static_cast<double>(INT_MIN) || t > static_cast<double>(INT_MAX))
    return INT_MIN;
  return static_cast<std::int32_t>(t);
}

}  // namespace

std::int32_t refine(Mesh& mesh, RefineRequest request) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  require_two_dimensions(mesh);
  store_criteria(mesh, request.min_angle, request.max_area, request.min_edge,
                 std::move(request.size_fn), std::move(request.grid_x),
                 std::move(request.grid_y), std::move(request.grid_z),
                 request.domain_mode, request.seed_x, request.seed_y, request.n_seeds);
  Sizing& sizing = *mesh.criteria.sizing;
  sizing.max_edge_sq = request.max_edge > 0 ? request.max_edge * request.max_edge : -1;
  sizing.region_bounds = std::move(request.regions);
  sizing.keep_segments = request.keep_segments;
  sizing.kept_segments = std::move(request.kept_segments);
  return run_refinement(mesh, budget_of(request.steps), request.progress);
}

std::int32_t step(Mesh& mesh, std::int32_t budget, const ProgressFn& progress) {
  ensure_editable(mesh);
  if (!mesh.criteria_set) fail("call vora_refine() first to set the criteria");
  require_two_dimensions(mesh);
  return run_refinement(mesh, budget, progress);
}

std::int32_t run_refinement(Mesh& mesh, std::int32_t budget, const ProgressFn& progress) {
  RunGuard guard(mesh);
  const KeptEdgesScope kept(mesh);
  arm_test_fault();
  SizingCallScope sizing_call(*mesh.criteria.sizing);
  const RunStatus previous = status_of(mesh);
  Snapshot snapshot;
  if (!resume_snapshot(mesh, snapshot)) take_snapshot(mesh, snapshot);
  try {
    return run_engine(mesh, budget, snapshot, progress);
  } catch (...) {
    // Ended by an R error, an interrupt or a CGAL failure: the vertices the
    // run inserted are numbered as a completed run would number them, the
    // engine with its unfinished queues goes (the next run scans afresh), and
    // the status stays that of the previous completed run, also when only
    // the diagnosis failed.
    restore_status(mesh, previous);
    drop_mesher(mesh);
    // The failure may have left the triangulation unsound: the snapshot's
    // vertices are not looked up from its neighbourhoods.
    snapshot.by_id.clear();
    snapshot.twin.clear();
    settle_failure(mesh, snapshot, ORIGIN_STEINER);
  }
}
