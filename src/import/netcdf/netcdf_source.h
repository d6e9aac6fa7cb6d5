// Station series from CF-convention monthly data in NetCDF (classic or
// NetCDF-4): in the grid form each grid cell with data becomes a station,
// in the station ("timeSeries") form each station of the station dimension.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/source/cf_time.h"
#include "import/source/source_series.h"

namespace tarven::import {

// Which variables to read.
struct NetcdfOptions {
  std::string variable;                    // the data variable (time, lat, lon) or (station, time)
  std::string latitude, longitude, time;   // coordinate names; empty: found by the CF conventions
  std::vector<std::string> missing_codes;  // further missing values (decimal texts)
};

// Reads the data variable into one station per grid cell that has at least
// one value (cells without any are counted in cells_all_missing); the grid's
// axes come along in SourceSet::grid.  A file or variable that does not fit
// is an ImportError naming the file, the variable and what was expected.
//
// A data variable on a station dimension (see station_dimension in
// netcdf_stations.h) is read in the station form instead: every station of
// the dimension becomes a station with the identifier (the variable with
// cf_role "timeseries_id", as text or a whole number, each once), the name (standard_name
// platform_name or station_name, or long_name "station name"), the latitude,
// longitude and elevation (standard_name surface_altitude, in metres) of
// the variables along the dimension; a missing position or elevation stays
// unknown, and a station without any value comes along without years.
//
// The axes are the coordinate variables named in options, else those whose
// standard_name, units or axis attribute says time, latitude or longitude;
// other dimensions must have length 1.  A time step is taken by the
// calendar month (in UTC) that its time falls in, whatever day of the month
// it is: a step that is not a monthly mean's position (the first or the
// last day of a month, say) still counts for its month, and two steps in
// one month are an error.  "months since" and "years since"
// count calendar months from the reference (whose day and time of day are
// that far into its month).  A value is missing when it is NaN, the
// _FillValue (or, without one, the library's default fill value of the type,
// except for bytes), a missing_value, outside valid_min/valid_max/
// valid_range, or equal to a missing code.  A packed value is unpacked as
// stored x scale_factor + add_offset, computed in double and rounded to the
// nearest float; a valid limit of the stored type applies to the stored
// number, one of another type to the unpacked value, and the missing codes
// to the value after unpacking.  A cell's id is "cell Y,X" (its zero-based
// indices into the latitude and longitude axes), its name its position
// such as "41.25N 12.75E".
//
// Before the library opens it, the file must be as long as its header
// says (a cut-short file is an ImportError naming what is missing), and
// the grid's number of values must neither overflow nor need more memory
// than reader_memory_limit() allows.  The units, which the parameter
// file's VUNITS carries in 8 characters on one line, lose their control
// characters and what does not fit, with a note in SourceSet::notes.
SourceSet read_netcdf(const std::string& file, const NetcdfOptions& options);

// The stations of a source in the station form, one entry each in the
// order of the station dimension.
struct StationColumns {
  std::string dimension;                               // the station dimension's name
  std::vector<std::string> ids, names;                 // empty where the file has none
  std::vector<double> latitude, longitude, elevation;  // NaN where unknown
};

// The values of the data variable as the file holds them, before they
// become stations: read_netcdf in two steps, the first of which alone
// calls the NetCDF library (and may run in a process of its own).
struct GridValues {
  std::string file, variable;              // the file and the data variable's name
  std::vector<YearMonth> months;           // the month of each time step
  SourceGrid grid;                         // the latitude and longitude axes (the grid form)
  std::optional<StationColumns> stations;  // the stations (the station form)
  std::string units;                       // the variable's units attribute, as it is
  // The grid form's (y * nx + x) * nt + t, the station form's station * nt
  // + t; NaN for a missing value.
  std::vector<float> cells;
};

// The first step of read_netcdf: the file checked and read.  Once the
// grid's size is known and checked, before any value is read,
// before_values (when given) is called with the bytes the values need.
GridValues read_grid_values(const std::string& file, const NetcdfOptions& options,
                            const std::function<void(std::uint64_t bytes)>& before_values = {});

// The second step: a station for each cell with a value, or for each
// station of the station form.
SourceSet source_stations(const GridValues& values);

}  // namespace tarven::import
