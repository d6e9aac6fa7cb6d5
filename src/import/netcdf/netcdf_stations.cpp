// The station ("timeSeries") form: the station dimension, the axes of the
// data variable and the variables along the station dimension.
#include "import/netcdf/netcdf_stations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "import/netcdf/netcdf_axes.h"
#include "import/netcdf/netcdf_limits.h"

namespace tarven::import {
namespace {

constexpr const char* kTimeseriesId = "timeseries_id";

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "file "F": variable "V" (dimensions a, b)", for messages.
std::string variable_where(const NetcdfReader& f, int varid) {
  std::string dims;
  for (int d : f.variable_dimensions(varid))
    dims += (dims.empty() ? "" : ", ") + f.dimension_name(d);
  return "file \"" + f.path() + "\": variable \"" + f.variable_name(varid) + "\" (dimensions " +
         (dims.empty() ? std::string("none") : dims) + ")";
}

// The names in a variable's coordinates attribute, in their order.
std::vector<std::string> coordinate_names(const NetcdfReader& f, int varid) {
  std::istringstream in(f.text_attribute(varid, "coordinates").value_or(""));
  std::vector<std::string> names;
  for (std::string name; in >> name;) names.push_back(name);
  return names;
}

// Whether variable v lies along dimension dim: one-dimensional on it, or
// a text of characters on (dim, length).
bool along(const NetcdfReader& f, int v, int dim) {
  const std::vector<int> dims = f.variable_dimensions(v);
  return (dims.size() == 1 && dims[0] == dim) ||
         (dims.size() == 2 && dims[0] == dim && f.variable_type(v) == NC_CHAR);
}

// The variable with cf_role "timeseries_id", if the file has one.
std::optional<int> timeseries_id_variable(const NetcdfReader& f) {
  for (int v : f.variables())
    if (f.text_attribute(v, "cf_role").value_or("") == kTimeseriesId) return v;
  return std::nullopt;
}

// The variables to look at for a station variable: those named in the
// data variable's coordinates attribute first, then every other one.
std::vector<int> candidates(const NetcdfReader& f, int varid) {
  std::vector<int> order;
  for (const std::string& name : coordinate_names(f, varid))
    if (std::optional<int> v = f.find_variable(name)) order.push_back(*v);
  for (int v : f.variables())
    if (v != varid && std::find(order.begin(), order.end(), v) == order.end()) order.push_back(v);
  return order;
}

// The latitude or longitude variable along dimension dim: the one named
// (given), else the first candidate whose attributes say it is one.
int position_variable(const NetcdfReader& f, int varid, int dim, const std::string& given,
                      const char* axis) {
  const std::string where = variable_where(f, varid);
  const std::string dim_name = f.dimension_name(dim);
  if (!given.empty()) {
    std::optional<int> v = f.find_variable(given);
    if (!v)
      throw ImportError("file \"" + f.path() + "\": no variable \"" + given + "\" (given as the " +
                        axis + " coordinate)");
    if (!along(f, *v, dim) || f.variable_type(*v) == NC_CHAR)
      throw ImportError(where + ": the " + axis + " coordinate \"" + given +
                        "\" does not lie along its station dimension \"" + dim_name + "\"");
    return *v;
  }
  for (int v : candidates(f, varid))
    if (along(f, v, dim) && f.variable_type(v) != NC_CHAR && is_coordinate_of(f, v, axis)) return v;
  const bool latitude = std::string(axis) == "latitude";
  throw ImportError(where + ": expected a " + axis + " variable along its station dimension \"" +
                    dim_name + "\" (standard_name \"" + axis + "\" or units \"" +
                    (latitude ? "degrees_north" : "degrees_east") + "\"), found none");
}

// The values of a position or elevation variable, NaN for a missing one
// (its _FillValue or missing_value, the library's default fill value, NaN).
std::vector<double> station_numbers(const NetcdfReader& f, int v) {
  std::vector<double> values = f.values(v);
  std::vector<double> missing;
  for (const char* name : {"_FillValue", "missing_value"})
    if (std::optional<NumberAttribute> a = f.number_attribute(v, name))
      missing.insert(missing.end(), a->values.begin(), a->values.end());
  const nc_type type = f.variable_type(v);
  if (type == NC_FLOAT) {
    for (double& m : missing) m = double(float(m));
    missing.push_back(double(NC_FILL_FLOAT));
  }
  if (type == NC_DOUBLE) missing.push_back(NC_FILL_DOUBLE);
  for (double& x : values)
    if (std::find(missing.begin(), missing.end(), x) != missing.end()) x = std::nan("");
  return values;
}

// A text read from the file: up to its first zero byte, without the
// blanks at its end.
std::string trimmed(const char* text, std::size_t length) {
  std::string s(text, std::find(text, text + length, '\0'));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The texts of a variable along the station dimension (n stations):
// characters on (station, length), strings on (station), or whole numbers
// (an identifier such as a station number).
std::vector<std::string> station_texts(const NetcdfReader& f, int v, std::size_t n) {
  const std::string where = "file \"" + f.path() + "\": variable \"" + f.variable_name(v) + "\"";
  const nc_type type = f.variable_type(v);
  std::vector<std::string> texts(n);
  if (n == 0) return texts;
  if (type == NC_CHAR) {
    const std::vector<int> dims = f.variable_dimensions(v);
    const std::size_t width = dims.size() == 2 ? f.dimension_length(dims[1]) : 1;
    std::vector<char> chars(checked_value_count({n, width}, 1, f.path(), where));
    if (!chars.empty())
      f.check(nc_get_var_text(f.id(), v, chars.data()),
              "cannot read variable \"" + f.variable_name(v) + "\"");
    for (std::size_t k = 0; k < n; ++k) texts[k] = trimmed(chars.data() + k * width, width);
    return texts;
  }
  if (type == NC_STRING) {
    std::vector<char*> strings(n, nullptr);
    f.check(nc_get_var_string(f.id(), v, strings.data()),
            "cannot read variable \"" + f.variable_name(v) + "\"");
    for (std::size_t k = 0; k < n; ++k)
      texts[k] = strings[k] ? trimmed(strings[k], std::char_traits<char>::length(strings[k])) : "";
    nc_free_string(n, strings.data());
    return texts;
  }
  if (type == NC_FLOAT || type == NC_DOUBLE)
    throw ImportError(where + ": expected station identifiers as texts or whole numbers, found " +
                      nc_type_name(type) + " values");
  const std::vector<double> numbers = station_numbers(f, v);
  for (std::size_t k = 0; k < n; ++k) {
    if (std::isnan(numbers[k]))
      throw ImportError(where + ", station " + std::to_string(k) +
                        ": expected an identifier, found the fill value");
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", numbers[k]);
    texts[k] = buf;
  }
  return texts;
}

// The name variable along dimension dim: a text with standard_name
// platform_name or station_name, else one with long_name "station name"
// (as summary.nc has it).
std::optional<int> name_variable(const NetcdfReader& f, int varid, int dim,
                                 std::optional<int> id_variable) {
  auto text = [&](int v) {
    const nc_type t = f.variable_type(v);
    return along(f, v, dim) && (t == NC_CHAR || t == NC_STRING) && v != id_variable;
  };
  const std::vector<int> order = candidates(f, varid);
  for (int v : order) {
    const std::string standard = f.text_attribute(v, "standard_name").value_or("");
    if (text(v) && (standard == "platform_name" || standard == "station_name")) return v;
  }
  for (int v : order)
    if (text(v) && lower(f.text_attribute(v, "long_name").value_or("")) == "station name") return v;
  return std::nullopt;
}

// The elevation variable along dimension dim: standard_name
// surface_altitude (or altitude) in metres.
std::optional<int> elevation_variable(const NetcdfReader& f, int varid, int dim) {
  for (int v : candidates(f, varid)) {
    const std::string standard = f.text_attribute(v, "standard_name").value_or("");
    if (!along(f, v, dim) || f.variable_type(v) == NC_CHAR || f.variable_type(v) == NC_STRING ||
        (standard != "surface_altitude" && standard != "altitude"))
      continue;
    const std::string units = f.text_attribute(v, "units").value_or("m");
    if (units != "m" && units != "metre" && units != "metres" && units != "meter" &&
        units != "meters")
      throw ImportError("file \"" + f.path() + "\": variable \"" + f.variable_name(v) +
                        "\": expected an elevation in metres (units \"m\"), found units \"" +
                        units + "\"");
    return v;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> station_dimension(const NetcdfReader& f, int varid) {
  const std::vector<int> dims = f.variable_dimensions(varid);
  const bool feature =
      lower(f.text_attribute(NC_GLOBAL, "featureType").value_or("")) == "timeseries";
  const std::optional<int> id = timeseries_id_variable(f);
  const std::string where = variable_where(f, varid);
  if (feature || id) {
    for (const std::string& name : coordinate_names(f, varid))
      if (!f.find_variable(name))
        throw ImportError(where + ": its coordinates attribute names \"" + name +
                          "\", expected a variable of that name, found none");
  }
  if (id) {
    const std::vector<int> id_dims = f.variable_dimensions(*id);
    if (!id_dims.empty() && std::find(dims.begin(), dims.end(), id_dims[0]) != dims.end())
      return id_dims[0];
    throw ImportError(
        where + ": expected the station dimension " +
        (id_dims.empty()
             ? std::string("(none: variable \"") + f.variable_name(*id) + "\" is a scalar)"
             : "\"" + f.dimension_name(id_dims[0]) + "\" of \"" + f.variable_name(*id) +
                   "\" (cf_role " + kTimeseriesId + ") among its dimensions, found none"));
  }
  // The one dimension of the variable that a latitude and a longitude of
  // its coordinates both lie along.
  std::optional<int> latitude_dim, longitude_dim;
  for (const std::string& name : coordinate_names(f, varid)) {
    std::optional<int> v = f.find_variable(name);
    if (!v) continue;
    const std::vector<int> vdims = f.variable_dimensions(*v);
    if (vdims.size() != 1 || std::find(dims.begin(), dims.end(), vdims[0]) == dims.end()) continue;
    if (!latitude_dim && is_coordinate_of(f, *v, "latitude")) latitude_dim = vdims[0];
    if (!longitude_dim && is_coordinate_of(f, *v, "longitude")) longitude_dim = vdims[0];
  }
  if (latitude_dim && latitude_dim == longitude_dim) return latitude_dim;
  if (feature)
    throw ImportError(where +
                      ": the file's featureType is \"timeSeries\"; expected a station dimension "
                      "(that of a variable with cf_role \"timeseries_id\", or the one that the "
                      "latitude and longitude of its coordinates attribute lie along), found none");
  return std::nullopt;
}

StationAxes find_station_axes(const NetcdfReader& f, int varid, int station_dim,
                              const NetcdfOptions& options) {
  const std::string where = variable_where(f, varid);
  const std::vector<int> dims = f.variable_dimensions(varid);
  StationAxes a;
  std::optional<std::size_t> time;
  for (std::size_t k = 0; k < dims.size(); ++k) {
    a.lengths.push_back(f.dimension_length(dims[k]));
    if (dims[k] == station_dim) {
      a.station = k;
      continue;
    }
    // The time coordinate: the one named, else the dimension's own
    // variable or one of the coordinates along it that says it is time.
    std::optional<int> t;
    if (!options.time.empty()) {
      t = f.find_variable(options.time);
      if (!t)
        throw ImportError("file \"" + f.path() + "\": no variable \"" + options.time +
                          "\" (given as the time coordinate)");
      if (f.variable_dimensions(*t) != std::vector<int>{dims[k]}) t.reset();
    } else {
      for (int v : candidates(f, varid))
        if (f.variable_dimensions(v) == std::vector<int>{dims[k]} &&
            is_coordinate_of(f, v, "time")) {
          t = v;
          break;
        }
    }
    if (t && !time) {
      time = k;
      a.time_variable = *t;
    } else if (a.lengths[k] > 1) {
      throw ImportError(where + ": dimension \"" + f.dimension_name(dims[k]) + "\" of length " +
                        std::to_string(a.lengths[k]) +
                        " is neither its station dimension nor its time axis; expected only "
                        "those (other dimensions of length 1)");
    }
  }
  if (!time)
    throw ImportError(where +
                      ": expected a time axis (a coordinate variable with standard_name "
                      "\"time\" or units \"UNIT since DATE\"), found none");
  a.time = *time;
  a.latitude_variable = position_variable(f, varid, station_dim, options.latitude, "latitude");
  a.longitude_variable = position_variable(f, varid, station_dim, options.longitude, "longitude");
  return a;
}

StationColumns read_station_columns(const NetcdfReader& f, int varid, int station_dim,
                                    const StationAxes& a) {
  StationColumns s;
  s.dimension = f.dimension_name(station_dim);
  const std::size_t n = a.lengths[a.station];
  s.latitude = station_numbers(f, a.latitude_variable);
  s.longitude = station_numbers(f, a.longitude_variable);
  if (std::optional<int> v = elevation_variable(f, varid, station_dim))
    s.elevation = station_numbers(f, *v);
  else
    s.elevation.assign(n, std::nan(""));
  const std::optional<int> id = timeseries_id_variable(f);
  s.ids = id ? station_texts(f, *id, n) : std::vector<std::string>(n);
  const std::optional<int> name = name_variable(f, varid, station_dim, id);
  s.names = name ? station_texts(f, *name, n) : std::vector<std::string>(n);
  return s;
}

}  // namespace tarven::import
