// The engine's queue of bad faces and the face level that refines from it.
#pragma once

#include "refine/criteria.h"       // for MeshCriteria, Quality, Badness
#include "refine/quality_index.h"  // for QualityIndex

#include <CGAL/Mesh_2/Refine_faces.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Bad faces in the order in which CGAL's face level takes them. CGAL keeps them
// in a Boost bimap: faces ordered by the points of their vertices 0, 1, 2
// (the face order), and qualities in a multiset. The first face is one of
// best quality; among faces of equal quality the order is that of their
// insertion into the multiset, which takes as its hint the queued face P that
// follows the new face in the face order. Worked out from Boost's hinted
// insertion, a new face goes
//   - right before P when P has the same quality,
//   - first of its quality when P's quality comes before its own,
//   - last of its quality when P's comes after, or when no face follows.
// Faces of equal quality are rare (a few in a hundred), so this queue keeps
// the qualities in key order (QualityIndex), the faces of each quality in a
// list in CGAL's order (its cell names the first and last), and answers "which face
// follows" from an index of the face order that is cheap to keep: blocks of
// up to a few hundred faces between fixed bounds, searched only when the new
// face's quality already has faces. A quality is its place in the order, one double
// (Quality's order is that of the key below); qualities are never NaN for finite
// coordinates below about 1e75.
//
// Faces are known by their slot's time stamp, which stays with the slot
// while the face lives. Faces are never freed while an engine lives
// (refinement only inserts, and every edit drops the engine), and a face
// leaves the queue before the insertion that changes its vertices.
class FaceQueue {
 public:
  FaceQueue() { clear(); }
  // Queues f with quality q unless f is queued already (the queue then keeps
  // the face where it is, with its old quality).
  void push(Face_handle f, const Quality& q);
  // Takes f out of the queue if it is there.
  void erase(Face_handle f);
  // The first face and its quality's key; the queue is not empty.
  Face_handle front(double& key);
  // Takes the first face out; the queue is not empty.
  void pop();
  void clear();
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  // The key of a quality: smaller keys come first.
  static double key_of(const Quality& q) {
    return (q.size() > 1 ? -q.size() : q.sine()) + 0.0;
  }
  // A quality with the key's place in the order and the same badness.
  static Quality quality_of(double key) {
    return key < -1 ? Quality(0, -key) : Quality(key, 0);
  }

 private:
  static constexpr std::uint32_t NONE = 0xffffffffu;
  struct Item {  // a queued face
    Face_handle face;
    double key;                // its quality's key
    std::uint32_t prev, next;  // among the faces of its quality, first to last
    std::uint32_t block, pos;  // where the face order's index holds it
  };
  struct Slot {  // entry of a block of the face order
    Point p0;
    std::uint32_t item;
  };
  struct Block {            // queued faces of a range of the face order, in no order
    std::vector<double> x;  // the abscissae of their slots' points, scanned first
    std::vector<Slot> slots;
  };
  struct Bound {  // the first key of a block
    Point p0, p1, p2;
  };
  std::uint32_t& item_of(Face_handle f);
  // An item for a new face: the last freed one if any, else a new one.
  std::uint32_t take_item();
  void remove(std::uint32_t it);
  // Gives back the storage that a queue shrunk to two thirds of its longest
  // no longer needs: the items are numbered anew without the freed ones, and
  // blocks keep no more than twice what they hold. The order of the faces
  // stays as it is.
  void shrink();
  // The queued face that follows f in the face order, NONE if none.
  std::uint32_t follower(Face_handle f) const;
  std::size_t block_at(Face_handle f) const;
  void index(std::uint32_t it);
  void split(std::size_t at);
  bool slot_before(const Slot& a, const Slot& b) const;

  std::vector<std::uint32_t> item_by_stamp_;  // by face time stamp
  std::vector<Item> items_;
  // The last freed item; each freed item names the one freed before it by `next`.
  std::uint32_t free_item_ = NONE;
  // The qualities that have faces, each with its first and last face.
  QualityIndex qualities_;
  std::vector<Block> blocks_;
  std::vector<std::uint32_t> free_blocks_;
  std::vector<std::uint32_t> order_;  // block ids in the face order
  std::vector<Bound> bounds_;         // bounds_[j]: first key of block order_[j], j > 0
  std::size_t size_ = 0;
};

// Whether engines built from now on keep their bad faces in CGAL's own queue
// instead of FaceQueue: in a build for tests (test_hooks_built()), the
// environment variable VORABEL_CGAL_FACE_QUEUE set to "1"; never in a release
// build. A switch for tests and benchmarks, which compare the two in one
// process; the meshes are the same either way.
bool use_cgal_face_queue();

