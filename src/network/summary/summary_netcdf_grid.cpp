// The gridded form of summary.nc: the summary on the grid of the grid file
// beside the station list, so that it opens as a map.
#include <map>
#include <stdexcept>

#include "network/summary/summary_netcdf_forms.h"

namespace tarven::network {
namespace {

// The name of a column's variable in the gridded form: the station's own
// position keeps apart from the grid's axes.
std::string grid_variable_name(const SummaryColumn& c) {
  const std::string name = c.name;
  return name == "latitude" || name == "longitude" ? "station_" + name : name;
}

}  // namespace

void write_grid_form(const SummaryTable& t, const import::StationGrid& g, import::NetcdfWriter& w) {
  const std::size_t ny = g.axes.latitude.size(), nx = g.axes.longitude.size(), cells = ny * nx;
  std::map<std::int32_t, std::size_t> cell_of;
  for (std::size_t c = 0; c < cells; ++c) {
    if (g.station[c] == 0) continue;
    auto [at, fresh] = cell_of.emplace(g.station[c], c);
    if (!fresh)
      throw std::runtime_error("grid file: station " + std::to_string(g.station[c]) +
                               " is in cell " + std::to_string(at->second / nx) + "," +
                               std::to_string(at->second % nx) + " and in cell " +
                               std::to_string(c / nx) + "," + std::to_string(c % nx));
  }
  const std::vector<int> months = summary_months(t);
  std::map<int, std::size_t> month_index;
  for (std::size_t m = 0; m < months.size(); ++m) month_index[months[m]] = m;

  // Where each row goes: its cell, and its cell in its month's layer.
  std::vector<std::size_t> at_cell(t.rows.size()), at_month_cell(t.rows.size());
  std::vector<bool> taken(months.size() * cells, false);
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    const std::int32_t station = row_station(t, r);
    auto cell = cell_of.find(station);
    if (cell == cell_of.end())
      throw std::runtime_error("file \"" + t.file.string() + "\", line " +
                               std::to_string(t.lines[r]) + ": station " + std::to_string(station) +
                               " has no cell in the grid file");
    at_cell[r] = cell->second;
    at_month_cell[r] = month_index[row_month(t, r)] * cells + cell->second;
    if (taken[at_month_cell[r]])
      throw std::runtime_error("file \"" + t.file.string() + "\", line " +
                               std::to_string(t.lines[r]) + ": a second row of station " +
                               std::to_string(station) + " and month " +
                               std::to_string(row_month(t, r)));
    taken[at_month_cell[r]] = true;
  }

  const int month_dim = w.define_dimension("month", months.size());
  const int lat_dim = w.define_dimension(g.axes.latitude_name, ny);
  const int lon_dim = w.define_dimension(g.axes.longitude_name, nx);
  const int lat_var = import::define_axis_variable(w, g.axes.latitude_name, lat_dim, true);
  const int lon_var = import::define_axis_variable(w, g.axes.longitude_name, lon_dim, false);
  const int month_var = define_month_axis(w, month_dim, months);
  const int station_var = w.define_variable("station", NC_INT, {lat_dim, lon_dim});
  w.put_text(station_var, "long_name", "station number of the cell");
  w.put_numbers(station_var, "_FillValue", NC_INT, {0});
  std::vector<std::pair<std::size_t, int>> columns;  // column, variable
  for (std::size_t k = 0; k < t.columns.size(); ++k) {
    SummaryColumn c = t.columns[k];
    const std::string name = c.name;
    if (name == "station" || name == "name" || name == "month") continue;
    // The grid's axes alone are the latitude and longitude of the map.
    if (name == "latitude" || name == "longitude") c.standard_name = "";
    std::vector<int> dims = c.per_station ? std::vector<int>{lat_dim, lon_dim}
                                          : std::vector<int>{month_dim, lat_dim, lon_dim};
    if (c.kind == ColumnKind::text) dims.push_back(define_text_dimension(w, t, k, name));
    columns.push_back({k, define_column(w, c, grid_variable_name(c), dims, "")});
  }
  put_global_attributes(w,
                        "The summary on the grid of the imported source: every column on "
                        "(month, latitude, longitude), the station's position and elevation "
                        "on (latitude, longitude); cells without a station are missing. The "
                        "station names are in summary.csv.");
  w.end_definitions();

  w.check(nc_put_var_double(w.id(), lat_var, g.axes.latitude.data()), "cannot write the latitudes");
  w.check(nc_put_var_double(w.id(), lon_var, g.axes.longitude.data()),
          "cannot write the longitudes");
  w.check(nc_put_var_int(w.id(), month_var, months.data()), "cannot write the months");
  w.check(nc_put_var_int(w.id(), station_var, g.station.data()), "cannot write the stations");
  for (auto [k, var] : columns) {
    const bool per_station = t.columns[k].per_station;
    put_column(w, var, t, k, per_station ? at_cell : at_month_cell,
               per_station ? cells : months.size() * cells);
  }
}

}  // namespace tarven::network
