// Small NetCDF files for the tests, written through the NetCDF C library:
// a data variable on time, latitude and longitude (in any order, with an
// extra dimension of length 1 on request), its coordinate variables and
// any attributes, in the classic format or NetCDF-4; the station
// ("timeSeries") form with its station variables; read back through
// read_netcdf; and a NetCDF file's dimensions, variables and attributes
// read through the library.
#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "import/netcdf/netcdf_source.h"
#include "test_support.h"

namespace tarven::tests {

using import::NetcdfOptions;
using import::SourceSet;
using import::SourceStation;

// An attribute: a text, or numbers of a NetCDF type.
struct NcAttribute {
  std::string name;
  std::string text;
  nc_type type = NC_CHAR;
  std::vector<double> numbers;
};

// A text attribute.
inline NcAttribute nc_text(const std::string& name, const std::string& text) {
  return {name, text, NC_CHAR, {}};
}

// A text attribute of NetCDF-4's string type.
inline NcAttribute nc_string(const std::string& name, const std::string& text) {
  return {name, text, NC_STRING, {}};
}

// A numeric attribute of the given type.
inline NcAttribute nc_numbers(const std::string& name, nc_type type, std::vector<double> numbers) {
  return {name, "", type, std::move(numbers)};
}

// What write_nc_grid writes.
struct NcGrid {
  int mode = 0;              // nc_create's format: 0 the classic format, NC_NETCDF4
  bool record_time = false;  // time the unlimited (record) dimension
  std::vector<double> time = {14}, lat = {10}, lon = {20};
  nc_type position_type = NC_DOUBLE;  // the type of the latitude and longitude variables
  std::vector<NcAttribute> time_attributes = {nc_text("units", "days since 1901-01-01")};
  std::vector<NcAttribute> lat_attributes = {nc_text("units", "degrees_north")};
  std::vector<NcAttribute> lon_attributes = {nc_text("units", "degrees_east")};
  // The data variable's dimensions, outermost first: "time", "lat", "lon"
  // and, when named, extra ones of length 1.
  std::vector<std::string> order = {"time", "lat", "lon"};
  std::string variable = "tas";
  nc_type type = NC_FLOAT;
  std::vector<NcAttribute> attributes;
  // The stored numbers, time slowest and longitude fastest; empty: 0, 1, 2 ...
  std::vector<double> values;
};

// Ends the test with the library's message unless status is NC_NOERR.
inline void nc_ok(int status, const std::string& what) {
  if (status != NC_NOERR)
    throw std::runtime_error("NetCDF fixture: " + what + ": " + nc_strerror(status));
}

// Puts the attributes on variable var of file nc.
inline void put_attributes(int nc, int var, const std::vector<NcAttribute>& attributes) {
  for (const NcAttribute& a : attributes) {
    const char* text = a.text.c_str();
    if (a.type == NC_CHAR)
      nc_ok(nc_put_att_text(nc, var, a.name.c_str(), a.text.size(), a.text.data()), a.name);
    else if (a.type == NC_STRING)
      nc_ok(nc_put_att_string(nc, var, a.name.c_str(), 1, &text), a.name);
    else
      nc_ok(nc_put_att_double(nc, var, a.name.c_str(), a.type, a.numbers.size(), a.numbers.data()),
            a.name);
  }
}

// Writes the grid g as the NetCDF file path (which must not exist).
inline void write_nc_grid(const std::string& path, const NcGrid& g) {
  int nc = -1;
  nc_ok(nc_create(path.c_str(), g.mode | NC_NOCLOBBER, &nc), "create " + path);
  const std::map<std::string, const std::vector<double>*> axes = {
      {"time", &g.time}, {"lat", &g.lat}, {"lon", &g.lon}};
  const std::map<std::string, const std::vector<NcAttribute>*> axis_attributes = {
      {"time", &g.time_attributes}, {"lat", &g.lat_attributes}, {"lon", &g.lon_attributes}};
  std::map<std::string, int> dim, coord;
  std::vector<int> dims;
  for (const std::string& name : g.order) {
    auto axis = axes.find(name);
    const std::size_t length = axis == axes.end()                ? 1
                               : name == "time" && g.record_time ? NC_UNLIMITED
                                                                 : axis->second->size();
    nc_ok(nc_def_dim(nc, name.c_str(), length, &dim[name]), "dimension " + name);
    dims.push_back(dim[name]);
    if (axis == axes.end()) continue;
    nc_ok(nc_def_var(nc, name.c_str(), name == "time" ? NC_DOUBLE : g.position_type, 1, &dim[name],
                     &coord[name]),
          name);
    put_attributes(nc, coord[name], *axis_attributes.at(name));
  }
  int var = -1;
  nc_ok(nc_def_var(nc, g.variable.c_str(), g.type, int(dims.size()), dims.data(), &var),
        g.variable);
  put_attributes(nc, var, g.attributes);
  nc_ok(nc_enddef(nc), "enddef");
  for (auto& [name, id] : coord) {
    const std::size_t start = 0, count = axes.at(name)->size();
    if (count > 0) nc_ok(nc_put_vara_double(nc, id, &start, &count, axes.at(name)->data()), name);
  }

  // The values in the variable's order of dimensions.
  const std::size_t nt = g.time.size(), ny = g.lat.size(), nx = g.lon.size();
  std::vector<double> stored(nt * ny * nx);
  std::vector<std::size_t> length, index(g.order.size());
  for (const std::string& name : g.order)
    length.push_back(axes.count(name) ? axes.at(name)->size() : 1);
  for (std::size_t e = 0; e < stored.size(); ++e) {
    std::size_t rest = e;
    for (std::size_t k = g.order.size(); k-- > 0;) {
      index[k] = rest % length[k];
      rest /= length[k];
    }
    std::size_t t = 0, y = 0, x = 0;
    for (std::size_t k = 0; k < g.order.size(); ++k) {
      if (g.order[k] == "time") t = index[k];
      if (g.order[k] == "lat") y = index[k];
      if (g.order[k] == "lon") x = index[k];
    }
    const std::size_t source = (t * ny + y) * nx + x;
    stored[e] = g.values.empty() ? double(source) : g.values.at(source);
  }
  const std::vector<std::size_t> start(g.order.size(), 0);
  if (!stored.empty())
    nc_ok(nc_put_vara_double(nc, var, start.data(), length.data(), stored.data()), "values");
  nc_ok(nc_close(nc), "close");
}

// What write_nc_stations writes: the station ("timeSeries") form, a data
// variable on (station, time) or (time, station) with the stations'
// identifiers, names, positions and elevations along "station".
struct NcStations {
  int mode = NC_NETCDF4;  // nc_create's format: 0 the classic format, NC_NETCDF4
  std::vector<double> time = {14};
  std::vector<NcAttribute> time_attributes = {nc_text("standard_name", "time"),
                                              nc_text("units", "days since 1901-01-01")};
  // The station variables by name; an empty name leaves the variable out.
  std::string id_name = "station_id", name_name = "station_name";
  std::string lat_name = "lat", lon_name = "lon", elevation_name = "alt";
  std::vector<std::string> ids = {"S1"}, names = {"First"};
  nc_type id_type = NC_STRING;  // NC_STRING, NC_CHAR (on station, id_strlen) or NC_INT
  nc_type name_type = NC_CHAR;  // NC_STRING or NC_CHAR (on station, name_strlen)
  std::vector<double> lat = {10}, lon = {20}, elevation = {100};
  std::vector<NcAttribute> id_attributes = {nc_text("cf_role", "timeseries_id")};
  std::vector<NcAttribute> name_attributes = {nc_text("standard_name", "platform_name")};
  std::vector<NcAttribute> lat_attributes = {nc_text("standard_name", "latitude"),
                                             nc_text("units", "degrees_north")};
  std::vector<NcAttribute> lon_attributes = {nc_text("standard_name", "longitude"),
                                             nc_text("units", "degrees_east")};
  std::vector<NcAttribute> elevation_attributes = {nc_text("standard_name", "surface_altitude"),
                                                   nc_text("units", "m")};
  std::vector<NcAttribute> global = {nc_text("Conventions", "CF-1.8"),
                                     nc_text("featureType", "timeSeries")};
  bool time_first = false;  // the data variable on (time, station)
  // The data variable's other dimension: "station", or another one of its
  // length (a file whose data variable misses the station dimension).
  std::string data_dimension = "station";
  std::string variable = "tas";
  nc_type type = NC_FLOAT;
  std::vector<NcAttribute> attributes = {nc_text("coordinates", "lat lon alt station_name")};
  // The stored numbers, station-major (s * time + t); empty: 0, 1, 2 ...
  std::vector<double> values;
};

// Writes the station form s as the NetCDF file path (which must not exist).
inline void write_nc_stations(const std::string& path, const NcStations& s) {
  int nc = -1;
  nc_ok(nc_create(path.c_str(), s.mode | NC_NOCLOBBER, &nc), "create " + path);
  put_attributes(nc, NC_GLOBAL, s.global);
  const std::size_t ns = s.lat.size(), nt = s.time.size();
  int station = -1, time = -1, time_var = -1;
  nc_ok(nc_def_dim(nc, "station", ns, &station), "dimension station");
  nc_ok(nc_def_dim(nc, "time", nt, &time), "dimension time");
  nc_ok(nc_def_var(nc, "time", NC_DOUBLE, 1, &time, &time_var), "time");
  put_attributes(nc, time_var, s.time_attributes);
  // A text variable on the station dimension: strings, or characters on
  // (station, NAME_strlen) as long as the longest text.
  auto define_texts = [&](const std::string& name, nc_type type,
                          const std::vector<std::string>& texts) {
    int var = -1;
    if (type == NC_CHAR) {
      std::size_t width = 1;
      for (const std::string& t : texts) width = std::max(width, t.size());
      int dims[2] = {station, -1};
      nc_ok(nc_def_dim(nc, (name + "_strlen").c_str(), width, &dims[1]), name + "_strlen");
      nc_ok(nc_def_var(nc, name.c_str(), NC_CHAR, 2, dims, &var), name);
    } else {
      nc_ok(nc_def_var(nc, name.c_str(), type, 1, &station, &var), name);
    }
    return var;
  };
  std::map<std::string, int> var;
  if (!s.id_name.empty()) var["id"] = define_texts(s.id_name, s.id_type, s.ids);
  if (!s.name_name.empty()) var["name"] = define_texts(s.name_name, s.name_type, s.names);
  const std::vector<std::tuple<std::string, std::string, const std::vector<double>*,
                               const std::vector<NcAttribute>*>>
      numbers = {{"lat", s.lat_name, &s.lat, &s.lat_attributes},
                 {"lon", s.lon_name, &s.lon, &s.lon_attributes},
                 {"elevation", s.elevation_name, &s.elevation, &s.elevation_attributes}};
  for (const auto& [key, name, values, attributes] : numbers) {
    if (name.empty()) continue;
    nc_ok(nc_def_var(nc, name.c_str(), NC_DOUBLE, 1, &station, &var[key]), name);
    put_attributes(nc, var[key], *attributes);
  }
  if (var.count("id")) put_attributes(nc, var["id"], s.id_attributes);
  if (var.count("name")) put_attributes(nc, var["name"], s.name_attributes);
  int data = -1, along = station;
  if (s.data_dimension != "station")
    nc_ok(nc_def_dim(nc, s.data_dimension.c_str(), ns, &along), s.data_dimension);
  const int dims[2] = {s.time_first ? time : along, s.time_first ? along : time};
  nc_ok(nc_def_var(nc, s.variable.c_str(), s.type, 2, dims, &data), s.variable);
  put_attributes(nc, data, s.attributes);
  nc_ok(nc_enddef(nc), "enddef");

  if (nt > 0) nc_ok(nc_put_var_double(nc, time_var, s.time.data()), "time");
  auto put_texts = [&](int v, nc_type type, const std::vector<std::string>& texts) {
    if (type == NC_CHAR) {
      int dims[2];
      std::size_t width = 0;
      nc_ok(nc_inq_vardimid(nc, v, dims), "text dimensions");
      nc_ok(nc_inq_dimlen(nc, dims[1], &width), "text width");
      std::vector<char> chars(ns * width, '\0');
      for (std::size_t k = 0; k < ns; ++k)
        std::copy(texts[k].begin(), texts[k].end(), chars.begin() + std::ptrdiff_t(k * width));
      nc_ok(nc_put_var_text(nc, v, chars.data()), "texts");
    } else if (type == NC_STRING) {
      std::vector<const char*> p;
      for (const std::string& t : texts) p.push_back(t.c_str());
      nc_ok(nc_put_var_string(nc, v, p.data()), "strings");
    } else {
      std::vector<double> n;
      for (const std::string& t : texts) n.push_back(std::stod(t));
      nc_ok(nc_put_var_double(nc, v, n.data()), "numbers");
    }
  };
  if (ns > 0) {
    if (var.count("id")) put_texts(var["id"], s.id_type, s.ids);
    if (var.count("name")) put_texts(var["name"], s.name_type, s.names);
    for (const auto& [key, name, values, attributes] : numbers)
      if (!name.empty()) nc_ok(nc_put_var_double(nc, var[key], values->data()), name);
  }
  std::vector<double> stored(ns * nt);
  for (std::size_t k = 0; k < ns; ++k)
    for (std::size_t t = 0; t < nt; ++t) {
      const double v = s.values.empty() ? double(k * nt + t) : s.values.at(k * nt + t);
      stored[s.time_first ? t * ns + k : k * nt + t] = v;
    }
  if (!stored.empty()) nc_ok(nc_put_var_double(nc, data, stored.data()), "values");
  nc_ok(nc_close(nc), "close");
}

// Writes the grid as g.nc in a fresh folder and reads it back.
inline SourceSet read_grid(const NcGrid& g, const NetcdfOptions& o = {}) {
  TempDir dir;
  write_nc_grid(dir.file("g.nc"), g);
  return import::read_netcdf(dir.file("g.nc"), o);
}

// The message of the ImportError that reading the grid gives, or "" when
// it reads.
inline std::string read_error(const NcGrid& g, const NetcdfOptions& o = {}) {
  try {
    read_grid(g, o);
  } catch (const import::ImportError& e) {
    return e.what();
  }
  return "";
}

// The value of station s in month m (1-12) of year y, if it has one.
inline std::optional<float> value_at(const SourceStation& s, int y, int m) {
  for (const import::SourceYear& sy : s.years)
    if (sy.year == y) return sy.value[std::size_t(m - 1)];
  return std::nullopt;
}

// The number of values of a station.
inline int value_count(const SourceStation& s) {
  int n = 0;
  for (const import::SourceYear& sy : s.years)
    for (const std::optional<float>& v : sy.value) n += v.has_value();
  return n;
}

// The attributes of a time coordinate: its standard_name, the units and,
// when given, the calendar.
inline std::vector<NcAttribute> time_axis(const char* units, const char* calendar = nullptr) {
  std::vector<NcAttribute> a = {nc_text("standard_name", "time"), nc_text("units", units)};
  if (calendar) a.push_back(nc_text("calendar", calendar));
  return a;
}

// An open NetCDF file, closed with the object.
struct NcFile {
  int id = -1;
  explicit NcFile(const std::filesystem::path& p) {
    EXPECT_EQ(nc_open(p.c_str(), NC_NOWRITE, &id), NC_NOERR) << p;
  }
  ~NcFile() { nc_close(id); }
  std::size_t dimension(const char* name) const {
    int d = -1;
    std::size_t n = 0;
    EXPECT_EQ(nc_inq_dimid(id, name, &d), NC_NOERR) << name;
    EXPECT_EQ(nc_inq_dimlen(id, d, &n), NC_NOERR) << name;
    return n;
  }
  int variable(const std::string& name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id, name.c_str(), &v), NC_NOERR) << name;
    return v;
  }
  std::vector<std::string> dimensions(const std::string& name) const {
    int v = variable(name), n = 0;
    nc_inq_varndims(id, v, &n);
    std::vector<int> d(std::size_t(n > 0 ? n : 0));
    nc_inq_vardimid(id, v, d.data());
    std::vector<std::string> names;
    for (int k : d) {
      char buf[NC_MAX_NAME + 1] = {};
      nc_inq_dimname(id, k, buf);
      names.push_back(buf);
    }
    return names;
  }
  std::vector<double> values(const std::string& name) const {
    int v = variable(name), n = 0;
    nc_inq_varndims(id, v, &n);
    std::vector<int> d(std::size_t(n > 0 ? n : 0));
    nc_inq_vardimid(id, v, d.data());
    std::size_t count = 1;
    for (int k : d) {
      std::size_t len = 0;
      nc_inq_dimlen(id, k, &len);
      count *= len;
    }
    std::vector<double> out(count);
    EXPECT_EQ(nc_get_var_double(id, v, out.data()), NC_NOERR) << name;
    return out;
  }
  double fill(const std::string& name) const {
    double f = 0;
    EXPECT_EQ(nc_get_att_double(id, variable(name), "_FillValue", &f), NC_NOERR) << name;
    return f;
  }
  std::string text(const std::string& var, const char* att) const {
    int v = var.empty() ? NC_GLOBAL : variable(var);
    std::size_t n = 0;
    if (nc_inq_attlen(id, v, att, &n) != NC_NOERR) return "(none)";
    std::string s(n, '\0');
    nc_get_att_text(id, v, att, s.data());
    return s;
  }
};

}  // namespace tarven::tests
