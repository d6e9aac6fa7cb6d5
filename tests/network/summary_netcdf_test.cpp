// summary.nc from a merged summary written by hand: nan, inf, empty fields,
// the flag codes and the station-per-month layout read back through the
// library; summaries that do not fit, each an error naming the line and the
// column, with no file left behind.
#include "network/summary/summary_netcdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "netcdf_fixture.h"
#include "tables/csv.h"
#include "tables/tables.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// The summary's header line without its line end.
std::string header_line() {
  // The header constant is cut at its first CR, so a test can append more column names before
  // adding its own LF. Without a CR, find would give npos and substr would keep the whole text.
  std::string h = kSummaryHeader;
  return h.substr(0, h.find('\r'));
}

TEST(SummaryNetcdf, NanInfinitiesEmptyFieldsAndFlagsAlongStationAndMonth) {
  TempDir dir;
  // Three rows for a grid of four cells. The month 7 row comes before the month 1 row, so the axis
  // must be sorted rather than follow the rows. The quoted name holds a comma, and the rows of
  // month 1 leave the nine fields after the status empty.
  dir.write("summary.csv",
            header_line() + "\n" +
                "7,\"A, B\",1.5,-2.5,100,PREC,7,30,28,0.1,nan,analysed,inf,-inf,nan,1e-05,0.25,"
                "0.1234567890123456,1,true,false\n"
                "7,\"A, B\",1.5,-2.5,100,PREC,1,30,30,2,0,skipped: variance too small,,,,,,,,,\n"
                "9,N,0,0,0,HONY,1,1,1,0,3,analysed,,,,,,,,,\n");
  network::write_summary_file(dir.path() / "summary.csv", "", dir.path() / "summary.nc");
  NcFile nc(dir.path() / "summary.nc");
  ASSERT_EQ(nc.dimension("station"), 2u);
  ASSERT_EQ(nc.dimension("month"), 2u);
  EXPECT_EQ(nc.values("month"), (std::vector<double>{1, 7}));
  // Station 7 has two rows but one place on the station axis, and its position and elevation are
  // held once per station, not per month.
  EXPECT_EQ(nc.values("station_number"), (std::vector<double>{7, 9}));
  EXPECT_EQ(nc.values("latitude"), (std::vector<double>{1.5, 0}));
  EXPECT_EQ(nc.values("elevation"), (std::vector<double>{100, 0}));

  const double inf = INFINITY, nan = NAN;
  // The fill values are widened to double because values() is compared as doubles; the widening is
  // exact, so equality still holds.
  const double byte_fill = NC_FILL_BYTE, int_fill = NC_FILL_INT, float_fill = NC_FILL_FLOAT;
  // Index 2 s + m: station s (7, 9), month m (1, 7); station 9 has no month 7.
  const struct {
    int line;
    const char* variable;
    // Variables stored as floats are expected with an f suffix: 0.1 read back from a float is 0.1f
    // widened, which is not the double 0.1. The p-values are stored as doubles and must keep all
    // their digits.
    std::vector<double> values;
  } kExpect[] = {
      {__LINE__, "variable", {2, 2, 7, byte_fill}},  // PREC is code 2, HONY code 7
      {__LINE__, "entries", {30, 30, 1, int_fill}},
      {__LINE__, "selected", {30, 28, 1, int_fill}},
      {__LINE__, "mean", {2, 0.1f, 0, float_fill}},
      {__LINE__, "sd", {0, nan, 3, float_fill}},
      {__LINE__, "status", {2, 1, 1, byte_fill}},
      {__LINE__, "frequency", {float_fill, inf, float_fill, float_fill}},
      {__LINE__, "period", {float_fill, -inf, float_fill, float_fill}},
      {__LINE__, "r_square", {float_fill, nan, float_fill, float_fill}},
      {__LINE__, "amplitude", {float_fill, 1e-05f, float_fill, float_fill}},
      {__LINE__, "f_p_value", {NC_FILL_DOUBLE, 0.1234567890123456, NC_FILL_DOUBLE, NC_FILL_DOUBLE}},
      {__LINE__, "fisher_p_value", {NC_FILL_DOUBLE, 1, NC_FILL_DOUBLE, NC_FILL_DOUBLE}},
      {__LINE__, "significant_99", {byte_fill, 1, byte_fill, byte_fill}},
      {__LINE__, "significant_95", {byte_fill, 0, byte_fill, byte_fill}},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    const std::vector<double> got = nc.values(e.variable);
    // Sizes are asserted first, since the loop below indexes both vectors by the same k.
    ASSERT_EQ(got.size(), e.values.size());
    // A nan equals nothing, itself included, so an expected nan is tested with isnan; other
    // values, infinities and fills among them, must match exactly.
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_TRUE(std::isnan(e.values[k]) ? std::isnan(got[k]) : got[k] == e.values[k])
          << e.variable << "[" << k << "] = " << got[k] << ", expected " << e.values[k];
  }
  // One fixed-width block of name_strlen characters per station, so the name of station 9 starts
  // at offset name_strlen.
  std::vector<char> names(2 * nc.dimension("name_strlen"));
  ASSERT_EQ(nc_get_var_text(nc.id, nc.variable("name"), names.data()), NC_NOERR);
  EXPECT_EQ(std::string(names.data(), 4), "A, B");
  // The explicit length 2 keeps the NUL in the expected string, which checks that the shorter name
  // is padded with NULs.
  EXPECT_EQ(std::string(names.data() + nc.dimension("name_strlen"), 2), std::string("N\0", 2));
}

