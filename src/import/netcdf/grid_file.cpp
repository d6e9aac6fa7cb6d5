// The grid file grid.nc: the two axes with their CF attributes and the
// station number of every cell.
#include "import/netcdf/grid_file.h"

#include <sys/stat.h>

#include "import/netcdf/netcdf_extent.h"
#include "import/netcdf/netcdf_file.h"
#include "import/netcdf/netcdf_limits.h"

namespace tarven::import {
namespace {

// The station variable of the grid file and its value for a cell without
// a station.
constexpr const char* kStationVariable = "station";
constexpr std::int32_t kNoStation = 0;

// Defines a latitude or longitude axis of length values with its variable.
int define_axis(NetcdfWriter& w, const std::string& name, std::size_t length, bool latitude) {
  return define_axis_variable(w, name, w.define_dimension(name, length), latitude);
}

}  // namespace

void write_grid_file(const StationGrid& grid, const std::string& path) {
  const SourceGrid& a = grid.axes;
  const std::string lat = a.latitude_name.empty() ? "lat" : a.latitude_name;
  const std::string lon = a.longitude_name.empty() ? "lon" : a.longitude_name;
  const std::string where = "file \"" + path + "\": ";
  if (lat == lon || lat == kStationVariable || lon == kStationVariable)
    throw ImportError(where + "the axes need two names other than \"station\", found \"" + lat +
                      "\" and \"" + lon + "\"");
  if (a.latitude.empty() || a.longitude.empty())
    throw ImportError(where + "the grid needs at least one latitude and one longitude");
  if (grid.station.size() != a.latitude.size() * a.longitude.size())
    throw ImportError(where + "expected " + std::to_string(a.latitude.size()) + " x " +
                      std::to_string(a.longitude.size()) + " station numbers, found " +
                      std::to_string(grid.station.size()));
  struct stat st;
  if (lstat(path.c_str(), &st) == 0)
    throw ImportError(where + "exists already; it was left as it was");

  NetcdfWriter w(path, 0);  // the classic format
  const int lat_var = define_axis(w, lat, a.latitude.size(), true);
  const int lon_var = define_axis(w, lon, a.longitude.size(), false);
  int dims[2];
  w.check(nc_inq_vardimid(w.id(), lat_var, &dims[0]), "cannot look up dimension \"" + lat + "\"");
  w.check(nc_inq_vardimid(w.id(), lon_var, &dims[1]), "cannot look up dimension \"" + lon + "\"");
  const int station = w.define_variable(kStationVariable, NC_INT, {dims[0], dims[1]});
  w.put_text(station, "long_name", "station number of the cell");
  w.put_numbers(station, "_FillValue", NC_INT, {double(kNoStation)});
  w.put_text(station, "comment", "0 (the fill value): no station in the cell");
  w.put_text(NC_GLOBAL, "Conventions", "CF-1.8");
  w.put_text(NC_GLOBAL, "title", "station numbers of the grid cells of an import");
  w.end_definitions();
  w.check(nc_put_var_double(w.id(), lat_var, a.latitude.data()), "cannot write \"" + lat + "\"");
  w.check(nc_put_var_double(w.id(), lon_var, a.longitude.data()), "cannot write \"" + lon + "\"");
  w.check(nc_put_var_int(w.id(), station, grid.station.data()), "cannot write \"station\"");
  w.finish(false);
}

StationGrid read_grid_file(const std::string& path) {
  check_netcdf_extent(path);
  NetcdfReader f(path);
  std::optional<int> station = f.find_variable(kStationVariable);
  if (!station)
    throw ImportError("file \"" + path +
                      "\": expected a variable \"station\" (a grid file), "
                      "found none");
  const std::vector<int> dims = f.variable_dimensions(*station);
  if (dims.size() != 2 || f.variable_type(*station) != NC_INT)
    throw ImportError("file \"" + path +
                      "\": variable \"station\": expected int values on "
                      "(latitude, longitude), found " +
                      std::to_string(dims.size()) + " dimensions of type " +
                      nc_type_name(f.variable_type(*station)));
  StationGrid g;
  std::vector<double>* axis[2] = {&g.axes.latitude, &g.axes.longitude};
  std::string* name[2] = {&g.axes.latitude_name, &g.axes.longitude_name};
  for (int k = 0; k < 2; ++k) {
    *name[k] = f.dimension_name(dims[std::size_t(k)]);
    std::optional<int> v = f.find_variable(*name[k]);
    if (!v || f.variable_dimensions(*v) != std::vector<int>{dims[std::size_t(k)]})
      throw ImportError("file \"" + path + "\": dimension \"" + *name[k] +
                        "\": expected its coordinate variable, found none");
    *axis[k] = f.values(*v);
  }
  g.station.resize(checked_value_count({g.axes.latitude.size(), g.axes.longitude.size()},
                                       sizeof(std::int32_t), path, "variable \"station\""));
  if (!g.station.empty())
    f.check(nc_get_var_int(f.id(), *station, g.station.data()), "cannot read variable \"station\"");
  return g;
}

}  // namespace tarven::import
