// A set of handles as a sorted vector, which stands in for Boost's flat_set of
// face handles inside CGAL's segment insertion (see mesh/types.h).
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

// Built once from a range, then asked for membership: the part of flat_set's
// interface that CGAL 5.5's Constrained_triangulation_plus_2::
// insert_subconstraint uses. Ordered by std::less, as flat_set is.
template <class Handle>
class HandleSet {
 public:
  using const_iterator = typename std::vector<Handle>::const_iterator;

  template <class Iterator>
  HandleSet(Iterator first, Iterator last) : handles_(first, last) {
    std::sort(handles_.begin(), handles_.end(), std::less<Handle>());
  }

  const_iterator find(const Handle& h) const {
    const const_iterator it =
        std::lower_bound(handles_.begin(), handles_.end(), h, std::less<Handle>());
    return it != handles_.end() && *it == h ? it : handles_.end();
  }
  const_iterator end() const { return handles_.end(); }

 private:
  std::vector<Handle> handles_;
};