// A summary of an analysis of all months (the month empty) with a station
// without a position (latitude and longitude empty): one month 0 along the
// month axis, the position's fill values.
TEST(SummaryNetcdf, AllMonthsAreMonthZeroAndAnUnknownPositionIsTheFillValue) {
  TempDir dir;
  dir.write("summary.csv", header_line() + "\n" +
                               "7,A,,,0,TEMP,,120,118,0.5,1,analysed,,,,,,,,,\n"
                               "9,B,52.5,5.25,2,TEMP,,120,120,0.5,1,analysed,,,,,,,,,\n");
  network::write_summary_file(dir.path() / "summary.csv", "", dir.path() / "summary.nc");
  NcFile nc(dir.path() / "summary.nc");
  ASSERT_EQ(nc.dimension("month"), 1u);
  EXPECT_EQ(nc.values("month"), (std::vector<double>{0}));
  // 52.5 and 5.25 are exact in binary, so they come back from a float unchanged and can be
  // compared with ==.
  EXPECT_EQ(nc.values("latitude"), (std::vector<double>{NC_FILL_FLOAT, 52.5}));
  EXPECT_EQ(nc.values("longitude"), (std::vector<double>{NC_FILL_FLOAT, 5.25}));
  EXPECT_EQ(nc.values("entries"), (std::vector<double>{120, 120}));
}

