// How the stored numbers of a NetCDF data variable become monthly values:
// the missing-value attributes, packing, and the user's missing codes.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "import/netcdf/netcdf_file.h"

namespace tarven::import {

// The rules of one data variable, read from its attributes.
class ValueRules {
 public:
  // Reads _FillValue, missing_value, valid_min, valid_max, valid_range,
  // scale_factor and add_offset of varid, and the missing codes (decimal
  // texts); a code that is not a number is an ImportError.
  ValueRules(const NetcdfReader& file, int varid, const std::vector<std::string>& missing_codes);

  // The monthly value of a stored number, or nothing when it is missing:
  // NaN, the fill value (the library's default one for the type when the
  // variable has none, except for bytes), a missing_value, outside the
  // valid range, or equal to a missing code after unpacking.  The value is
  // stored x scale_factor + add_offset in double, rounded to the nearest
  // float.
  std::optional<float> value(double stored) const;

 private:
  nc_type type_ = NC_NAT;
  std::vector<double> missing_;  // fill and missing values, in the stored type
  double valid_min_ = -INFINITY, valid_max_ = INFINITY;
  bool valid_on_stored_min_ = true, valid_on_stored_max_ = true;
  double scale_ = 1, offset_ = 0;
  bool packed_ = false;
  std::vector<float> codes_;
};

}  // namespace tarven::import
