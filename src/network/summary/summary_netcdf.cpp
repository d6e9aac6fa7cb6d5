// The merged summary as a CF NetCDF file, DIR/summary.nc.
#include "network/summary/summary_netcdf.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "network/summary/summary_netcdf_forms.h"
#include "tarven/version.h"

namespace tarven::network {

namespace fs = std::filesystem;

// The set drops repeated months and sorts them, so kAllMonths (0) comes first when present;
// define_month_axis relies on this. A month that does not read ends the call with row_month's
// exception.
std::vector<int> summary_months(const SummaryTable& t) {
  std::set<int> months;
  for (std::size_t r = 0; r < t.rows.size(); ++r) months.insert(row_month(t, r));
  return {months.begin(), months.end()};
}

int define_column(import::NetcdfWriter& w, const SummaryColumn& c, const std::string& name,
                  const std::vector<int>& dimensions, const std::string& coordinates) {
  const nc_type type = column_type(c.kind);
  const int var = w.define_variable(name, type, dimensions);
  w.put_text(var, "long_name", c.long_name);
  if (!c.standard_name.empty()) w.put_text(var, "standard_name", c.standard_name);
  if (!c.units.empty()) w.put_text(var, "units", c.units);
  // NetCDF wants _FillValue in the variable's own type, so each case passes type along with the
  // fill value of that type. Text variables get none: their unused places hold zero bytes.
  switch (type) {
    case NC_INT: w.put_numbers(var, "_FillValue", type, {NC_FILL_INT}); break;
    case NC_FLOAT: w.put_numbers(var, "_FillValue", type, {double(NC_FILL_FLOAT)}); break;
    case NC_DOUBLE: w.put_numbers(var, "_FillValue", type, {NC_FILL_DOUBLE}); break;
    case NC_BYTE:
      w.put_numbers(var, "_FillValue", type, {NC_FILL_BYTE});
      w.put_numbers(var, "flag_values", type, flag_values(c.kind));
      w.put_text(var, "flag_meanings", flag_meanings(c.kind));
      break;
    default: break;
  }
  if (!coordinates.empty()) w.put_text(var, "coordinates", coordinates);
  return var;
}

namespace {

// The length of the texts of a column's variable: its longest field, at
// least 1.
std::size_t text_length(const SummaryTable& t, std::size_t column) {
  // The length starts at 1 because NetCDF takes a dimension of length 0 as the unlimited one,
  // which a column of empty texts would otherwise ask for.
  std::size_t length = 1;
  for (const std::vector<std::string>& row : t.rows) length = std::max(length, row[column].size());
  return length;
}

// Writes the text column of the rows into variable varid of n texts of
// its text length, each padded with zero bytes: the field of row r
// at position[r], zero bytes wherever no row has a field.
void put_texts(import::NetcdfWriter& w, int varid, const SummaryTable& t, std::size_t column,
               const std::vector<std::size_t>& position, std::size_t n) {
  // define_text_dimension measures the column the same way, so the buffer matches a variable whose
  // other dimensions multiply to n. With n = 3 and a longest text of 8 bytes it holds 24 bytes,
  // and a row at position 2 starts at byte 16.
  const std::size_t length = text_length(t, column);
  std::vector<char> text(n * length, '\0');
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    const std::string& field = t.rows[r][column];
    std::copy(field.begin(), field.end(), text.begin() + std::ptrdiff_t(position[r] * length));
  }
  w.check(nc_put_var_text(w.id(), varid, text.data()),
          "cannot write variable of column " + t.columns[column].name);
}

// Fills n values of type T with fill, sets the rows' fields and writes them.
template <class T>
void put_values(import::NetcdfWriter& w, int varid, const SummaryTable& t, std::size_t column,
                const std::vector<std::size_t>& position, std::size_t n, T fill) {
  // Every row needs a position below n, as nothing checks it here. An empty field leaves its place
  // untouched, so the fill value remains; if rows share a position, the last one with a value
  // stays.
  std::vector<T> v(n, fill);
  for (std::size_t r = 0; r < t.rows.size(); ++r)
    if (std::optional<double> x = field_value(t, r, column)) v[position[r]] = T(*x);
  const std::string what = "cannot write variable of column " + t.columns[column].name;
  // The nc_put_var functions each take a pointer to one type, so only the branch for T may be
  // compiled. The last branch is for signed char, the flag bytes.
  if constexpr (std::is_same_v<T, int>)
    w.check(nc_put_var_int(w.id(), varid, v.data()), what);
  else if constexpr (std::is_same_v<T, float>)
    w.check(nc_put_var_float(w.id(), varid, v.data()), what);
  else if constexpr (std::is_same_v<T, double>)
    w.check(nc_put_var_double(w.id(), varid, v.data()), what);
  else
    w.check(nc_put_var_schar(w.id(), varid, v.data()), what);
}

}  // namespace

int define_text_dimension(import::NetcdfWriter& w, const SummaryTable& t, std::size_t column,
                          const std::string& name) {
  return w.define_dimension(name + "_strlen", text_length(t, column));
}

