// Station series from CF-convention gridded monthly data in NetCDF.
//
// Each time step is taken by the calendar month it falls in (in UTC), also
// when it is not a monthly mean's position: a time of the 1st, the 15th or
// the last day of a month all give that month.  Latitude and longitude are
// the coordinate values as the file holds them; the cells are walked
// latitude-major in the file's order of each axis.
#include "import/netcdf/netcdf_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numeric>

#include "import/netcdf/netcdf_axes.h"
#include "import/netcdf/netcdf_extent.h"
#include "import/netcdf/netcdf_file.h"
#include "import/netcdf/netcdf_limits.h"
#include "import/netcdf/netcdf_stations.h"
#include "import/netcdf/netcdf_values.h"
#include "tarven/types.h"

namespace tarven::import {
namespace {

// Degrees with the fewest decimals (0 to decimals) that give back the
// float nearest to v, without its sign.
std::string degrees_text(double v, int decimals) {
  char buf[48];
  const double a = std::fabs(v);
  for (int d = 0; d <= decimals; ++d) {
    std::snprintf(buf, sizeof buf, "%.*f", d, a);
    if (float(std::strtod(buf, nullptr)) == float(a)) break;
  }
  return buf;
}

// A short readable position, "41.25N 12.75E", in at most 18 characters
// (fewer decimals when a position needs more room).
std::string position_name(double latitude, double longitude) {
  std::string name;
  for (int decimals = 4; decimals >= 0; --decimals) {
    name = degrees_text(latitude, decimals) + (latitude < 0 ? "S " : "N ") +
           degrees_text(longitude, decimals) + (longitude < 0 ? "W" : "E");
    if (name.size() <= 18) break;
  }
  return name.substr(0, 18);
}

// The data variable: the one named, or else the file's only variable of
// three or more dimensions.
int data_variable(const NetcdfReader& f, const std::string& name) {
  if (!name.empty()) {
    std::optional<int> v = f.find_variable(name);
    if (!v) throw ImportError("file \"" + f.path() + "\": no variable \"" + name + "\"");
    return *v;
  }
  std::vector<int> candidates;
  std::string names;
  for (int v : f.variables()) {
    if (f.variable_dimensions(v).size() < 3) continue;
    candidates.push_back(v);
    names += (names.empty() ? "\"" : ", \"") + f.variable_name(v) + "\"";
  }
  if (candidates.size() != 1)
    throw ImportError("file \"" + f.path() + "\": expected the name of the data variable" +
                      (candidates.empty() ? std::string(", and no variable has three dimensions")
                                          : " (one of " + names + ")"));
  return candidates[0];
}

bool numeric(nc_type t) {
  return t == NC_BYTE || t == NC_UBYTE || t == NC_SHORT || t == NC_USHORT || t == NC_INT ||
         t == NC_UINT || t == NC_INT64 || t == NC_UINT64 || t == NC_FLOAT || t == NC_DOUBLE;
}

// Where the stored values of a data variable go among the cells.
struct CellLayout {
  std::vector<std::size_t> lengths;  // the variable's dimension lengths, outermost first
  std::vector<std::size_t> stride;   // each dimension's step in the cells (0: length 1)
  std::size_t cells = 0;             // the number of cells
  // The place of a value in a message ("time step 3, cell 1,2") by its
  // index along each dimension.
  std::function<std::string(const std::vector<std::size_t>&)> place;
};

// The monthly values of every cell, one float per cell and time step (NaN
// for missing), read one slab of the outermost dimension longer than one
// at a time.  The size was checked before.
std::vector<float> read_cells(const NetcdfReader& f, int varid, const CellLayout& a,
                              const ValueRules& rules) {
  const std::size_t rank = a.lengths.size();
  std::vector<float> cells(a.cells, std::numeric_limits<float>::quiet_NaN());
  std::size_t outer = 0;
  while (outer + 1 < rank && a.lengths[outer] == 1) ++outer;
  std::vector<std::size_t> start(rank, 0), count(a.lengths);
  for (std::size_t k = 0; k <= outer; ++k) count[k] = 1;
  const std::size_t slab = std::accumulate(count.begin(), count.end(), std::size_t(1),
                                           [](std::size_t p, std::size_t n) { return p * n; });
  std::vector<double> stored(slab);
  std::vector<std::size_t> index(rank);
  const std::string name = f.variable_name(varid);
  for (std::size_t i = 0; i < a.lengths[outer]; ++i) {
    start[outer] = i;
    f.check(nc_get_vara_double(f.id(), varid, start.data(), count.data(), stored.data()),
            "cannot read the values of variable \"" + name + "\" at index " + std::to_string(i) +
                " of its outermost dimension");
    std::fill(index.begin(), index.end(), 0);
    index[outer] = i;
    for (std::size_t e = 0; e < slab; ++e) {
      // The element's index along each dimension, the innermost fastest.
      std::size_t rest = e;
      for (std::size_t k = rank; k-- > outer + 1;) {
        index[k] = rest % count[k];
        rest /= count[k];
      }
      std::optional<float> v = rules.value(stored[e]);
      if (!v) continue;
      if (std::isinf(*v))
        throw ImportError("file \"" + f.path() + "\": variable \"" + name + "\", " +
                          a.place(index) + ": the value is not a finite float (give it as a " +
                          "missing code to leave it out)");
      std::size_t at = 0;
      for (std::size_t k = 0; k < rank; ++k) at += index[k] * a.stride[k];
      cells[at] = *v;
    }
  }
  return cells;
}

// Each axis (position in lengths, coordinate variable's name) of the data
// variable has at least one step, and its values fit the memory a source
// may take: a float for each and a double while it is read.
std::uint64_t check_value_size(const NetcdfReader& f, const std::string& name,
                               const std::vector<std::size_t>& lengths,
                               const std::vector<std::pair<std::size_t, std::string>>& axes) {
  const std::string where = "variable \"" + name + "\"";
  for (const auto& [position, coordinate] : axes)
    if (lengths[position] == 0)
      throw ImportError("file \"" + f.path() + "\": " + where + " (" + lengths_text(lengths) +
                        "): its axis \"" + coordinate + "\" has no steps; expected at least one");
  constexpr std::size_t kBytes = sizeof(float) + sizeof(double);
  return checked_value_count(lengths, kBytes, f.path(), where) * kBytes;
}

// The grid form's layout of the cells: (y * nx + x) * nt + t.
CellLayout grid_layout(const VariableAxes& a) {
  CellLayout c;
  c.lengths = a.lengths;
  const std::size_t nt = a.lengths[a.time], nx = a.lengths[a.longitude];
  c.stride.assign(a.lengths.size(), 0);
  c.stride[a.time] = 1;
  c.stride[a.longitude] = nt;
  c.stride[a.latitude] = nx * nt;
  c.cells = nt * nx * a.lengths[a.latitude];
  c.place = [a](const std::vector<std::size_t>& i) {
    return "time step " + std::to_string(i[a.time]) + ", cell " + std::to_string(i[a.latitude]) +
           "," + std::to_string(i[a.longitude]);
  };
  return c;
}

// The station form's layout of the cells: station * nt + t.
CellLayout station_layout(const StationAxes& a) {
  CellLayout c;
  c.lengths = a.lengths;
  const std::size_t nt = a.lengths[a.time];
  c.stride.assign(a.lengths.size(), 0);
  c.stride[a.time] = 1;
  c.stride[a.station] = nt;
  c.cells = nt * a.lengths[a.station];
  c.place = [a](const std::vector<std::size_t>& i) {
    return "time step " + std::to_string(i[a.time]) + ", station " + std::to_string(i[a.station]);
  };
  return c;
}

// A character of a text shown in a message: a control character as \n,
// \r, \t or \xNN.
std::string shown(const std::string& text) {
  std::string s;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n')
      s += "\\n";
    else if (c == '\r')
      s += "\\r";
    else if (c == '\t')
      s += "\\t";
    else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      s += buf;
    } else {
      s += c;
    }
  }
  return s;
}

