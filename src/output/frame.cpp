// Data frames and named lists for the tables and counts.
#include "output/frame.h"

#include <algorithm>

// Copies C++ vectors into newly allocated R vectors, and assembles R vectors into named lists,
// data frames and column-compressed matrices. The data frame and the matrix both build on the
// named list, whose names become UTF-8 strings. Each new vector is held in a cpp11::sexp, which
// protects it from R's garbage collector during later allocations.
cpp11::sexp utf8_strings(const std::vector<std::string>& names) {
  cpp11::sexp out =
      cpp11::safe[Rf_allocVector](STRSXP, static_cast<R_xlen_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    SEXP s = cpp11::safe[Rf_mkCharLenCE](names[i].data(),
                                         static_cast<int>(names[i].size()), CE_UTF8);
    SET_STRING_ELT(out, static_cast<R_xlen_t>(i), s);
  }
  return out;
}

cpp11::sexp integer_column(const std::vector<std::int32_t>& values) {
  cpp11::sexp out =
      cpp11::safe[Rf_allocVector](INTSXP, static_cast<R_xlen_t>(values.size()));
  std::copy(values.begin(), values.end(), INTEGER(out));
  return out;
}

cpp11::sexp double_column(const std::vector<double>& values) {
  cpp11::sexp out =
      cpp11::safe[Rf_allocVector](REALSXP, static_cast<R_xlen_t>(values.size()));
  std::copy(values.begin(), values.end(), REAL(out));
  return out;
}

cpp11::sexp make_named_list(
    const std::vector<std::pair<std::string, cpp11::sexp>>& items) {
  cpp11::sexp out =
      cpp11::safe[Rf_allocVector](VECSXP, static_cast<R_xlen_t>(items.size()));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < items.size(); ++i) {
    SET_VECTOR_ELT(out, static_cast<R_xlen_t>(i), items[i].second);
    names.push_back(items[i].first);
  }
  cpp11::sexp nm = utf8_strings(names);
  cpp11::safe[Rf_setAttrib](out, R_NamesSymbol, nm);
  return out;
}

cpp11::sexp make_data_frame(
    const std::vector<std::pair<std::string, cpp11::sexp>>& cols) {
  cpp11::sexp out = make_named_list(cols);
  // The row count comes from the first column alone, so all columns must share its length; no
  // columns gives 0 rows.
  const int n = cols.empty() ? 0 : static_cast<int>(Rf_xlength(cols[0].second));
  cpp11::sexp rn = cpp11::safe[Rf_allocVector](INTSXP, 2);
  // Compact row names are the pair NA, -n: five rows are stored as NA, -5.
  INTEGER(rn)[0] = NA_INTEGER;
  INTEGER(rn)[1] = -n;
  cpp11::safe[Rf_setAttrib](out, R_RowNamesSymbol, rn);
  cpp11::sexp cls = cpp11::safe[Rf_mkString]("data.frame");
  cpp11::safe[Rf_setAttrib](out, R_ClassSymbol, cls);
  return out;
}

ColumnArrays column_arrays(std::vector<std::int64_t> count) {
  // Running sums turn counts into starts: {0, 2, 0, 3} becomes {0, 2, 2, 5}, so column 3 starts at
  // 2 and the total is 5. `count` must hold at least entry 0.
  for (std::size_t j = 1; j < count.size(); ++j) count[j] += count[j - 1];
  const R_xlen_t nnz = static_cast<R_xlen_t>(count.back());
  cpp11::sexp p =
      cpp11::safe[Rf_allocVector](INTSXP, static_cast<R_xlen_t>(count.size()));
  cpp11::sexp rows = cpp11::safe[Rf_allocVector](INTSXP, nnz);
  cpp11::sexp vals = cpp11::safe[Rf_allocVector](REALSXP, nnz);
  std::copy(count.begin(), count.end(), INTEGER(p));
  cpp11::sexp list = make_named_list({{"i", rows}, {"p", p}, {"x", vals}});
  // `list` keeps the vectors behind both raw pointers alive; "p" is a copy, so advancing `next`
  // leaves it intact.
  return ColumnArrays{list, INTEGER(rows), REAL(vals), std::move(count)};
}
