// Access to the storage of CGAL's containers and constraint hierarchy, which
// a saved mesh must reproduce exactly: later insertions land in free slots in
// the order of the free list, and the order of iteration follows the slots.
#pragma once

#include "mesh/types.h"  // for Triangulation, CDT_plus, Vertex_handle

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace storage_access {

// A pointer to a member that CGAL keeps private, obtained through an explicit
// instantiation (which may name any member): Tag::type is the pointer type.
template <typename Tag, typename Tag::type Member>
struct Expose {
  friend typename Tag::type member_of(Tag) { return Member; }
};

using Tds = Triangulation::Triangulation_data_structure;
using Base = CGAL::Triangulation_2<K, TDS>;
using Vertices = Tds::Vertex_range;
using Faces = Tds::Face_range;
using Hierarchy = CDT_plus::Constraint_hierarchy;
using Context = Hierarchy::Context;
using Vertex_list =
    std::remove_pointer_t<decltype(std::declval<Constraint_id>().vl_ptr())>;
using Vertex_it = Hierarchy::Vertex_it;

// Tags for the private fields of the two containers.
#define VORA_CONTAINER_FIELDS(C)                                        \
  struct C##Blocks {                                                    \
    using type = std::vector<std::pair<C::pointer, C::size_type>> C::*; \
    friend type member_of(C##Blocks);                                   \
  };                                                                    \
  struct C##FreeList {                                                  \
    using type = C::pointer C::*;                                       \
    friend type member_of(C##FreeList);                                 \
  };                                                                    \
  struct C##Stamps {                                                    \
    using type = std::atomic<std::size_t> C::*;                         \
    friend type member_of(C##Stamps);                                   \
  };                                                                    \
  template struct Expose<C##Blocks, &C::all_items>;                     \
  template struct Expose<C##FreeList, &C::free_list>;                   \
  template struct Expose<C##Stamps, &C::time_stamp>;                    \
  inline auto& blocks(C& c) { return c.*member_of(C##Blocks()); }       \
  inline auto& free_list(C& c) { return c.*member_of(C##FreeList()); }  \
  inline std::atomic<std::size_t>& stamp_counter(C& c) {                \
    return c.*member_of(C##Stamps());                                   \
  }

VORA_CONTAINER_FIELDS(Vertices)
VORA_CONTAINER_FIELDS(Faces)
#undef VORA_CONTAINER_FIELDS

struct InfiniteVertex {
  using type = Vertex_handle Base::*;
  friend type member_of(InfiniteVertex);
};
struct HierarchyOf {
  using type = Hierarchy CDT_plus::*;
  friend type member_of(HierarchyOf);
};
struct ConstraintSetOf {
  using type = std::set<Constraint_id> Hierarchy::*;
  friend type member_of(ConstraintSetOf);
};
struct ScMapOf {
  using type = Hierarchy::Sc_to_c_map Hierarchy::*;
  friend type member_of(ScMapOf);
};
struct Enclosing {
  using type = Vertex_list* Context::*;
  friend type member_of(Enclosing);
};
struct Position {
  using type = Vertex_it Context::*;
  friend type member_of(Position);
};

template struct Expose<InfiniteVertex, &Base::_infinite_vertex>;
template struct Expose<HierarchyOf, &CDT_plus::hierarchy>;
template struct Expose<ConstraintSetOf, &Hierarchy::constraint_set>;
template struct Expose<ScMapOf, &Hierarchy::sc_to_c_map>;
template struct Expose<Enclosing, &Context::enclosing>;
template struct Expose<Position, &Context::pos>;

inline Vertex_handle& infinite_vertex(Triangulation& t) {
  return static_cast<Base&>(t).*member_of(InfiniteVertex());
}
inline Hierarchy& hierarchy(Triangulation& t) {
  return static_cast<CDT_plus&>(t).*member_of(HierarchyOf());
}
inline std::set<Constraint_id>& constraint_set(Hierarchy& h) {
  return h.*member_of(ConstraintSetOf());
}
inline Hierarchy::Sc_to_c_map& sc_map(Hierarchy& h) { return h.*member_of(ScMapOf()); }
inline Vertex_list*& enclosing(Context& c) { return c.*member_of(Enclosing()); }
inline Vertex_it& position(Context& c) { return c.*member_of(Position()); }

// The element after x on a container's free list, or null at its end.
template <typename Container>
typename Container::pointer next_free(typename Container::pointer x) {
  using Traits = CGAL::Compact_container_traits<typename Container::value_type>;
  auto bits = reinterpret_cast<std::uintptr_t>(Traits::pointer(*x));
  return reinterpret_cast<typename Container::pointer>(bits & ~std::uintptr_t(3));
}

// Whether the elements carry time stamps (faces do, vertices do not).
template <typename T, typename = void>
struct Stamped : std::false_type {};
template <typename T>
struct Stamped<T, std::void_t<decltype(std::declval<T&>().time_stamp())>>
    : std::true_type {};

// Whether a slot holds an element (neither free nor a block boundary).
template <typename Container>
bool slot_is_used(typename Container::const_pointer x) {
  using Traits = CGAL::Compact_container_traits<typename Container::value_type>;
  return (reinterpret_cast<std::uintptr_t>(Traits::pointer(*x)) & 3) == 0;
}

}  // namespace storage_access
