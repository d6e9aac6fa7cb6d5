// The NetCDF reader: small gridded files written through the library in
// the classic format and NetCDF-4, read back through read_netcdf and
// compared with the numbers written; the calendars and time units; the
// missing-value and packing attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "netcdf_fixture.h"

namespace tarven::tests {
namespace {

// Days before month m (0-11) in a year of 365 days.
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

TEST(NetcdfSource, ClassicFileWithFillValueGivesOneStationPerCellWithData) {
  NcGrid g;
  g.lat = {10.5, -11.5};
  g.lon = {-20.25, 0, 100};
  // The 15th of every month of 1901 and 1902 (no leap year).
  g.time.clear();
  for (int y = 0; y < 2; ++y)
    for (int m = 0; m < 12; ++m) g.time.push_back(365 * y + kDaysBefore[m] + 14);
  g.attributes = {nc_text("units", "K"), nc_numbers("_FillValue", NC_FLOAT, {1e20})};
  auto number = [](std::size_t t, std::size_t y, std::size_t x) {
    return 200.0 + 10.0 * double(y) + double(x) + 0.25 * double(t);
  };
  for (std::size_t t = 0; t < 24; ++t)
    for (std::size_t y = 0; y < 2; ++y)
      for (std::size_t x = 0; x < 3; ++x) g.values.push_back(number(t, y, x));
  auto at = [&](std::size_t t, std::size_t y, std::size_t x) -> double& {
    return g.values[(t * 2 + y) * 3 + x];
  };
  for (std::size_t t = 0; t < 24; ++t) at(t, 1, 2) = 1e20;  // a cell without any value
  at(5, 0, 1) = 1e20;
  at(3, 0, 0) = std::numeric_limits<double>::quiet_NaN();

  NetcdfOptions o;
  o.variable = "tas";
  SourceSet set = read_grid(g, o);
  EXPECT_EQ(set.units, "K");
  EXPECT_EQ(set.cells_all_missing, 1u);
  ASSERT_TRUE(set.grid);
  EXPECT_EQ(set.grid->latitude_name, "lat");
  EXPECT_EQ(set.grid->longitude_name, "lon");
  EXPECT_EQ(set.grid->latitude, g.lat);
  EXPECT_EQ(set.grid->longitude, g.lon);
  const struct {
    int line;
    std::size_t y, x;
    const char *id, *name;
  } kExpect[] = {
      {__LINE__, 0, 0, "cell 0,0", "10.5N 20.25W"}, {__LINE__, 0, 1, "cell 0,1", "10.5N 0E"},
      {__LINE__, 0, 2, "cell 0,2", "10.5N 100E"},   {__LINE__, 1, 0, "cell 1,0", "11.5S 20.25W"},
      {__LINE__, 1, 1, "cell 1,1", "11.5S 0E"},
  };
  ASSERT_EQ(set.stations.size(), std::size(kExpect));
  for (std::size_t k = 0; k < std::size(kExpect); ++k) {
    const auto& e = kExpect[k];
    SCOPED_TRACE(e.line);
    const SourceStation& s = set.stations[k];
    EXPECT_EQ(s.id, e.id);
    EXPECT_EQ(s.name, e.name);
    EXPECT_EQ(s.latitude, g.lat[e.y]);
    EXPECT_EQ(s.longitude, g.lon[e.x]);
    EXPECT_EQ(s.grid_y, e.y);
    EXPECT_EQ(s.grid_x, e.x);
    ASSERT_EQ(s.years.size(), 2u);
    EXPECT_EQ(s.years[0].year, 1901);
    EXPECT_EQ(s.years[1].year, 1902);
    EXPECT_NE(
        s.years[1].origin.find("g.nc, variable tas, " + std::string(e.id) + ", time steps 12-23"),
        std::string::npos)
        << s.years[1].origin;
    for (std::size_t t = 0; t < 24; ++t) {
      const bool missing = (t == 5 && e.y == 0 && e.x == 1) || (t == 3 && e.y == 0 && e.x == 0);
      const std::optional<float> v = value_at(s, 1901 + int(t / 12), int(t % 12) + 1);
      if (missing)
        EXPECT_FALSE(v) << "step " << t;
      else
        EXPECT_EQ(v, std::optional<float>(float(number(t, e.y, e.x)))) << "step " << t;
    }
  }
}

TEST(NetcdfSource, NetCdf4PackedShortsInAnyDimensionOrder) {
  NcGrid g;
  g.mode = NC_NETCDF4;
  g.type = NC_SHORT;
  g.variable = "t2m";
  g.order = {"height", "lat", "lon", "time"};  // an extra dimension of length 1 first
  g.lat = {41.25};
  g.lon = {12.75, -0.125};
  // Only a standard_name says latitude, only an axis longitude.
  g.lat_attributes = {nc_text("standard_name", "latitude")};
  g.lon_attributes = {nc_text("axis", "X")};
  // NetCDF-4's string attributes for the time axis.
  g.time_attributes = {nc_string("units", "months since 1950-01-01"),
                       nc_string("calendar", "360_day")};
  g.time.clear();
  for (int k = 0; k < 14; ++k) g.time.push_back(k + 0.5);  // 1950-01 to 1951-02
  g.attributes = {
      nc_numbers("scale_factor", NC_DOUBLE, {0.01}), nc_numbers("add_offset", NC_DOUBLE, {273.15}),
      nc_numbers("_FillValue", NC_SHORT, {-32767}), nc_numbers("missing_value", NC_SHORT, {-9999}),
      // In the unpacked type: compared with the unpacked value.
      nc_numbers("valid_min", NC_DOUBLE, {250})};
  for (int t = 0; t < 14; ++t)
    for (int x = 0; x < 2; ++x) g.values.push_back(137 * t - 700 + 3001 * x);
  g.values[2 * 2 + 0] = -32767;
  g.values[7 * 2 + 1] = -9999;
  g.values[9 * 2 + 0] = -2400;   // 273.15 - 24.00 = 249.15, below valid_min
  g.values[10 * 2 + 0] = -2300;  // 250.15: valid

  NetcdfOptions o;
  o.variable = "t2m";
  SourceSet set = read_grid(g, o);
  ASSERT_EQ(set.stations.size(), 2u);
  EXPECT_EQ(set.stations[0].name, "41.25N 12.75E");
  EXPECT_EQ(set.stations[1].name, "41.25N 0.125W");
  for (int x = 0; x < 2; ++x) {
    SCOPED_TRACE(x);
    const SourceStation& s = set.stations[std::size_t(x)];
    for (int t = 0; t < 14; ++t) {
      const double stored = g.values[std::size_t(t * 2 + x)];
      const bool missing = stored == -32767 || stored == -9999 || stored == -2400;
      // The packed value's meaning: stored x scale + offset, in double,
      // rounded to the nearest float.
      const std::optional<float> want =
          missing ? std::nullopt : std::optional<float>(float(stored * 0.01 + 273.15));
      EXPECT_EQ(value_at(s, 1950 + t / 12, t % 12 + 1), want) << "step " << t;
    }
  }
}

TEST(NetcdfSource, CoordinatesNamedInTheOptionsNeedNoAttributes) {
  NcGrid g;
  g.lat_attributes.clear();
  g.lon_attributes.clear();
  g.lat = {1, 2};
  g.lon = {3, 4};
  EXPECT_NE(
      read_error(g).find("dimension \"lat\" of length 2 is not a time, latitude or longitude"),
      std::string::npos)
      << read_error(g);
  NetcdfOptions o;  // no variable named: the only one of three dimensions
  o.latitude = "lat";
  o.longitude = "lon";
  SourceSet set = read_grid(g, o);
  ASSERT_EQ(set.stations.size(), 4u);
  EXPECT_EQ(set.stations[3].latitude, 2);
  EXPECT_EQ(set.stations[3].longitude, 4);
  EXPECT_EQ(value_at(set.stations[3], 1901, 1), 3.0f);  // the fourth value written
}

// Names of cells on float-stored axes: the fewest decimals (at most four)
// that give back the float, hemisphere letters, at most 18 characters.
TEST(NetcdfSource, CellNamesAreShortPositions) {
  NcGrid g;
  g.position_type = NC_FLOAT;
  g.lat = {41.05, -89.9375, 0, 12.34567};
  g.lon = {-0.1, 179.9375, 359.5, 123.45678};
  const char* const kExpect[] = {"41.05N 0.1W", "89.9375S 179.9375E", "0N 359.5E",
                                 "12.3457N 123.4568E"};
  SourceSet set = read_grid(g);
  ASSERT_EQ(set.stations.size(), 16u);
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(kExpect[k]);
    const SourceStation& s = set.stations[k * 4 + k];
    EXPECT_EQ(s.name, kExpect[k]);
    EXPECT_LE(s.name.size(), 18u);
    // The position is the file's float, as a double.
    EXPECT_EQ(s.latitude, double(float(g.lat[k])));
    EXPECT_EQ(s.longitude, double(float(g.lon[k])));
  }
}

// The month each time value falls in, for every calendar and kind of time
// unit; the expected months are worked out in the comments.
TEST(NetcdfSource, CalendarsAndTimeUnitsGiveTheMonthOfEachStep) {
  struct YM {
    int year, month;
  };
  const struct {
    int line;
    const char* calendar;  // nullptr: no calendar attribute (standard)
    const char* units;
    std::vector<double> times;
    std::vector<YM> months;
  } kExpect[] = {
      // 1901-01-01 + 59 days is Mar 1 (31 + 28); 1901-1904 hold 1461 days (1904
      // is a leap year), so day 1519 is 1905-01-01 + 58 = Feb 28.
      {__LINE__, nullptr, "days since 1901-01-01", {59, 1519}, {{1901, 3}, {1905, 2}}},
      {__LINE__, "standard", "days since 1901-01-01", {59, 1519}, {{1901, 3}, {1905, 2}}},
      {__LINE__, "Gregorian", "days since 1901-01-01", {59, 1519}, {{1901, 3}, {1905, 2}}},
      // 365-day years: 1519 = 4 x 365 + 59, Mar 1 again.
      {__LINE__, "noleap", "days since 1901-01-01", {59, 1519}, {{1901, 3}, {1905, 3}}},
      {__LINE__, "365_day", "days since 1901-01-01", {59, 1519}, {{1901, 3}, {1905, 3}}},
      // 366-day years: day 59 is Feb 29; 1519 = 4 x 366 + 55, Feb 25.
      {__LINE__, "all_leap", "days since 1901-01-01", {59, 1519}, {{1901, 2}, {1905, 2}}},
      {__LINE__, "366_day", "days since 1901-01-01", {59, 1519}, {{1901, 2}, {1905, 2}}},
      // 30-day months: day 30 is Feb 1, day 360 the next year's Jan 1.
      {__LINE__,
       "360_day",
       "days since 1901-01-01",
       {29, 30, 359, 360},
       {{1901, 1}, {1901, 2}, {1901, 12}, {1902, 1}}},
      // 1900 is a leap year of the Julian calendar (Feb 29 is day 59), not of
      // the Gregorian one (day 59 is Mar 1).
      {__LINE__, "julian", "days since 1900-01-01", {59}, {{1900, 2}}},
      {__LINE__, "standard", "days since 1900-01-01", {59}, {{1900, 3}}},
      {__LINE__, "proleptic_gregorian", "days since 1900-01-01", {59}, {{1900, 3}}},
      // Before 1582 the standard calendar is Julian: 1500 is a leap year.
      {__LINE__, "standard", "days since 1500-01-01", {59}, {{1500, 2}}},
      {__LINE__, "proleptic_gregorian", "days since 1500-01-01", {59}, {{1500, 3}}},
      // Oct 1-4 1582 are days 0-3, then Oct 15 is day 4: Oct 31 day 20, Nov 1
      // day 21; without the gap Oct 22 is day 21 and Nov 1 day 31.
      {__LINE__, "standard", "days since 1582-10-01", {20, 21}, {{1582, 10}, {1582, 11}}},
      {__LINE__,
       "proleptic_gregorian",
       "days since 1582-10-01",
       {21, 31},
       {{1582, 10}, {1582, 11}}},
      // Back across the gap: day -1 is Oct 4, day -5 Sep 30.
      {__LINE__, "standard", "days since 1582-10-15", {-5, -1}, {{1582, 9}, {1582, 10}}},
      // Year 0 is a year of the proleptic Gregorian calendar and of noleap.
      {__LINE__, "proleptic_gregorian", "days since 0001-01-01", {-1}, {{0, 12}}},
      {__LINE__, "noleap", "days since 0000-01-01", {-1}, {{-1, 12}}},
      // 20:00 at UTC-6 is Feb 1 02:00 UTC; three hours earlier is Jan 31.
      {__LINE__,
       "standard",
       "hours since 1901-01-31 20:00:00 -6:00",
       {-3, 0},
       {{1901, 1}, {1901, 2}}},
      // 00:00 at UTC+1:30 is Dec 31 22:30 UTC: one hour later is still 1900.
      {__LINE__,
       "standard",
       "hours since 1901-01-01 00:00:00 +0130",
       {1, 2},
       {{1900, 12}, {1901, 1}}},
      // 06:00 at UTC+7 is Jan 31 23:00 UTC; 1.5 hours later is Feb 1.
      {__LINE__,
       "standard",
       "days since 1901-02-01 06:00 +07:00",
       {0, 0.0625},
       {{1901, 1}, {1901, 2}}},
      {__LINE__, "standard", "seconds since 1901-02-01T00:00:00Z", {-1, 0}, {{1901, 1}, {1901, 2}}},
      // January holds 31 x 1440 = 44640 minutes.
      {__LINE__,
       "standard",
       "minutes since 1901-01-01 00:00",
       {44639, 44640},
       {{1901, 1}, {1901, 2}}},
      {__LINE__, "noleap", "DAYS since 1901-1-1 00:00:00.0 UTC", {31}, {{1901, 2}}},
      {__LINE__, "standard", "d since 1901-01-01", {0}, {{1901, 1}}},
      // Calendar months from the reference month; years of twelve of them.
      {__LINE__,
       "standard",
       "months since 1901-01-01",
       {-1, 0.5, 11.99, 12},
       {{1900, 12}, {1901, 1}, {1901, 12}, {1902, 1}}},
      {__LINE__, "360_day", "months since 1901-01-01", {1.5, 25}, {{1901, 2}, {1903, 2}}},
      {__LINE__, "standard", "years since 1901-01-01", {0.5, 1}, {{1901, 7}, {1902, 1}}},
      // A reference on Jan 16 lies 15/31 into January: +0.5 month is still
      // January, +0.6 month February.
      {__LINE__, "standard", "months since 1901-01-16", {0.5}, {{1901, 1}}},
      {__LINE__, "standard", "months since 1901-01-16", {0.6}, {{1901, 2}}},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    NcGrid g;
    g.time = e.times;
    g.time_attributes = {nc_text("units", e.units)};
    if (e.calendar) g.time_attributes.push_back(nc_text("calendar", e.calendar));
    SourceSet set;
    try {
      set = read_grid(g);
    } catch (const import::ImportError& error) {
      ADD_FAILURE() << error.what();
      continue;
    }
    ASSERT_EQ(set.stations.size(), 1u);
    EXPECT_EQ(value_count(set.stations[0]), int(e.times.size()));
    for (std::size_t k = 0; k < e.months.size(); ++k)
      EXPECT_EQ(value_at(set.stations[0], e.months[k].year, e.months[k].month), float(k))
          << "step " << k << " in " << e.months[k].year << "-" << e.months[k].month;
  }
}

// The values of one cell of each type and attribute set.
TEST(NetcdfSource, MissingValueAttributesPackingAndMissingCodes) {
  using V = std::optional<float>;
  const V n = std::nullopt;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    int line;
    nc_type type;
    std::vector<NcAttribute> attributes;
    std::vector<std::string> codes;
    std::vector<double> stored;
    std::vector<V> expected;
  } kExpect[] = {
      // Bytes have no default fill value: -127 is a value.
      {__LINE__, NC_BYTE, {}, {}, {-127, 5}, {-127.0f, 5.0f}},
      // Without a _FillValue the library's default one (-32767) is missing.
      {__LINE__, NC_SHORT, {}, {}, {-32767, 7}, {n, 7.0f}},
      {__LINE__,
       NC_INT,
       {nc_numbers("missing_value", NC_INT, {-999, -998})},
       {},
       {-999, -998, -997},
       {n, n, -997.0f}},
      {__LINE__,
       NC_DOUBLE,
       {nc_numbers("valid_range", NC_DOUBLE, {0, 100})},
       {},
       {-1, 0, 100, 101, 0.1},
       {n, 0.0f, 100.0f, n, 0.1f}},
      {__LINE__,
       NC_FLOAT,
       {nc_numbers("valid_min", NC_FLOAT, {0}), nc_numbers("valid_max", NC_FLOAT, {10})},
       {},
       {-0.5, 10.5, 3.25},
       {n, n, 3.25f}},
      // A float fill value is the float nearest to the attribute's number,
      // also when the attribute is a double.
      {__LINE__,
       NC_FLOAT,
       {nc_numbers("_FillValue", NC_FLOAT, {-99.9})},
       {},
       {-99.9, 5},
       {n, 5.0f}},
      {__LINE__,
       NC_FLOAT,
       {nc_numbers("missing_value", NC_DOUBLE, {-99.9})},
       {},
       {-99.9, 5},
       {n, 5.0f}},
      {__LINE__, NC_FLOAT, {nc_numbers("_FillValue", NC_FLOAT, {nan})}, {}, {nan, 1}, {n, 1.0f}},
      {__LINE__, NC_FLOAT, {}, {"-99.9", "+1e30"}, {-99.9, 1e30, 2}, {n, n, 2.0f}},
      // A valid range of the stored type limits the stored numbers; a float
      // scale_factor is taken as the double of that float (0.5 exactly).
      {__LINE__,
       NC_SHORT,
       {nc_numbers("valid_range", NC_SHORT, {0, 1000}),
        nc_numbers("scale_factor", NC_FLOAT, {0.5})},
       {},
       {-1, 0, 1000, 1001},
       {n, 0.0f, 500.0f, n}},
      // Missing codes are compared with the unpacked value: 999 x 0.1 is the
      // float nearest to 99.9.
      {__LINE__,
       NC_SHORT,
       {nc_numbers("scale_factor", NC_DOUBLE, {0.1})},
       {"99.9"},
       {999, 998},
       {n, float(998 * 0.1)}},
      {__LINE__, NC_SHORT, {nc_numbers("add_offset", NC_DOUBLE, {-0.5})}, {}, {3}, {2.5f}},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    NcGrid g;
    g.type = e.type;
    g.attributes = e.attributes;
    g.values = e.stored;
    g.time_attributes = {nc_text("units", "months since 1901-01-01")};
    g.time.clear();
    for (std::size_t k = 0; k < e.stored.size(); ++k) g.time.push_back(double(k) + 0.5);
    NetcdfOptions o;
    o.missing_codes = e.codes;
    SourceSet set = read_grid(g, o);
    std::vector<V> got;
    for (std::size_t k = 0; k < e.stored.size(); ++k)
      got.push_back(set.stations.empty() ? n : value_at(set.stations[0], 1901, int(k) + 1));
    EXPECT_EQ(got, e.expected);
  }
}

}  // namespace
}  // namespace tarven::tests