// CGAL's face level (Refine_faces_base) with its queue of bad faces in a
// FaceQueue, or, when built under use_cgal_face_queue(), exactly CGAL's.
// Every function here does what CGAL's namesake does, in the same order.
template <typename Previous>
class QueuedFacesBase
    : public CGAL::Mesh_2::Refine_faces_base<Triangulation, MeshCriteria, Previous> {
  using Base = CGAL::Mesh_2::Refine_faces_base<Triangulation, MeshCriteria, Previous>;
  using Zone = typename CGAL::Triangulation_mesher_level_traits_2<Triangulation>::Zone;

 public:
  QueuedFacesBase(Triangulation& tr, MeshCriteria& criteria, Previous& previous)
      : Base(tr, criteria, previous), cgal_(use_cgal_face_queue()) {}

  void scan_triangulation_impl() {
    if (cgal_) return Base::scan_triangulation_impl();
    queue_.clear();
    Triangulation& tr = this->triangulation_ref_impl();
    for (auto f = tr.finite_faces_begin(); f != tr.finite_faces_end(); ++f)
      if (f->is_in_domain()) examine(f);
  }
  bool no_longer_element_to_refine_impl() const {
    return cgal_ ? Base::no_longer_element_to_refine_impl() : queue_.empty();
  }
  Face_handle get_next_element_impl() {
    if (cgal_) return Base::get_next_element_impl();
    double key;
    Face_handle f = queue_.front(key);
    this->current_badness = this->is_bad(FaceQueue::quality_of(key));
    return f;
  }
  void pop_next_element_impl() {
    if (cgal_) return Base::pop_next_element_impl();
    queue_.pop();
  }
  void before_insertion_impl(const Face_handle&, const Point&, Zone& zone) {
    leave_zone(zone.faces);
  }
  // What before_insertion_impl does with the faces of a zone.
  template <typename Faces>
  void leave_zone(const Faces& faces) {
    for (Face_handle f : faces) {
      if (f->is_in_domain()) remove_bad_face(f);
      f->set_in_domain(false);
    }
  }
  void after_insertion_impl(const Vertex_handle& v) {
    auto fc = this->triangulation_ref_impl().incident_faces(v), done = fc;
    do {
      fc->set_in_domain(true);
    } while (++fc != done);
    compute_new_bad_faces(v);
  }
  // Examines the faces around v and queues the bad ones.
  void compute_new_bad_faces(Vertex_handle v) {
    if (cgal_) return Base::compute_new_bad_faces(v);
    Triangulation& tr = this->triangulation_ref_impl();
    auto fc = tr.incident_faces(v), done = fc;
    do {
      if (!tr.is_infinite(fc) && fc->is_in_domain()) examine(fc);
    } while (++fc != done);
  }
  void remove_bad_face(Face_handle f) {
    if (cgal_) return Base::remove_bad_face(f);
    queue_.erase(f);
  }
  // Bad faces waiting to be refined.
  std::size_t queued() const { return cgal_ ? this->bad_faces.size() : queue_.size(); }
  // Gives back the storage of a queue that has emptied: it is as large as
  // the longest queue of the run, and a finished run keeps its engine.
  void release_if_empty() {
    if (!cgal_ && queue_.empty()) queue_ = FaceQueue();
  }

 private:
  // Measures f once and queues it if it is bad.
  void examine(Face_handle f) {
    Quality q;
    if (this->is_bad(f, q) != CGAL::Mesh_2::NOT_BAD) queue_.push(f, q);
  }

  const bool cgal_;
  FaceQueue queue_;
};

// Triangulation::propagating_flip(f, i) as CGAL 5.5.1 makes it, flip for flip, except
// that the face each flip changes leaves the face level's queue first: a
// queued face must not change its vertices, on which both queues order it.
// The face f, at the vertex the flips turn towards, is out of the queue.
template <typename Level>
void flip_out_of_queue(Triangulation& tr, Level& faces, Face_handle f, int i,
                       int depth = 0) {
  if (!tr.is_flipable(f, i)) return;
  if (depth == 100) {
    // CGAL's non_recursive_propagating_flip.
    std::vector<Edge> edges{Edge(f, i)};
    const Vertex_handle vp = f->vertex(i);
    while (!edges.empty()) {
      f = edges.back().first;
      i = edges.back().second;
      const Face_handle ni = f->neighbor(i);
      faces.remove_bad_face(ni);
      tr.flip(f, i);
      if (!tr.is_flipable(f, i)) edges.pop_back();
      i = ni->index(vp);
      if (tr.is_flipable(ni, i)) edges.push_back(Edge(ni, i));
    }
    return;
  }
  const Face_handle ni = f->neighbor(i);
  faces.remove_bad_face(ni);
  tr.flip(f, i);
  flip_out_of_queue(tr, faces, f, i, depth + 1);
  i = ni->index(f->vertex(i));
  flip_out_of_queue(tr, faces, ni, i, depth + 1);
}
