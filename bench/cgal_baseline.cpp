// Plain CGAL baselines: sorted point insertion, a walk over the faces and one
// that writes the tables' rows, crossing segments and Delaunay refinement.
//   cgal_baseline points n [rows]  insert (s), walk (s), its sum[, rows (s), their sum]
//   cgal_baseline segments k       insert (s), crossings
//   cgal_baseline refine n [rows]  refine (s), faces, peak resident kB, walk (s),
//                                  its sum[, rows (s), their sum]
// The rows walk runs only when asked for: its arrays would add to the peak.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using K = CGAL::Epick;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K, CGAL::Delaunay_mesh_vertex_base_2<K>>;
using Fb = CGAL::Delaunay_mesh_face_base_2<
    K, CGAL::Constrained_triangulation_face_base_2<K, CGAL::Triangulation_face_base_with_info_2<int, K>>>;
using TDS = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_triangulation_plus_2<
    CGAL::Constrained_Delaunay_triangulation_2<K, TDS, CGAL::Exact_predicates_tag>>;
using P = K::Point_2;

// Refinement criteria with an area bound, as vorabel uses: a face is bad when
// its area exceeds the bound or its smallest angle is below the minimum.
struct AreaCriteria {
  using Quality = CGAL::Delaunay_mesh_size_criteria_2<CDT>::Quality;
  double aspect, max_area;
  struct Is_bad {
    double aspect, max_area;
    CGAL::Mesh_2::Face_badness operator()(const Quality q) const {
      if (q.size() > 1) return CGAL::Mesh_2::IMPERATIVELY_BAD;
      return q.sine() < aspect ? CGAL::Mesh_2::BAD : CGAL::Mesh_2::NOT_BAD;
    }
    CGAL::Mesh_2::Face_badness operator()(const CDT::Face_handle& f, Quality& q) const {
      const P &a = f->vertex(0)->point(), &b = f->vertex(1)->point(), &c = f->vertex(2)->point();
      const double area = std::fabs(CGAL::area(a, b, c));
      const double x = CGAL::squared_distance(b, c), y = CGAL::squared_distance(c, a),
                   z = CGAL::squared_distance(a, b);
      const double l = std::max({x, y, z});
      const double m = x + y + z - l - std::min({x, y, z});
      q = Quality(4 * area * area / (l * m), area / max_area);
      return (*this)(q);
    }
  };
  Is_bad is_bad_object() const { return Is_bad{aspect, max_area}; }
};

// One pass over the finite faces that reads the three vertex ids of each.
long walk(const CDT& cdt) {
  long s = 0;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
    s += f->vertex(0)->info() + f->vertex(1)->info() + f->vertex(2)->info();
  return s;
}

// The tables' work done by a walk: fresh arrays of the vertex rows (x, y,
// origin, id) and of the triangle rows (three vertex rows and two labels, 0
// here), filled by one pass over the vertices, which numbers them, and one
// over the faces. Returns a checksum.
long rows(CDT& cdt) {
  const std::size_t nv = cdt.number_of_vertices(), nf = cdt.number_of_faces();
  double* x = static_cast<double*>(std::malloc(nv * sizeof(double)));
  double* y = static_cast<double*>(std::malloc(nv * sizeof(double)));
  int* origin = static_cast<int*>(std::malloc(nv * sizeof(int)));
  int* id = static_cast<int*>(std::malloc(nv * sizeof(int)));
  int* t[5];
  for (int*& c : t) c = static_cast<int*>(std::malloc(nf * sizeof(int)));
  int row = 0;
  for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
    x[row] = v->point().x();
    y[row] = v->point().y();
    origin[row] = 1;
    id[row] = row + 1;
    v->info() = ++row;
  }
  std::size_t k = 0;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f, ++k) {
    for (int i = 0; i < 3; ++i) t[i][k] = f->vertex(i)->info();
    t[3][k] = t[4][k] = 0;
  }
  long s = static_cast<long>(x[nv / 2] + y[nv / 3]) + origin[nv - 1] + id[nv - 1];
  for (int* c : t) s += c[nf / 2];
  for (void* p : {static_cast<void*>(x), static_cast<void*>(y), static_cast<void*>(origin),
                  static_cast<void*>(id)})
    std::free(p);
  for (int* c : t) std::free(c);
  return s;
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv) {
  const std::string mode = argv[1];
  const long n = std::atol(argv[2]);
  const bool with_rows = argc > 3 && std::string(argv[3]) == "rows";
  if (mode == "points") {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<P> pts(n);
    for (auto& p : pts) p = P(u(rng), u(rng));
    double t0 = now();
    CGAL::spatial_sort(pts.begin(), pts.end());
    CDT cdt;
    CDT::Face_handle hint;
    int id = 0;
    for (const P& p : pts) {
      CDT::Vertex_handle v = cdt.insert(p, hint);
      v->info() = ++id;
      hint = v->face();
    }
    double t1 = now();
    const long s = walk(cdt);
    double t2 = now();
    std::printf("%.4f %.4f %ld", t1 - t0, t2 - t1, s);
    if (with_rows) {
      const long r = rows(cdt);
      std::printf(" %.4f %ld", now() - t2, r);
    }
    std::printf("\n");
  } else if (mode == "segments") {
    // n random segments between 2n random points, inserted one by one after
    // the points (so they cross many times).
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<P> pts(2 * n);
    for (auto& p : pts) p = P(u(rng), u(rng));
    CDT cdt;
    std::vector<CDT::Vertex_handle> v;
    for (const P& p : pts) v.push_back(cdt.insert(p));
    double t0 = now();
    for (long i = 0; i < n; ++i) cdt.insert_constraint(v[i], v[n + i]);
    double t1 = now();
    std::printf("%.4f %zu\n", t1 - t0, cdt.number_of_vertices() - pts.size());
  } else {
    // A square with 20 square holes, refined to an area bound.
    CDT cdt;
    auto ring = [&](double x0, double y0, double s) {
      std::vector<CDT::Vertex_handle> v;
      for (auto& c : {P(x0, y0), P(x0 + s, y0), P(x0 + s, y0 + s), P(x0, y0 + s)}) v.push_back(cdt.insert(c));
      for (int i = 0; i < 4; ++i) cdt.insert_constraint(v[i], v[(i + 1) % 4]);
    };
    ring(0, 0, 100);
    std::list<P> seeds;
    for (int i = 0; i < 20; ++i) {
      const double x = 8 + (i % 5) * 19, y = 10 + (i / 5) * 22;
      ring(x, y, 6);
      seeds.push_back(P(x + 3, y + 3));
    }
    const double area = 10000.0 / n;  // about n/2 triangles per unit of the bound
    double t0 = now();
    const double s = std::sin(20.7 * 3.141592653589793 / 180);
    CGAL::Delaunay_mesher_2<CDT, AreaCriteria> m(cdt, AreaCriteria{s * s, area});
    m.set_seeds(seeds.begin(), seeds.end());
    m.refine_mesh();
    double t1 = now();
    int id = 0;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) v->info() = ++id;
    double t2 = now();
    const long sum = walk(cdt);
    const double t3 = now(), t_walk = t3 - t2;
    long rss = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, f)) std::sscanf(line, "VmHWM: %ld", &rss);
      std::fclose(f);
    }
    std::printf("%.4f %zu %ld %.4f %ld", t1 - t0, cdt.number_of_faces(), rss, t_walk, sum);
    if (with_rows) {
      const long r = rows(cdt);
      std::printf(" %.4f %ld", now() - t3, r);
    }
    std::printf("\n");
  }
}