// Whether a byte is a control character (ASCII's, and DEL).
bool control_character(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// The units as the parameter file's VUNITS holds them: with control
// characters each made a blank and the blanks at either end dropped; cut
// to the field's width (before a character of several bytes that would be
// cut).  Units that need neither stay as they are; others get a note.
std::string record_units(const GridValues& g, std::vector<std::string>& notes) {
  constexpr std::size_t kWidth = std::size_t(decltype(RUNPARMS::VUNITS)::size());
  std::string u = g.units;
  const bool control = std::any_of(u.begin(), u.end(), control_character);
  if (control) {
    std::replace_if(u.begin(), u.end(), control_character, ' ');
    const std::size_t first = u.find_first_not_of(' ');
    u = first == std::string::npos ? "" : u.substr(first, u.find_last_not_of(' ') - first + 1);
  }
  const bool wide = u.size() > kWidth;
  if (wide) {
    std::size_t n = kWidth;
    while (n > 0 && (static_cast<unsigned char>(u[n]) & 0xC0) == 0x80) --n;
    u.resize(n);
    while (!u.empty() && u.back() == ' ') u.pop_back();
  }
  if (control || wide)
    notes.push_back(
        "file \"" + g.file + "\": the units \"" + shown(g.units) + "\" of variable \"" +
        g.variable + "\" " + (control ? std::string("hold control characters") : std::string()) +
        (control && wide ? " and " : "") +
        (wide ? "are longer than the " + std::to_string(kWidth) + " characters that VUNITS holds"
              : std::string()) +
        "; TARVEN.NL gives them as \"" + u + "\"");
  return u;
}

}  // namespace

