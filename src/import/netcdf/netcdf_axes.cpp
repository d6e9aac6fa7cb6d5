// The axes of a gridded data variable and the months of its time axis.
#include "import/netcdf/netcdf_axes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace tarven::import {
namespace {

// The numeric values are used as indexes: find_axes sizes found for four entries and keeps the
// kHow texts in this order. A new or moved member needs both arrays changed with it, and none must
// stay 0.
enum class Axis { none, time, latitude, longitude };

// These words go into error messages and are also what is_coordinate_of compares with its axis
// argument, so rewording one changes which calls match.
const char* axis_word(Axis a) {
  switch (a) {
    case Axis::time: return "time";
    case Axis::latitude: return "latitude";
    case Axis::longitude: return "longitude";
    default: return "other";
  }
}

std::string lower(std::string s) {
  // The cast matters because std::tolower is undefined for a negative char, which a byte above 127
  // becomes where char is signed.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// What a coordinate variable is by its attributes: the standard_name, the
// units of latitude and longitude the conventions list, a time unit
// "UNIT since DATE", or else the axis attribute.
Axis axis_of(const NetcdfReader& f, int varid) {
  // Units are compared with these spellings exactly, case included; only the "since" test and the
  // axis attribute ignore case.
  static const char* const kNorth[] = {"degrees_north", "degree_north", "degree_N",
                                       "degrees_N",     "degreeN",      "degreesN"};
  static const char* const kEast[] = {"degrees_east", "degree_east", "degree_E",
                                      "degrees_E",    "degreeE",     "degreesE"};
  // A missing attribute and an empty one both become "", so the fallback to the axis attribute
  // treats them alike. An attribute that is not a text makes text_attribute throw.
  const std::string standard = f.text_attribute(varid, "standard_name").value_or("");
  const std::string units = f.text_attribute(varid, "units").value_or("");
  const std::string axis = lower(f.text_attribute(varid, "axis").value_or(""));
  // standard_name wins over units: "latitude" with units "degrees_east" is a latitude. A
  // standard_name other than these three does not end the search, and the units may still decide.
  if (standard == "time") return Axis::time;
  if (standard == "latitude") return Axis::latitude;
  if (standard == "longitude") return Axis::longitude;
  for (const char* u : kNorth)
    if (units == u) return Axis::latitude;
  for (const char* u : kEast)
    if (units == u) return Axis::longitude;
  // The blanks on both sides are part of the match, as in "days since 1850-01-01". The date is not
  // looked at here; time_axis_months parses the whole unit.
  if (lower(units).find(" since ") != std::string::npos) return Axis::time;
  // An axis attribute alone counts when nothing else says otherwise.
  if (standard.empty() && units.empty()) {
    if (axis == "t") return Axis::time;
    if (axis == "y") return Axis::latitude;
    if (axis == "x") return Axis::longitude;
  }
  return Axis::none;
}

// The coordinate variable of dimension dimid: the one-dimensional variable
// of the dimension's name, else one named in the data variable's
// coordinates attribute; -1 when there is none.
int coordinate_of(const NetcdfReader& f, int dimid, int data_varid) {
  // Scalars and two-dimensional coordinates, such as a latitude given per grid cell, fail this
  // test, because an axis needs one value per index of its dimension.
  auto on_dim = [&](int v) {
    std::vector<int> dims = f.variable_dimensions(v);
    return dims.size() == 1 && dims[0] == dimid;
  };
  if (std::optional<int> v = f.find_variable(f.dimension_name(dimid)); v && on_dim(*v)) return *v;
  std::istringstream names(f.text_attribute(data_varid, "coordinates").value_or(""));
  // The attribute is a list separated by blanks. Names that match no variable or lie on another
  // dimension are passed over, and the first that fits wins.
  for (std::string name; names >> name;)
    if (std::optional<int> v = f.find_variable(name); v && on_dim(*v)) return *v;
  return -1;
}

}  // namespace

bool is_coordinate_of(const NetcdfReader& f, int varid, const std::string& axis) {
  return axis_word(axis_of(f, varid)) == axis;
}

// Works in three passes: the options settle their dimensions, attributes settle the rest, and then
// each axis must be found exactly once. The dimension order is free, since callers get positions
// rather than a fixed layout.
VariableAxes find_axes(const NetcdfReader& f, int varid, const NetcdfOptions& options) {
  const std::string name = f.variable_name(varid);
  const std::string where = "file \"" + f.path() + "\": variable \"" + name + "\"";
  const std::vector<int> dims = f.variable_dimensions(varid);
  VariableAxes a;
  std::string dim_list;
  for (int d : dims) {
    a.lengths.push_back(f.dimension_length(d));
    dim_list += (dim_list.empty() ? "" : ", ") + f.dimension_name(d);
  }
  // Both vectors run parallel to dims. A kind other than none goes with a coordinate id that is
  // not -1, which the end of the function relies on.
  std::vector<Axis> kind(dims.size(), Axis::none);
  std::vector<int> coordinate(dims.size(), -1);

  // The coordinates named in the options decide their dimensions.
  const std::pair<Axis, const std::string*> named[] = {{Axis::time, &options.time},
                                                       {Axis::latitude, &options.latitude},
                                                       {Axis::longitude, &options.longitude}};
  // When two options lead to the same dimension, the later one overwrites the earlier. The earlier
  // axis cannot be filled from attributes either, so the call ends in an ImportError.
  for (auto [axis, given] : named) {
    if (given->empty()) continue;
    std::optional<int> v = f.find_variable(*given);
    if (!v)
      throw ImportError("file \"" + f.path() + "\": no variable \"" + *given + "\" (given as the " +
                        axis_word(axis) + " coordinate)");
    std::vector<int> vdims = f.variable_dimensions(*v);
    // A coordinate that is not one-dimensional is sent to dims.end() as well, so it gets the same
    // error as one on a foreign dimension.
    auto at = vdims.size() == 1 ? std::find(dims.begin(), dims.end(), vdims[0]) : dims.end();
    if (at == dims.end())
      throw ImportError(where + " (dimensions " + dim_list + "): the " + axis_word(axis) +
                        " coordinate \"" + *given + "\" is not one of its dimensions");
    // The attributes of a named variable are not consulted, so an option can point at a coordinate
    // that carries none.
    kind[std::size_t(at - dims.begin())] = axis;
    coordinate[std::size_t(at - dims.begin())] = *v;
  }
  for (std::size_t k = 0; k < dims.size(); ++k) {
    if (kind[k] != Axis::none) continue;
    coordinate[k] = coordinate_of(f, dims[k], varid);
    if (coordinate[k] >= 0) kind[k] = axis_of(f, coordinate[k]);
    // An axis given in the options is taken. Another dimension whose attributes claim the same
    // axis is turned back to none, so it passes only with a length of at most 1 instead of
    // counting as a duplicate.
    bool named_elsewhere = false;
    for (auto [axis, given] : named) named_elsewhere |= !given->empty() && axis == kind[k];
    if (named_elsewhere) kind[k] = Axis::none;
  }

  std::optional<std::size_t> found[4];
  for (std::size_t k = 0; k < dims.size(); ++k) {
    if (kind[k] == Axis::none) {
      // With lengths 120 x 1 x 90 x 180, a height dimension of length 1 passes and is left out of
      // the result; with 17 heights it is refused, since nothing says which one to take.
      if (a.lengths[k] > 1)
        throw ImportError(where + " (dimensions " + dim_list + "): dimension \"" +
                          f.dimension_name(dims[k]) + "\" of length " +
                          std::to_string(a.lengths[k]) +
                          " is not a time, latitude or longitude axis; expected only those "
                          "(other dimensions of length 1)");
      continue;
    }
    // A second dimension of the same axis is refused even when its length is 1.
    std::optional<std::size_t>& slot = found[int(kind[k])];
    if (slot)
      throw ImportError(where + " (dimensions " + dim_list + "): dimensions \"" +
                        f.dimension_name(dims[*slot]) + "\" and \"" + f.dimension_name(dims[k]) +
                        "\" are both " + axis_word(kind[k]) + " axes");
    slot = k;
  }
  static const char* const kHow[] = {
      "",
      "a coordinate variable with standard_name \"time\", units \"UNIT since DATE\" or axis \"T\"",
      "a coordinate variable with standard_name \"latitude\", units \"degrees_north\" or axis "
      "\"Y\"",
      "a coordinate variable with standard_name \"longitude\", units \"degrees_east\" or axis "
      "\"X\""};
  for (Axis axis : {Axis::time, Axis::latitude, Axis::longitude})
    if (!found[int(axis)])
      throw ImportError(where + " (dimensions " + (dim_list.empty() ? "none" : dim_list) +
                        "): expected a " + axis_word(axis) + " axis (" + kHow[int(axis)] +
                        "), found none");
  // The loop above has thrown unless all three slots are filled, so each dereference has a value.
  a.time = *found[int(Axis::time)];
  a.latitude = *found[int(Axis::latitude)];
  a.longitude = *found[int(Axis::longitude)];
  a.time_variable = coordinate[a.time];
  a.latitude_variable = coordinate[a.latitude];
  a.longitude_variable = coordinate[a.longitude];
  return a;
}

std::vector<YearMonth> time_axis_months(const NetcdfReader& f, int time_variable,
                                        const std::string& data_name) {
  const std::string time_name = f.variable_name(time_variable);
  const std::string where = "file \"" + f.path() + "\": variable \"" + data_name +
                            "\": time coordinate \"" + time_name + "\"";
  const std::optional<std::string> units = f.text_attribute(time_variable, "units");
  if (!units)
    throw ImportError(where + ": expected a units attribute \"UNIT since DATE\", found none");
  // The calendar is settled before the unit because parse_time_unit needs it. Without the
  // attribute the conventions' default, "standard", applies.
  const std::string calendar_name =
      f.text_attribute(time_variable, "calendar").value_or("standard");
  const std::optional<Calendar> calendar = calendar_named(calendar_name);
  if (!calendar)
    throw ImportError(where + ": calendar \"" + calendar_name +
                      "\" is not one of standard, gregorian, proleptic_gregorian, julian, "
                      "noleap, 365_day, all_leap, 366_day, 360_day");
  TimeUnit unit;
  try {
    unit = parse_time_unit(*units, *calendar);
  } catch (const std::invalid_argument& e) {
    throw ImportError(where + ": " + e.what());
  }
  const std::vector<double> t = f.values(time_variable);
  std::vector<YearMonth> months(t.size());
  // Remembers the step that first fell in each month, so that a clash can name both steps.
  std::map<YearMonth, std::size_t> step_of;
  for (std::size_t k = 0; k < t.size(); ++k) {
    try {
      months[k] = month_of(t[k], unit, *calendar);
    } catch (const std::invalid_argument& e) {
      throw ImportError(where + ", time step " + std::to_string(k) + ": " + e.what());
    }
    // emplace leaves an existing entry alone, so at->second is the earlier step. With "days since
    // 2000-01-01", the values 0 and 20 both give January 2000, and steps 0 and 1 are reported.
    // Months out of order or with gaps between them are accepted.
    auto [at, fresh] = step_of.emplace(months[k], k);
    if (!fresh)
      throw ImportError(where + ": time steps " + std::to_string(at->second) + " and " +
                        std::to_string(k) + " both fall in " + year_month_text(months[k]) +
                        "; expected one step a month");
  }
  return months;
}

std::vector<double> position_axis(const NetcdfReader& f, int varid, bool latitude) {
  std::vector<double> v = f.values(varid);
  for (std::size_t k = 0; k < v.size(); ++k) {
    // The limits include the poles themselves. A longitude may be any finite number, so axes from
    // -180 to 180 and from 0 to 360 both pass, and the order of the values is not checked.
    if (std::isfinite(v[k]) && (!latitude || std::fabs(v[k]) <= 90)) continue;
    throw ImportError("file \"" + f.path() + "\": coordinate \"" + f.variable_name(varid) +
                      "\", index " + std::to_string(k) + ": expected a " +
                      (latitude ? "latitude from -90 to 90" : "longitude") + ", found " +
                      std::to_string(v[k]));
  }
  return v;
}

}  // namespace tarven::import
