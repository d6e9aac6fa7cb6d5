// The station ("timeSeries") form of NetCDF sources: files written through
// the NetCDF C library in the layouts CF and tarven-network's summary.nc
// use, read through the reader process; every value the 32-bit float of
// the number the file was given, the identifiers, names, positions and
// elevations of the station variables; and the files that do not fit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "import/netcdf/netcdf_reader_process.h"
#include "import_test_support.h"
#include "netcdf_fixture.h"

namespace tarven::tests {
namespace {

// Two years of mid-month times in days since 1901-01-01 (1901 and 1902
// are common years).
std::vector<double> two_years_of_months() {
  const int month_start[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  std::vector<double> t;
  // Each time is the 15th of its month, counted from day 0 = 1901-01-01: the year's days, the days
  // before the month, then 14. February 1902 gives 365 + 31 + 14 = 410. The fixed 365 holds only
  // because neither year is a leap year.
  for (int y = 0; y < 2; ++y)
    for (int m = 0; m < 12; ++m) t.push_back(365 * y + month_start[m] + 14);
  return t;
}

// Three stations of two years: a value with many decimals at every month
// (not exact in a float), the second station all missing (the fill value
// -999); positions with a decimal, elevations in metres.
NcStations three_stations() {
  NcStations s;
  s.time = two_years_of_months();
  // The lists from here to the elevations run in parallel: entry k of each belongs to station k,
  // so a station added to one must be added to all of them.
  s.ids = {"UKM00003354", "BRM00082332", "DEM00010384"};
  s.names = {"NOTTINGHAM WATNALL", "MANAUS", "BERLIN-TEMPELHOF"};
  s.lat = {53.0, -3.1, 52.5};
  s.lon = {-1.2, -60.0, 13.4};
  s.elevation = {117, 72, 48};
  // This must stay equal to the -999 written for the second station below, or that station would
  // come back with values. It is appended after whatever attributes the struct starts with; two of
  // the cases below replace element 0 by its index.
  s.attributes.push_back(nc_numbers("_FillValue", NC_FLOAT, {-999}));
  // Values lie station by station, month t of station k at k * 24 + t. Station 2 at t = 3 holds
  // 10.246913578 + 1.11 = 11.356913578.
  for (int k = 0; k < 3; ++k)
    for (int t = 0; t < 24; ++t) s.values.push_back(k == 1 ? -999 : 5.123456789 * k + 0.37 * t);
  return s;
}

TEST(NetcdfStations, EveryLayoutGivesTheStationsWithTheirVariablesAndValues) {
  struct Case {
    const char* what;
    std::function<void(NcStations&)> change;
    // What the case expects back: without elevation each station's elevation is NaN, without ids
    // its name serves as its identifier.
    bool elevation = true, ids = true;
  };
  const Case kCases[] = {
      {"NetCDF-4, string identifiers, character names, (station, time)", [](NcStations&) {}},
      {"classic, character identifiers and names, (time, station), cf_role alone",
       [](NcStations& s) {
         // The classic format has no string type, so the identifiers have to be characters here.
         s.mode = 0;
         s.id_type = NC_CHAR;
         s.time_first = true;
         s.global = {};
         s.attributes[0] = nc_text("coordinates", "lat lon");
       }},
      {"summary.nc's conventions: numbered stations, doubles",
       [](NcStations& s) {
         // The numbers are given as texts but stored as integers, and must come back as the same
         // texts, "301" without padding or decimals.
         s.ids = {"301", "322", "10384"};
         s.id_name = "station_number";
         s.id_type = NC_INT;
         s.name_name = "name";
         s.name_attributes = {nc_text("long_name", "station name")};
         s.lat_name = "latitude";
         s.lon_name = "longitude";
         s.elevation_name = "elevation";
         s.global = {nc_text("Conventions", "CF-1.8")};
         s.type = NC_DOUBLE;
         // The whole list is replaced, so the fill value is given again, now as a double: NetCDF
         // wants _FillValue in the type of its variable.
         s.attributes = {nc_text("coordinates", "latitude longitude"),
                         nc_numbers("_FillValue", NC_DOUBLE, {-999})};
       }},
      {"the coordinates alone: no identifier, string names, no elevation",
       [](NcStations& s) {
         s.id_name = "";
         s.elevation_name = "";
         s.name_type = NC_STRING;
         s.global = {};
         // Units alone tell latitude from longitude here. The coordinates attribute names lon
         // first, so a reader that went by the order of the names would swap the two.
         s.lat_attributes = {nc_text("units", "degrees_north")};
         s.lon_attributes = {nc_text("units", "degrees_east")};
         s.attributes[0] = nc_text("coordinates", "lon lat");
       },
       false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Built afresh for each case, so that no change carries over to the next.
    NcStations s = three_stations();
    c.change(s);
    TempDir dir;
    write_nc_stations(dir.file("st.nc"), s);
    NetcdfOptions o;
    o.variable = "tas";
    const SourceSet set = import::read_netcdf_in_reader_process(dir.file("st.nc"), o);
    EXPECT_FALSE(set.grid.has_value());
    // The station without values is not counted here; it stays among the three stations, with no
    // years.
    EXPECT_EQ(set.cells_all_missing, 0u);
    ASSERT_EQ(set.stations.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE("station " + std::to_string(k));
      const SourceStation& st = set.stations[k];
      EXPECT_EQ(st.id, c.ids ? s.ids[k] : s.names[k]);
      EXPECT_EQ(st.name, s.names[k]);
      // Exact comparison: the position has to come through as a double, since -3.1 passed through
      // a float would differ.
      EXPECT_EQ(st.latitude, s.lat[k]);
      EXPECT_EQ(st.longitude, s.lon[k]);
      if (c.elevation)
        EXPECT_EQ(st.elevation, s.elevation[k]);
      else
        EXPECT_TRUE(std::isnan(st.elevation));
      EXPECT_FALSE(st.grid_y.has_value());
      if (k == 1) {
        EXPECT_TRUE(st.years.empty());  // all missing: left to the run folder to leave out
        continue;
      }
      ASSERT_EQ(st.years.size(), 2u);
      ASSERT_EQ(value_count(st), 24);
      for (int t = 0; t < 24; ++t) {
        const float want = float(s.values[k * 24 + std::size_t(t)]);
        // Step 13 is month 13 % 12 + 1 = 2 of year 1901 + 13 / 12 = 1902.
        const std::optional<float> got = value_at(st, 1901 + t / 12, t % 12 + 1);
        ASSERT_TRUE(got.has_value()) << t;
        // Comparing bits allows no tolerance, and tells 0 from -0 as well.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*got), std::bit_cast<std::uint32_t>(want))
            << "step " << t << ": " << *got << " for " << want;
      }
    }
  }
}

TEST(NetcdfStations, AFileThatDoesNotFitTheStationFormSaysWhatIsMissing) {
  struct Case {
    const char* what;
    std::function<void(NcStations&)> change;
    const char* message;
  };
  const Case kCases[] = {
      {"the data variable misses the identifiers' dimension",
       [](NcStations& s) { s.data_dimension = "site"; },
       "file \"st.nc\": variable \"tas\" (dimensions site, time): expected the station dimension "
       "\"station\" of \"station_id\" (cf_role timeseries_id) among its dimensions, found none"},
      {"a timeSeries file without any station dimension",
       [](NcStations& s) {
         // Both ways to a station dimension are taken away, the cf_role and the coordinates
         // attribute, while the featureType still promises one.
         s.data_dimension = "site";
         s.id_attributes = {};
         s.attributes = {};
       },
       "file \"st.nc\": variable \"tas\" (dimensions site, time): the file's featureType is "
       "\"timeSeries\"; expected a station dimension (that of a variable with cf_role "
       "\"timeseries_id\", or the one that the latitude and longitude of its coordinates "
       "attribute lie along), found none"},
      {"the coordinates name a variable the file does not have",
       [](NcStations& s) { s.attributes = {nc_text("coordinates", "lat lon height")}; },
       "file \"st.nc\": variable \"tas\" (dimensions station, time): its coordinates attribute "
       "names \"height\", expected a variable of that name, found none"},
      {"no latitude variable says what it is",
       [](NcStations& s) { s.lat_attributes = {nc_text("long_name", "y")}; },
       "file \"st.nc\": variable \"tas\" (dimensions station, time): expected a latitude "
       "variable along its station dimension \"station\" (standard_name \"latitude\" or units "
       "\"degrees_north\"), found none"},
      {"no time axis", [](NcStations& s) { s.time_attributes = {nc_text("long_name", "time")}; },
       "file \"st.nc\": variable \"tas\" (dimensions station, time): expected a time axis (a "
       "coordinate variable with standard_name \"time\" or units \"UNIT since DATE\"), found "
       "none"},
      {"elevations in feet",
       [](NcStations& s) {
         // The standard_name stays, so the variable still counts as an elevation and only its unit
         // is wrong.
         s.elevation_attributes = {nc_text("standard_name", "surface_altitude"),
                                   nc_text("units", "ft")};
       },
       "file \"st.nc\": variable \"alt\": expected an elevation in metres (units \"m\"), found "
       "units \"ft\""},
      {"identifiers of fractional numbers",
       [](NcStations& s) {
         s.id_type = NC_DOUBLE;
         s.ids = {"1.5"};
       },
       "file \"st.nc\": variable \"station_id\": expected station identifiers as texts or whole "
       "numbers, found double values"},
      {"an identifier twice",
       [](NcStations& s) {
         // The equal identifiers are not neighbours, so comparing each station with the one before
         // it would miss them. The message counts stations from 0.
         s.ids = {"S1", "S2", "S1"};
         s.names = {"A", "B", "C"};
         s.lat = s.lon = s.elevation = {1, 2, 3};
       },
       "file \"st.nc\": stations 0 and 2 of dimension \"station\" both have the identifier "
       "\"S1\"; expected each identifier once"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Starts from the struct's own defaults, not from three_stations, and each case spoils them in
    // its own way.
    NcStations s;
    c.change(s);
    TempDir dir;
    write_nc_stations(dir.file("st.nc"), s);
    NetcdfOptions o;
    o.variable = "tas";
    // The whole text has to match, not a part of it, and it names the file as "st.nc" although the
    // reader is given the path inside the temporary folder.
    EXPECT_EQ(
        import_error(dir, [&] { import::read_netcdf_in_reader_process(dir.file("st.nc"), o); }),
        c.message);
  }
}

}  // namespace
}  // namespace tarven::tests
