// Creation numbers of the mesh's constraints, and containers ordered by them.
#pragma once

#include "mesh/types.h"  // for Constraint_id

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

struct Mesh;

// Creation numbers of the constraints the mesh made. CGAL identifies a
// constraint by the address of its vertex list, which differs between runs;
// ordering by these numbers keeps every walk over constraints deterministic.
struct ConstraintNumbers {
  std::unordered_map<const void*, std::uint64_t> number;
  std::uint64_t next = 0;
  // The number of c; unnumbered ids (the empty id) all get UINT64_MAX.
  std::uint64_t of(const Constraint_id& c) const;
};

// A map from constraints to values, keyed by the constraints' creation
// numbers themselves: its order needs no table and holds whatever becomes of
// the numbering later. A constraint is found through its number, so its
// entry goes before its number does.
template <typename Value>
class ConstraintMap {
  using Map = std::map<std::uint64_t, Value>;

 public:
  using iterator = typename Map::iterator;
  using const_iterator = typename Map::const_iterator;

  explicit ConstraintMap(const ConstraintNumbers* numbers) : numbers_(numbers) {}

  iterator find(const Constraint_id& c) { return map_.find(numbers_->of(c)); }
  const_iterator find(const Constraint_id& c) const { return map_.find(numbers_->of(c)); }
  iterator end() { return map_.end(); }
  const_iterator end() const { return map_.end(); }
  Value& operator[](const Constraint_id& c) { return map_[numbers_->of(c)]; }
  std::size_t erase(const Constraint_id& c) { return map_.erase(numbers_->of(c)); }
  bool empty() const { return map_.empty(); }
  void clear() { map_.clear(); }

 private:
  const ConstraintNumbers* numbers_;
  Map map_;
};

// A set of constraints in the order of their creation numbers, kept like a
// ConstraintMap; iterating it gives the constraint ids.
class ConstraintSet {
  using Map = std::map<std::uint64_t, Constraint_id>;

 public:
  class const_iterator {
   public:
    explicit const_iterator(Map::const_iterator it) : it_(it) {}
    const Constraint_id& operator*() const { return it_->second; }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return it_ != o.it_; }

   private:
    Map::const_iterator it_;
  };

  explicit ConstraintSet(const ConstraintNumbers* numbers) : numbers_(numbers) {}

  const_iterator begin() const { return const_iterator(ids_.begin()); }
  const_iterator end() const { return const_iterator(ids_.end()); }
  void insert(const Constraint_id& c) { ids_.emplace(numbers_->of(c), c); }
  std::size_t count(const Constraint_id& c) const { return ids_.count(numbers_->of(c)); }
  std::size_t erase(const Constraint_id& c) { return ids_.erase(numbers_->of(c)); }
  bool empty() const { return ids_.empty(); }
  void clear() { ids_.clear(); }

 private:
  const ConstraintNumbers* numbers_;
  Map ids_;
};

// Inserts a constraint between two vertices and numbers it.
Constraint_id insert_numbered_constraint(Mesh& mesh, Vertex_handle a, Vertex_handle b);
// Inserts one constraint through the vertices in order and numbers it.
Constraint_id insert_numbered_polyline(Mesh& mesh, const std::vector<Vertex_handle>& vs);
// The vertex list of a constraint, first to last.
std::vector<Vertex_handle> constraint_vertices(const Mesh& mesh, const Constraint_id& c);
// Removes a constraint from the triangulation and forgets its number.
void remove_numbered_constraint(Mesh& mesh, const Constraint_id& c);
