// Gridded NetCDF files that do not fit: each an ImportError that names the
// file, the variable and what was expected.
#include <gtest/gtest.h>

#include <functional>

#include "netcdf_fixture.h"

namespace tarven::tests {
namespace {

// Builds a small grid per table row, lets the row spoil one aspect of the grid or its options, and
// checks that the error text from the read contains the fragments listed. The rows run from a
// wrong variable name through calendars, time units and reference dates to axes, coordinate ranges
// and values. The last part bypasses the grid fixture and reads a plain text file directly,
// comparing the whole message.
TEST(NetcdfSource, BadFilesAreErrorsNamingTheFileVariableAndWhatWasExpected) {
  using Change = std::function<void(NcGrid&, NetcdfOptions&)>;
  const struct {
    // Traced in the loop below, so that a failure points at its row and not at the shared loop.
    int line;
    Change change;
    // Fragments that must all occur in the message; their order and the text between them are not
    // checked.
    std::vector<const char*> expected;
  } kExpect[] = {
      {__LINE__, [](NcGrid&, NetcdfOptions& o) { o.variable = "pr"; }, {"no variable \"pr\""}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) {
         g.order = {"band", "lat", "lon"};
       },
       {"variable \"tas\" (dimensions band, lat, lon): expected a time axis"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.time_attributes.push_back(nc_text("calendar", "lunar")); },
       {"variable \"tas\": time coordinate \"time\": calendar \"lunar\" is not one of"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.time_attributes = time_axis("days"); },
       {"time coordinate \"time\": time unit \"days\": expected \"since\""}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) {
         // This one has its "since" and a good date, so that only the unit is at fault.
         g.time_attributes = time_axis("fortnights since 1901-01-01");
       },
       {"expected \"UNIT since DATE\""}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.time_attributes = time_axis("days since January 1901"); },
       {"expected a reference date YEAR-MONTH-DAY"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.time_attributes = time_axis("days since 1901-01-01 12"); },
       {"expected a time of day"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.time_attributes = time_axis("days since 1582-10-10"); },
       {"1582-10-05 to 1582-10-14 are not days of the standard calendar"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) {
         g.time_attributes = time_axis("days since 1901-02-29", "noleap");
       },
       {"there is no day 1901-2-29"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.time_attributes = time_axis("days since 0000-01-01"); },
       {"the years of this calendar start at 1"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.time_attributes.clear(); },
       {"expected a time axis"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.time_attributes = {nc_text("axis", "T")}; },
       {"time coordinate \"time\": expected a units attribute"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) {
         // Days 14 and 20 after 1901-01-01 are the 15th and the 21st of January; a year has one
         // value a month, so the second step has no place.
         g.time = {14, 20};
       },
       {"variable \"tas\": time coordinate \"time\": time steps 0 and 1 both fall in 1901-01"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) {
         // Without attributes the name "lat" alone does not make a latitude axis.
         g.lat = {1, 2};
         g.lat_attributes.clear();
       },
       {"dimension \"lat\" of length 2 is not a time, latitude or longitude axis"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.lat = {95}; },
       {"coordinate \"lat\", index 0: expected a latitude from -90 to 90"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) {
         // 1e300 is finite as a double but far above the largest float, about 3.4e38, so the grid
         // must be stored as doubles to carry it.
         g.type = NC_DOUBLE;
         g.values = {1e300};
       },
       {"variable \"tas\", time step 0, cell 0,0: the value is not a finite float"}},
      {__LINE__,
       [](NcGrid&, NetcdfOptions& o) { o.missing_codes = {"abc"}; },
       {"missing code \"abc\": expected a number"}},
      {__LINE__,
       [](NcGrid&, NetcdfOptions& o) { o.time = "t"; },
       {"no variable \"t\" (given as the time coordinate)"}},
      {__LINE__,
       [](NcGrid& g, NetcdfOptions&) { g.lon_attributes = {nc_text("units", "degrees_north")}; },
       {"dimensions \"lat\" and \"lon\" are both latitude axes"}},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    // Fresh for each row, so that no change reaches the next one.
    NcGrid g;
    NetcdfOptions o;
    e.change(g, o);
    const std::string message = read_error(g, o);
    EXPECT_NE(message.find("file \""), std::string::npos) << message;
    EXPECT_NE(message.find("g.nc\""), std::string::npos) << message;
    for (const char* want : e.expected) EXPECT_NE(message.find(want), std::string::npos) << message;
  }

  // A file that is not NetCDF: the library's own message, with the file.
  TempDir dir;
  dir.write("text.nc", "station,value\n1,2\n");
  try {
    import::read_netcdf(dir.file("text.nc"), {});
    // Reached only if the read returns; without it, a read that throws nothing would pass
    // unnoticed.
    ADD_FAILURE() << "a text file read as NetCDF";
  } catch (const import::ImportError& e) {
    // The wording comes from nc_strerror, so the check follows whatever text the linked library
    // gives.
    EXPECT_EQ(std::string(e.what()),
              "file \"" + dir.file("text.nc") + "\": cannot be opened: " + nc_strerror(NC_ENOTNC));
  }
}

}  // namespace
}  // namespace tarven::tests