void put_column(import::NetcdfWriter& w, int varid, const SummaryTable& t, std::size_t column,
                const std::vector<std::size_t>& position, std::size_t n) {
  // The type comes from column_type, as in define_column, so the values written have the type the
  // variable was defined with.
  switch (column_type(t.columns[column].kind)) {
    case NC_INT: put_values<int>(w, varid, t, column, position, n, NC_FILL_INT); break;
    case NC_FLOAT: put_values<float>(w, varid, t, column, position, n, NC_FILL_FLOAT); break;
    case NC_DOUBLE: put_values<double>(w, varid, t, column, position, n, NC_FILL_DOUBLE); break;
    case NC_BYTE: put_values<signed char>(w, varid, t, column, position, n, NC_FILL_BYTE); break;
    default: put_texts(w, varid, t, column, position, n);
  }
}

int define_month_axis(import::NetcdfWriter& w, int dim, const std::vector<int>& months) {
  const int var = w.define_variable("month", NC_INT, {dim});
  // The months are rising, so looking at the first is enough to find kAllMonths. The test for an
  // empty list must come first, since front() needs an element. With 0 among the months the valid
  // range has to begin at 0, or readers would treat that month as invalid.
  if (!months.empty() && months.front() == kAllMonths) {
    w.put_text(var, "long_name", "month of the run (1 January ... 12 December, 0 all months)");
    w.put_numbers(var, "valid_range", NC_INT, {kAllMonths, 12});
  } else {
    w.put_text(var, "long_name", "month of the run (1 January ... 12 December)");
    w.put_numbers(var, "valid_range", NC_INT, {1, 12});
  }
  return var;
}

void put_global_attributes(import::NetcdfWriter& w, const std::string& form) {
  w.put_text(NC_GLOBAL, "Conventions", "CF-1.8");
  w.put_text(NC_GLOBAL, "title",
             "tarven-network summary: the band of the largest R-square of "
             "every station and month");
  w.put_text(NC_GLOBAL, "source", std::string("tarven-network ") + version_text());
  w.put_text(NC_GLOBAL, "comment",
             form +
                 " The values are those of summary.csv beside this file; a missing value "
                 "(_FillValue) stands for an empty field, NaN and infinities for nan, inf "
                 "and -inf.");
}

std::string grid_file_beside(const std::string& stations) {
  std::error_code ec;
  // A bare file name has no parent folder until it is made absolute. The calls that take ec do not
  // throw, and exists then gives false on an error, which counts as no grid file.
  fs::path grid = fs::absolute(stations, ec).parent_path() / import::kGridFileName;
  return fs::exists(grid, ec) ? grid.string() : std::string();
}

void check_grid_file(const std::string& grid, const Network& n,
                     std::vector<std::string>& problems) {
  import::StationGrid g;
  try {
    g = import::read_grid_file(grid);
  } catch (const import::ImportError& e) {
    // Without a grid there are no cells to compare with, so its failure is the one problem added
    // and the stations are not checked.
    problems.push_back(std::string("grid file: ") + e.what());
    return;
  }
  // Cells holding 0 are left out, so they match no station. The set makes the test for each
  // station of the list a quick lookup.
  std::set<std::int32_t> on_grid;
  for (std::int32_t s : g.station)
    if (s != 0) on_grid.insert(s);
  for (std::size_t k = 0; k < n.stations.size(); ++k)
    if (!on_grid.count(n.stations[k].idnum))
      problems.push_back("station list, record " + std::to_string(k + 1) + ": station " +
                         std::to_string(n.stations[k].idnum) + " has no cell in the grid file \"" +
                         grid + "\"");
}

void write_summary_file(const fs::path& csv, const std::string& grid_file, const fs::path& target) {
  // The summary is read and checked before the writer is created, so a bad header, a wrong row
  // length or a missing row ends the call before target is involved.
  const SummaryTable t = read_summary(csv);
  if (t.rows.empty())
    throw std::runtime_error("file \"" + csv.string() + "\": expected rows after the header");
  import::NetcdfWriter w(target.string(), NC_64BIT_OFFSET);
  // Both forms only get the table and the open writer; an empty grid_file is what selects the
  // station form.
  if (grid_file.empty())
    write_station_form(t, w);
  else
    write_grid_form(t, import::read_grid_file(grid_file), w);
  w.finish(true);
}

bool write_summary_netcdf(const Plan& p) {
  const fs::path target = p.out / "summary.nc";
  // Needs the summary.csv that merge_summaries writes. Errors from reading the table, the grid or
  // the NetCDF calls that derive from std::exception become a message and false, so the caller can
  // go on without summary.nc.
  try {
    // The file of an earlier merge of this folder is replaced, as
    // summary.csv is.
    write_summary_file(p.out / "summary.csv", p.grid_file, target);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarven-network: %s was not written: %s\n", target.c_str(), e.what());
    return false;
  }
}

}  // namespace tarven::network
