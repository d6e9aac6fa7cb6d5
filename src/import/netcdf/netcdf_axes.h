// The time, latitude and longitude axes of a gridded data variable, found
// as the CF conventions describe them, and the months of its time axis.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/netcdf/netcdf_file.h"
#include "import/netcdf/netcdf_source.h"
#include "import/source/cf_time.h"

namespace tarven::import {

// Where the axes of a data variable are: positions in its dimension list
// and the coordinate variables that hold their values.
struct VariableAxes {
  std::vector<std::size_t> lengths;  // the variable's dimension lengths, outermost first
  std::size_t time = 0, latitude = 0, longitude = 0;  // positions in lengths
  int time_variable = -1, latitude_variable = -1, longitude_variable = -1;
};

// Finds the axes of variable varid: the coordinate variables named in
// options, else those whose axis, standard_name or units attribute says
// what they are; any other dimension must have length 1.  A variable
// without one of the three axes is an ImportError naming the file, the
// variable and what was expected.
VariableAxes find_axes(const NetcdfReader& file, int varid, const NetcdfOptions& options);

// Whether the attributes of variable varid say it is the coordinate of
// axis ("time", "latitude" or "longitude") as find_axes reads them.
bool is_coordinate_of(const NetcdfReader& file, int varid, const std::string& axis);

// The year and month of every step of the time coordinate, read in its
// units and calendar.  Two steps in one month, a unit that is not "UNIT
// since DATE" and a calendar the conventions do not define are
// ImportErrors naming the variable (data_name) and the steps.
std::vector<YearMonth> time_axis_months(const NetcdfReader& file, int time_variable,
                                        const std::string& data_name);

// The values of a latitude or longitude coordinate variable; a value that
// is not a number (or a latitude beyond the poles) is an ImportError.
std::vector<double> position_axis(const NetcdfReader& file, int varid, bool latitude);

}  // namespace tarven::import
