// The station form of summary.nc: the CF discrete sampling geometry of a
// station dimension, each station identified by its number.
#include <algorithm>
#include <map>
#include <stdexcept>

#include "network/summary/summary_netcdf_forms.h"

namespace tarven::network {

void write_station_form(const SummaryTable& t, import::NetcdfWriter& w) {
  const std::vector<int> months = summary_months(t);
  std::map<int, std::size_t> month_index;
  for (std::size_t m = 0; m < months.size(); ++m) month_index[months[m]] = m;

  // The stations in the order of their first rows (the network's order).
  std::map<std::int32_t, std::size_t> station_index;
  std::vector<std::size_t> first_row;
  std::vector<std::size_t> at_station(t.rows.size()), at_station_month(t.rows.size());
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    auto [at, fresh] = station_index.emplace(row_station(t, r), first_row.size());
    if (fresh) first_row.push_back(r);
    at_station[r] = at->second;
    at_station_month[r] = at->second * months.size() + month_index[row_month(t, r)];
  }
  std::vector<bool> taken(first_row.size() * months.size(), false);
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    if (taken[at_station_month[r]])
      throw std::runtime_error("file \"" + t.file.string() + "\", line " +
                               std::to_string(t.lines[r]) + ": a second row of station " +
                               std::to_string(row_station(t, r)) + " and month " +
                               std::to_string(row_month(t, r)));
    taken[at_station_month[r]] = true;
  }
  const std::size_t name_column = column_index(t, "name");

  const int station_dim = w.define_dimension("station", first_row.size());
  const int month_dim = w.define_dimension("month", months.size());
  const int name_dim = define_text_dimension(w, t, name_column, "name");
  const int month_var = define_month_axis(w, month_dim, months);
  const int name_var =
      define_column(w, t.columns[name_column], "name", {station_dim, name_dim}, "");
  std::vector<std::pair<std::size_t, int>> columns = {{name_column, name_var}};  // column, variable
  for (std::size_t k = 0; k < t.columns.size(); ++k) {
    const SummaryColumn& c = t.columns[k];
    const std::string& name = c.name;
    if (name == "name" || name == "month") continue;
    if (name == "station") {
      // Not "station": a coordinate variable of that name would have to rise.
      const int var = define_column(w, c, "station_number", {station_dim}, "");
      w.put_text(var, "cf_role", "timeseries_id");
      columns.push_back({k, var});
      continue;
    }
    std::vector<int> dims =
        c.per_station ? std::vector<int>{station_dim} : std::vector<int>{station_dim, month_dim};
    if (c.kind == ColumnKind::text) dims.push_back(define_text_dimension(w, t, k, name));
    columns.push_back(
        {k, define_column(w, c, name, dims, c.per_station ? "" : "latitude longitude")});
  }
  put_global_attributes(w,
                        "The summary along a station dimension in the order of the network: "
                        "the station's number (its identifier), name, position and elevation "
                        "on (station), every other column on (station, month).");
  w.end_definitions();

  w.check(nc_put_var_int(w.id(), month_var, months.data()), "cannot write the months");
  for (auto [k, var] : columns) {
    const bool per_station = t.columns[k].per_station;
    put_column(w, var, t, k, per_station ? at_station : at_station_month,
               first_row.size() * (per_station ? 1 : months.size()));
  }
}

}  // namespace tarven::network