GridValues read_grid_values(const std::string& file, const NetcdfOptions& options,
                            const std::function<void(std::uint64_t bytes)>& before_values) {
  check_netcdf_extent(file);
  NetcdfReader f(file);
  const int varid = data_variable(f, options.variable);
  GridValues g;
  g.file = file;
  g.variable = f.variable_name(varid);
  if (!numeric(f.variable_type(varid)))
    throw ImportError("file \"" + file + "\": variable \"" + g.variable +
                      "\": expected numbers, found values of type " +
                      nc_type_name(f.variable_type(varid)));
  if (const std::optional<int> station_dim = station_dimension(f, varid)) {
    const StationAxes axes = find_station_axes(f, varid, *station_dim, options);
    const std::uint64_t bytes = check_value_size(f, g.variable, axes.lengths,
                                                 {{axes.time, f.variable_name(axes.time_variable)},
                                                  {axes.station, f.dimension_name(*station_dim)}});
    if (before_values) before_values(bytes);
    g.months = time_axis_months(f, axes.time_variable, g.variable);
    g.stations = read_station_columns(f, varid, *station_dim, axes);
    g.units = f.text_attribute(varid, "units").value_or("");
    const ValueRules rules(f, varid, options.missing_codes);
    g.cells = read_cells(f, varid, station_layout(axes), rules);
    return g;
  }
  const VariableAxes axes = find_axes(f, varid, options);
  const std::uint64_t bytes =
      check_value_size(f, g.variable, axes.lengths,
                       {{axes.time, f.variable_name(axes.time_variable)},
                        {axes.latitude, f.variable_name(axes.latitude_variable)},
                        {axes.longitude, f.variable_name(axes.longitude_variable)}});
  if (before_values) before_values(bytes);
  g.months = time_axis_months(f, axes.time_variable, g.variable);
  g.grid.latitude_name = f.variable_name(axes.latitude_variable);
  g.grid.longitude_name = f.variable_name(axes.longitude_variable);
  g.grid.latitude = position_axis(f, axes.latitude_variable, true);
  g.grid.longitude = position_axis(f, axes.longitude_variable, false);
  g.units = f.text_attribute(varid, "units").value_or("");
  const ValueRules rules(f, varid, options.missing_codes);
  g.cells = read_cells(f, varid, grid_layout(axes), rules);
  return g;
}

namespace {

// The time steps in calendar order.
std::vector<std::size_t> calendar_order(const std::vector<YearMonth>& months) {
  std::vector<std::size_t> order(months.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return months[a] < months[b]; });
  return order;
}

// The years of station s from its values v (one per time step, NaN for
// missing), the steps taken in calendar order; a year without a value is
// left out.  place names the station in the years' origins.
void add_years(SourceStation& s, const float* v, const GridValues& g,
               const std::vector<std::size_t>& order, const std::string& place) {
  const std::vector<YearMonth>& months = g.months;
  const std::size_t nt = months.size();
  for (std::size_t k = 0; k < nt;) {
    // The steps order[k..end) of one year.
    const std::int32_t year = months[order[k]].year;
    std::size_t end = k, first = order[k], last = order[k];
    SourceYear sy;
    sy.year = year;
    bool any = false;
    for (; end < nt && months[order[end]].year == year; ++end) {
      const std::size_t t = order[end];
      first = std::min(first, t);
      last = std::max(last, t);
      if (std::isnan(v[t])) continue;
      sy.value[std::size_t(months[t].month - 1)] = v[t];
      any = true;
    }
    if (any) {
      const std::string steps = first == last
                                    ? " " + std::to_string(first)
                                    : "s " + std::to_string(first) + "-" + std::to_string(last);
      sy.origin = g.file + ", variable " + g.variable + ", " + place + ", time step" + steps;
      s.years.push_back(std::move(sy));
    }
    k = end;
  }
}

