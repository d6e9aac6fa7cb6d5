// How the stored numbers of a NetCDF data variable become monthly values.
#include "import/netcdf/netcdf_values.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace tarven::import {
namespace {

// v as the stored type holds it: an attribute's number rounded to a float
// for a float variable; other types keep it (an integer attribute of an
// integer variable is exact in a double).
double as_stored(double v, nc_type type) {
  return type == NC_FLOAT && std::fabs(v) <= FLT_MAX ? double(float(v)) : v;
}

// The library's default fill value of a type, nothing for bytes (whose
// every value can be data) and for types without one.
std::optional<double> default_fill(nc_type type) {
  switch (type) {
    case NC_SHORT: return NC_FILL_SHORT;
    case NC_USHORT: return NC_FILL_USHORT;
    case NC_INT: return NC_FILL_INT;
    case NC_UINT: return NC_FILL_UINT;
    case NC_INT64: return double(NC_FILL_INT64);
    case NC_UINT64: return double(NC_FILL_UINT64);
    case NC_FLOAT: return double(NC_FILL_FLOAT);
    case NC_DOUBLE: return NC_FILL_DOUBLE;
    default: return std::nullopt;
  }
}

// The one number of attribute name of varid, if it has one.
std::optional<double> single_number(const NetcdfReader& f, int varid, const char* name) {
  std::optional<NumberAttribute> a = f.number_attribute(varid, name);
  if (!a) return std::nullopt;
  if (a->values.size() != 1)
    throw ImportError("file \"" + f.path() + "\": variable \"" + f.variable_name(varid) +
                      "\": attribute \"" + name + "\": expected one number, found " +
                      std::to_string(a->values.size()));
  return a->values[0];
}

}  // namespace

ValueRules::ValueRules(const NetcdfReader& f, int varid,
                       const std::vector<std::string>& missing_codes)
    : type_(f.variable_type(varid)) {
  if (std::optional<NumberAttribute> fill = f.number_attribute(varid, "_FillValue")) {
    for (double v : fill->values) missing_.push_back(as_stored(v, type_));
  } else if (std::optional<double> d = default_fill(type_)) {
    missing_.push_back(*d);
  }
  if (std::optional<NumberAttribute> m = f.number_attribute(varid, "missing_value"))
    for (double v : m->values) missing_.push_back(as_stored(v, type_));

  // A valid limit of the stored type applies to the stored number, one of
  // another type (the unpacked one) to the unpacked value.
  auto limit = [&](const NumberAttribute& a, std::size_t k, double& dest, bool& on_stored) {
    on_stored = a.type == type_;
    dest = on_stored ? as_stored(a.values[k], type_) : a.values[k];
  };
  if (std::optional<NumberAttribute> r = f.number_attribute(varid, "valid_range")) {
    if (r->values.size() != 2)
      throw ImportError("file \"" + f.path() + "\": variable \"" + f.variable_name(varid) +
                        "\": attribute \"valid_range\": expected two numbers, found " +
                        std::to_string(r->values.size()));
    limit(*r, 0, valid_min_, valid_on_stored_min_);
    limit(*r, 1, valid_max_, valid_on_stored_max_);
  }
  if (std::optional<NumberAttribute> lo = f.number_attribute(varid, "valid_min"))
    limit(*lo, 0, valid_min_, valid_on_stored_min_);
  if (std::optional<NumberAttribute> hi = f.number_attribute(varid, "valid_max"))
    limit(*hi, 0, valid_max_, valid_on_stored_max_);

  std::optional<double> scale = single_number(f, varid, "scale_factor");
  std::optional<double> offset = single_number(f, varid, "add_offset");
  packed_ = scale || offset;
  scale_ = scale.value_or(1);
  offset_ = offset.value_or(0);

  for (const std::string& code : missing_codes) {
    std::string_view text = code;
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
      throw ImportError("file \"" + f.path() + "\": variable \"" + f.variable_name(varid) +
                        "\": missing code \"" + code + "\": expected a number");
    codes_.push_back(float(v));
  }
}

std::optional<float> ValueRules::value(double stored) const {
  if (std::isnan(stored)) return std::nullopt;
  for (double m : missing_)
    if (stored == m) return std::nullopt;
  const double unpacked = packed_ ? stored * scale_ + offset_ : stored;
  if ((valid_on_stored_min_ ? stored : unpacked) < valid_min_) return std::nullopt;
  if ((valid_on_stored_max_ ? stored : unpacked) > valid_max_) return std::nullopt;
  // A finite number beyond the floats is an infinity, for the caller to reject.
  const float v =
      std::fabs(unpacked) <= FLT_MAX ? float(unpacked) : float(unpacked > 0 ? INFINITY : -INFINITY);
  for (float c : codes_)
    if (v == c) return std::nullopt;
  return v;
}

}  // namespace tarven::import
