// The refinement engine and its set-up over the mesh's domain.
#include "refine/mesher.h"

#include "output/depths.h"

#include <algorithm>
#include <queue>

void MesherDeleter::operator()(Mesher* m) const { delete m; }

Mesher::Mesher(CDT& tr, const Criteria& criteria)
    : tr_(tr),
      criteria_(criteria),
      clusters_(tr),
      edges_level_(tr, clusters_, null_level_),
      faces_level_(tr, criteria_, edges_level_),
      visitor_(faces_level_, edges_level_, null_visitor_) {}

namespace {

// Sets the in-domain mark of the region reachable from f without crossing a
// constrained edge.
void propagate_mark(Face_handle f, bool mark) {
  std::queue<Face_handle> queue;
  f->set_in_domain(mark);
  queue.push(f);
  while (!queue.empty()) {
    Face_handle g = queue.front();
    queue.pop();
    for (int i = 0; i < 3; ++i) {
      Face_handle n = g->neighbor(i);
      if (!g->is_constrained(i) && n->is_in_domain() != mark) {
        n->set_in_domain(mark);
        queue.push(n);
      }
    }
  }
}

}  // namespace

void Mesher::mark_from_seeds(const std::vector<Point>& seeds) {
  for (auto f = tr_.all_faces_begin(); f != tr_.all_faces_end(); ++f)
    f->set_in_domain(true);
  for (const Point& s : seeds) {
    Face_handle f = tr_.locate(s);
    if (f != Face_handle()) propagate_mark(f, false);
  }
  unmark_outside();
}

void Mesher::unmark_outside() { propagate_mark(tr_.infinite_face(), false); }

void Mesher::init() {
  clusters_.create_clusters();
  edges_level_.scan_triangulation();
  faces_level_.scan_triangulation();
  initialized_ = true;
}

bool Mesher::step() {
  while (!faces_level_.is_algorithm_done()) {
    if (edges_level_.try_to_insert_one_point(visitor_.previous_level())) return true;
    if (faces_level_.no_longer_element_to_refine()) continue;
    Face_handle f = faces_level_.get_next_element();
    // One try at the face, as the face level makes it, keeping sight of
    // whether the face was in conflict with its own refinement point.
    const Point p = faces_level_.refinement_point(f);
    faces_level_.before_conflicts(f, p, visitor_);
    auto zone = faces_level_.conflicts_zone(p, f);
    const auto result = faces_level_.test_point_conflict(p, zone);
    if (result != CGAL::NO_CONFLICT) {
      faces_level_.after_no_insertion(f, p, zone, visitor_);
      if (result == CGAL::CONFLICT_AND_ELEMENT_SHOULD_BE_DROPPED) {
        faces_level_.pop_next_element();
      }
      continue;
    }
    const bool in_conflict =
        std::find(zone.faces.begin(), zone.faces.end(), f) != zone.faces.end();
    faces_level_.before_insertion(f, p, zone, visitor_);
    Vertex_handle v = faces_level_.insert(p, zone);
    faces_level_.after_insertion(v, visitor_);
    // A face out of conflict with its circumcenter survives the insertion and
    // would be refined again forever.
    if (!in_conflict && !faces_level_.no_longer_element_to_refine() &&
        faces_level_.get_next_element() == f) {
      CGAL_error_msg(
          "Mesher_level::process_one_element(): the element was not in conflict with its "
          "refinement point. Stopping the meshing algorithm to avoid an infinite loop.");
    }
    return true;
  }
  return false;
}

void make_mesher(Mesh& mesh) {
  mesh.criteria.owner = &mesh;
  mesh.mesher.reset(new Mesher(mesh.cdt, mesh.criteria));
  Mesher& m = *mesh.mesher;
  if (!mesh.seeds.empty()) {
    m.mark_from_seeds(mesh.seeds);
  } else {
    label_face_depths(mesh);
    if (mesh.cdt.dimension() == 2) {
      const bool any = has_live_segment(mesh);
      for (auto f = mesh.cdt.all_faces_begin(); f != mesh.cdt.all_faces_end(); ++f) {
        f->set_in_domain(face_selected(mesh.cdt, f, mesh.domain_mode, any));
      }
    }
    m.unmark_outside();
  }
  struct ScanFlag {
    bool& flag;
    explicit ScanFlag(bool& f) : flag(f) { flag = true; }
    ~ScanFlag() { flag = false; }
  } scanning(mesh.initial_scan);
  m.init();
}