// The grid form: a station for each cell with a value.
SourceSet grid_stations(const GridValues& g) {
  SourceSet set;
  set.units = record_units(g, set.notes);
  const SourceGrid& grid = g.grid;
  const std::size_t nt = g.months.size(), ny = grid.latitude.size(), nx = grid.longitude.size();
  if (g.cells.size() != nt * ny * nx)
    throw ImportError("file \"" + g.file + "\": variable \"" + g.variable + "\": expected " +
                      std::to_string(nt) + " x " + std::to_string(ny) + " x " + std::to_string(nx) +
                      " values, found " + std::to_string(g.cells.size()));
  const std::vector<std::size_t> order = calendar_order(g.months);
  for (std::size_t y = 0; y < ny; ++y) {
    for (std::size_t x = 0; x < nx; ++x) {
      SourceStation s;
      s.id = "cell " + std::to_string(y) + "," + std::to_string(x);
      s.name = position_name(grid.latitude[y], grid.longitude[x]);
      s.latitude = grid.latitude[y];
      s.longitude = grid.longitude[x];
      s.grid_y = y;
      s.grid_x = x;
      add_years(s, g.cells.data() + (y * nx + x) * nt, g, order, s.id);
      if (s.years.empty())
        ++set.cells_all_missing;
      else
        set.stations.push_back(std::move(s));
    }
  }
  set.grid = grid;
  return set;
}

// The station form: a station for each station of the dimension, in its
// order; one without any value comes along without years (the run folder
// leaves it out and counts it).  A station without an identifier goes by
// its name, else by its place on the dimension.
SourceSet station_form_stations(const GridValues& g) {
  SourceSet set;
  set.units = record_units(g, set.notes);
  const StationColumns& c = *g.stations;
  const std::size_t nt = g.months.size(), ns = c.latitude.size();
  for (const std::size_t n : {c.longitude.size(), c.elevation.size(), c.ids.size(), c.names.size()})
    if (n != ns)
      throw ImportError("file \"" + g.file + "\": the variables along dimension \"" + c.dimension +
                        "\" do not all have " + std::to_string(ns) + " values");
  if (g.cells.size() != nt * ns)
    throw ImportError("file \"" + g.file + "\": variable \"" + g.variable + "\": expected " +
                      std::to_string(ns) + " x " + std::to_string(nt) + " values, found " +
                      std::to_string(g.cells.size()));
  std::map<std::string, std::size_t> first_with_id;
  for (std::size_t k = 0; k < ns; ++k) {
    if (c.ids[k].empty()) continue;
    auto [at, fresh] = first_with_id.emplace(c.ids[k], k);
    if (!fresh)
      throw ImportError("file \"" + g.file + "\": stations " + std::to_string(at->second) +
                        " and " + std::to_string(k) + " of dimension \"" + c.dimension +
                        "\" both have the identifier \"" + c.ids[k] +
                        "\"; expected each identifier once");
  }
  const std::vector<std::size_t> order = calendar_order(g.months);
  for (std::size_t k = 0; k < ns; ++k) {
    SourceStation s;
    s.id = !c.ids[k].empty()     ? c.ids[k]
           : !c.names[k].empty() ? c.names[k]
                                 : c.dimension + " " + std::to_string(k);
    s.name = c.names[k];
    s.latitude = c.latitude[k];
    s.longitude = c.longitude[k];
    s.elevation = c.elevation[k];
    add_years(s, g.cells.data() + k * nt, g, order, c.dimension + " " + s.id);
    set.stations.push_back(std::move(s));
  }
  return set;
}

}  // namespace

SourceSet source_stations(const GridValues& g) {
  return g.stations ? station_form_stations(g) : grid_stations(g);
}

SourceSet read_netcdf(const std::string& file, const NetcdfOptions& options) {
  return source_stations(read_grid_values(file, options));
}

}  // namespace tarven::import
