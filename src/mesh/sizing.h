// The area-bound field of refinement: global bound, regular grid, user function.
#pragma once

#include <memory>
#include <vector>

// An area bound given as a function of the point, supplied by the code that
// calls the core (the R layer's sizing function). Its failures leave as
// exceptions.
class SizeFunction {
 public:
  virtual ~SizeFunction() = default;
  // The function's value at (x, y).
  virtual double operator()(double x, double y) = 0;
  // Brackets each refinement run that evaluates the function, so that what
  // every evaluation of one run shares is prepared once. Runs may nest.
  virtual void begin_run() {}
  virtual void end_run() {}
};

// Shared by the mesh's criteria and every refinement engine built from them.
struct Sizing {
  double max_area = -1.0;  // a value not greater than 0 (or NaN) means none
  std::vector<double> grid_x;
  std::vector<double> grid_y;
  std::vector<double> grid_z;  // x varies fastest: grid_z[j * nx + i]
  bool has_fn = false;
  std::unique_ptr<SizeFunction> fn;  // set exactly when has_fn

  Sizing() = default;
  Sizing(const Sizing&) = delete;
  Sizing& operator=(const Sizing&) = delete;

  // Stores the function for the life of this record.
  void set_function(std::unique_ptr<SizeFunction> f) {
    fn = std::move(f);
    has_fn = fn != nullptr;
  }
};