TEST(SummaryNetcdf, ColumnsAfterTheSummarysOwnAreVariablesOfTheirKind) {
  // The red-noise columns with their known types, and columns no summary
  // writes yet, each typed by its fields: a p-value a double, numbers that
  // floats hold floats, a number no float holds (0.1 as a double) a double,
  // true and false flags, and any other text characters.
  TempDir dir;
  const std::string row = "7,N,1,2,3,TEMP,1,30,28,0.1,1,analysed,1,1,0.5,1,0.25,0.5,1,true,false";
  // The second row is the first with its month changed: the text before ",1,30," is
  // "7,N,1,2,3,TEMP", and month 2 follows it. Of the seven added columns it fills just later_count
  // (2.5) and later_flag (false), so the others must read as fill values for month 2.
  dir.write("summary.csv",
            header_line() +
                ",ar1_rho,mc_max_period,later_p_value,later_count,later_ratio,later_flag,"
                "later_text\n" +
                row + ",0.1,0.1,0.5,3,0.1,true,cycle\n" + row.substr(0, row.find(",1,30,")) +
                ",2,30,28,0.1,1,analysed,1,1,0.5,1,0.25,0.5,1,true,false,,,,2.5,,false,\n");
  network::write_summary_file(dir.path() / "summary.csv", "", dir.path() / "summary.nc");
  NcFile nc(dir.path() / "summary.nc");
  ASSERT_EQ(nc.dimension("month"), 2u);
  const double byte_fill = NC_FILL_BYTE, float_fill = NC_FILL_FLOAT;
  const struct {
    int line;
    const char* variable;
    // The field 0.1 appears under both mc_max_period and later_ratio: the first has a known type
    // and stays a float, while the second is typed by its value and becomes a double.
    nc_type type;
    std::vector<double> values;  // months 1 and 2
  } kExpect[] = {
      {__LINE__, "ar1_rho", NC_DOUBLE, {0.1, NC_FILL_DOUBLE}},
      {__LINE__, "mc_max_period", NC_FLOAT, {0.1f, float_fill}},
      {__LINE__, "later_p_value", NC_DOUBLE, {0.5, NC_FILL_DOUBLE}},
      {__LINE__, "later_count", NC_FLOAT, {3, 2.5}},
      {__LINE__, "later_ratio", NC_DOUBLE, {0.1, NC_FILL_DOUBLE}},
      {__LINE__, "later_flag", NC_BYTE, {1, 0}},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    nc_type type = NC_NAT;
    ASSERT_EQ(nc_inq_vartype(nc.id, nc.variable(e.variable), &type), NC_NOERR);
    EXPECT_EQ(type, e.type);
    // Whole vectors can be compared here because no expected value is nan.
    EXPECT_EQ(nc.values(e.variable), e.values);
    EXPECT_EQ(nc.dimensions(e.variable), (std::vector<std::string>{"station", "month"}));
  }
  EXPECT_EQ(nc.text("later_flag", "flag_meanings"), "false true");
  EXPECT_EQ(nc.fill("later_flag"), byte_fill);
  // A column with no description of its own takes its column name as long_name.
  EXPECT_EQ(nc.text("later_ratio", "long_name"), "later_ratio");
  EXPECT_EQ(nc.dimensions("later_text"),
            (std::vector<std::string>{"station", "month", "later_text_strlen"}));
  // The width is that of the longest text, "cycle". It is asserted before the read because
  // nc_get_var_text fills the whole variable, 2 months of 5 characters, into the buffer below.
  ASSERT_EQ(nc.dimension("later_text_strlen"), 5u);
  std::vector<char> text(2 * 5);
  ASSERT_EQ(nc_get_var_text(nc.id, nc.variable("later_text"), text.data()), NC_NOERR);
  // The empty field of month 2 is five NULs; the length 10 keeps them in the expected string.
  EXPECT_EQ(std::string(text.data(), text.size()), std::string("cycle\0\0\0\0\0", 10));
}

TEST(SummaryNetcdf, ASummaryThatDoesNotFitIsAnErrorNamingTheLineAndColumn) {
  const std::string good = "7,N,1,2,3,TEMP,1,30,28,0.1,1,analysed,1,1,0.5,1,0.25,0.5,1,true,false";
  // Returns the good row with one field, counted from 0, replaced. The fields are joined without
  // quoting, so "1,5" in field 9 splits in two and gives the 22 fields of the case below.
  auto with = [&](std::size_t field, const std::string& text) {
    std::vector<std::string> f = csv_fields(good);
    f[field] = text;
    std::string row;
    for (std::size_t k = 0; k < f.size(); ++k) row += (k ? "," : "") + f[k];
    return row;
  };
  const struct {
    int line;
    std::string body;
    const char* message;
  } kExpect[] = {
      {__LINE__, with(0, "x"), "line 2, column station: expected a whole number, found \"x\""},
      {__LINE__, with(6, "13"), "line 2, column month: expected a month from 1 to 12"},
      {__LINE__, with(5, "WIND"), "line 2, column variable: expected a variable label"},
      {__LINE__, with(11, "done"), "line 2, column status: expected \"analysed\" or"},
      {__LINE__, with(9, "1,5"), "line 2: expected 21 fields, found 22"},
      {__LINE__, with(19, "yes"), "line 2, column significant_99: expected true or false"},
      {__LINE__, with(14, "0.5x"), "line 2, column r_square: expected a number, found \"0.5x\""},
      {__LINE__, good + "\n" + good, "line 3: a second row of station 7 and month 1"},
      {__LINE__, "", "expected rows after the header"},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    TempDir dir;
    // An empty body adds no line end of its own, so that case is a file of the header alone, not a
    // header and a blank line.
    dir.write("summary.csv", header_line() + "\n" + e.body + (e.body.empty() ? "" : "\n"));
    try {
      network::write_summary_file(dir.path() / "summary.csv", "", dir.path() / "summary.nc");
      // Reached when nothing was thrown; the failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "written";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(e.message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("summary.csv"), std::string::npos) << error.what();
    }
    // Each case has its own fresh folder, so a count above 1 means that an output, complete or
    // partial, was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "only summary.csv";
  }
}

}  // namespace
}  // namespace tarven::tests
