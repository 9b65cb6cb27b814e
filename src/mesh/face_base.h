// The face record of the mesh: what CGAL's constrained, meshing and info face
// bases store, packed into 64 bytes.
#pragma once

#include <CGAL/Triangulation_face_base_2.h>
#include <CGAL/tags.h>

#include <cstddef>
#include <cstdint>

// A face with its three constraint marks, its domain mark, an int of our own
// (the face's label) and the time stamp of its storage slot: the members of
// Constrained_triangulation_face_base_2, Delaunay_mesh_face_base_2 and
// Triangulation_face_base_with_info_2 with the same operations. CGAL's
// stack of those three takes 72 bytes a face (each adds its members after
// the padding of the one below); here the four marks share one byte, which
// with the label sits in the padding after the vertex and neighbour handles,
// so a face takes 64 bytes. As in CGAL's info base, the label starts
// undefined.
template <typename Gt, typename Fb = CGAL::Triangulation_face_base_2<Gt>>
class MeshFaceBase : public Fb {
 public:
  using Geom_traits = Gt;
  using Vertex_handle = typename Fb::Vertex_handle;
  using Face_handle = typename Fb::Face_handle;
  using Info = int;

  template <typename TDS2>
  struct Rebind_TDS {
    using Fb2 = typename Fb::template Rebind_TDS<TDS2>::Other;
    using Other = MeshFaceBase<Gt, Fb2>;
  };

  MeshFaceBase() : Fb() {}
  MeshFaceBase(Vertex_handle v0, Vertex_handle v1, Vertex_handle v2) : Fb(v0, v1, v2) {}
  MeshFaceBase(Vertex_handle v0, Vertex_handle v1, Vertex_handle v2, Face_handle n0,
               Face_handle n1, Face_handle n2)
      : Fb(v0, v1, v2, n0, n1, n2) {}
  MeshFaceBase(Vertex_handle v0, Vertex_handle v1, Vertex_handle v2, Face_handle n0,
               Face_handle n1, Face_handle n2, bool c0, bool c1, bool c2)
      : Fb(v0, v1, v2, n0, n1, n2) {
    set_constraints(c0, c1, c2);
  }

  // Constrained_triangulation_face_base_2.
  bool is_constrained(int i) const { return (marks_ >> i) & 1u; }
  void set_constraints(bool c0, bool c1, bool c2) {
    marks_ = static_cast<std::uint8_t>((marks_ & DOMAIN) | (c0 ? 1u : 0u) |
                                       (c1 ? 2u : 0u) | (c2 ? 4u : 0u));
  }
  void set_constraint(int i, bool b) {
    const auto bit = static_cast<std::uint8_t>(1u << i);
    marks_ = static_cast<std::uint8_t>(b ? marks_ | bit : marks_ & ~bit);
  }
  void reorient() {
    Fb::reorient();
    set_constraints(is_constrained(1), is_constrained(0), is_constrained(2));
  }
  void ccw_permute() {
    Fb::ccw_permute();
    set_constraints(is_constrained(2), is_constrained(0), is_constrained(1));
  }
  void cw_permute() {
    Fb::cw_permute();
    set_constraints(is_constrained(1), is_constrained(2), is_constrained(0));
  }

  // Delaunay_mesh_face_base_2.
  bool is_in_domain() const { return (marks_ & DOMAIN) != 0; }
  void set_in_domain(bool b) {
    marks_ = static_cast<std::uint8_t>(b ? marks_ | DOMAIN : marks_ & ~DOMAIN);
  }
  bool is_marked() const { return is_in_domain(); }
  void set_marked(bool b) { set_in_domain(b); }
  using Has_timestamp = CGAL::Tag_true;
  std::size_t time_stamp() const { return time_stamp_; }
  void set_time_stamp(const std::size_t& ts) { time_stamp_ = ts; }

  // Triangulation_face_base_with_info_2.
  const Info& info() const { return info_; }
  Info& info() { return info_; }

 private:
  static constexpr std::uint8_t DOMAIN = 8;  // bits 0 to 2: the constraint marks
  std::uint8_t marks_ = 0;
  Info info_;

 public:
  // Public, as in CGAL's meshing face base: a pass may request it ahead.
  std::size_t time_stamp_;
};
