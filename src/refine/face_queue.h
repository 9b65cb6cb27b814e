// The engine's queue of bad faces and the face level that refines from it.
#pragma once

#include "refine/criteria.h"  // for MeshCriteria, Quality, Badness

#include <CGAL/Mesh_2/Refine_faces.h>
#include <CGAL/boost/bimap.hpp>
#include <boost/bimap/multiset_of.hpp>
#include <boost/bimap/set_of.hpp>

#include <cstddef>
#include <vector>

// Bad faces in the order in which CGAL's face level takes them. That order is
// the one of CGAL's queue itself: a Boost bimap of faces, ordered by their
// vertices' points, and of qualities in a multiset, where a face's place
// among faces of equal quality depends on the face that follows it in the
// point order (the bimap inserts with that face as its hint). So this is the
// same bimap, with two savings: a face's first point is kept in its key, so
// that the point order reads no face while it walks the tree, and each queued
// face's entry is found from the face's slot (its time stamp, which stays with
// the slot while the face lives) instead of by a search.
//
// Faces are never freed while an engine lives (refinement only inserts, and
// every edit drops the engine), and a face leaves the queue before the
// insertion that changes its vertices, so a slot holds one face for as long
// as its entry waits.
class FaceQueue {
 public:
  FaceQueue();
  // Queues f with quality q unless f is queued already (the queue then keeps
  // the face where it is, with its old quality).
  void push(Face_handle f, const Quality& q);
  // Takes f out of the queue if it is there.
  void erase(Face_handle f);
  // The first face and its stored quality; the queue is not empty.
  Face_handle front(Quality& q) const;
  // Takes the first face out; the queue is not empty.
  void pop();
  void clear();
  bool empty() const { return bimap_.empty(); }
  std::size_t size() const { return bimap_.size(); }

 private:
  struct Key {
    Point p0;  // the point of the face's vertex 0
    Face_handle face;
  };
  // CGAL's order of faces in its queue: by the points of vertices 0, 1, 2.
  struct Key_order {
    bool operator()(const Key& a, const Key& b) const;
  };
  using Bimap = boost::bimap<boost::bimaps::set_of<Key, Key_order>,
                             boost::bimaps::multiset_of<Quality>>;
  using Entry = Bimap::left_iterator;

  Bimap bimap_;
  std::vector<Entry> entries_;  // by face time stamp; end() when not queued
};

// Whether engines built from now on keep their bad faces in CGAL's own queue
// instead of FaceQueue: the environment variable VORABEL_CGAL_FACE_QUEUE set
// to "1". A switch for tests and benchmarks, which compare the two in one
// process; the meshes are the same either way.
bool use_cgal_face_queue();

// CGAL's face level (Refine_faces_base) with its queue of bad faces in a
// FaceQueue, or, when built under use_cgal_face_queue(), exactly CGAL's.
// Every function here does what CGAL's namesake does, in the same order.
template <typename Previous>
class QueuedFacesBase
    : public CGAL::Mesh_2::Refine_faces_base<CDT, MeshCriteria, Previous> {
  using Base = CGAL::Mesh_2::Refine_faces_base<CDT, MeshCriteria, Previous>;
  using Zone = typename CGAL::Triangulation_mesher_level_traits_2<CDT>::Zone;

 public:
  QueuedFacesBase(CDT& tr, MeshCriteria& criteria, Previous& previous)
      : Base(tr, criteria, previous), cgal_(use_cgal_face_queue()) {}

  void scan_triangulation_impl() {
    if (cgal_) return Base::scan_triangulation_impl();
    queue_.clear();
    CDT& tr = this->triangulation_ref_impl();
    for (auto f = tr.finite_faces_begin(); f != tr.finite_faces_end(); ++f)
      if (f->is_in_domain()) examine(f);
  }
  bool no_longer_element_to_refine_impl() const {
    return cgal_ ? Base::no_longer_element_to_refine_impl() : queue_.empty();
  }
  Face_handle get_next_element_impl() {
    if (cgal_) return Base::get_next_element_impl();
    Quality q;
    Face_handle f = queue_.front(q);
    this->current_badness = this->is_bad(q);
    return f;
  }
  void pop_next_element_impl() {
    if (cgal_) return Base::pop_next_element_impl();
    queue_.pop();
  }
  void before_insertion_impl(const Face_handle&, const Point&, Zone& zone) {
    for (Face_handle f : zone.faces) {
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
    CDT& tr = this->triangulation_ref_impl();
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

 private:
  // Measures f once and queues it if it is bad.
  void examine(Face_handle f) {
    Quality q;
    if (this->is_bad(f, q) != CGAL::Mesh_2::NOT_BAD) queue_.push(f, q);
  }

  const bool cgal_;
  FaceQueue queue_;
};
