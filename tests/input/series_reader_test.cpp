// The station series reader: both layouts, missing limits, scaling and
// power, the year range, the month range and the stops of the reader.
#include "input/series_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/run_stop.h"
#include "records/layout.h"
#include "records/units.h"
#include "tarven/constants.h"
#include "test_support.h"

namespace tarven {
namespace {

using tests::ConsoleCapture;
using tests::TempDir;

// What the reader leaves in an element it does not store.
constexpr REAL kUnset = -777.0f;
constexpr INT kLunin = 12;

// Right-justifies s in w columns.
std::string rjust(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

// A free-form integer item: 11 columns.
std::string i11(INT v) { return rjust(std::to_string(v), 11); }

// One record of "(I8,12(F9.1))": each given field right-justified in its nine
// columns, the months not given blank.
std::string real_record(INT year, std::vector<std::string> fields) {
  std::string r = rjust(std::to_string(year), 8);
  fields.resize(12);
  for (const std::string& f : fields) r += rjust(f, 9);
  return r + "\r\n";
}

// One record of "(I8,12(2X,I7))", with xx in every pair of skipped columns.
std::string event_record(INT year, std::vector<std::string> fields) {
  std::string r = rjust(std::to_string(year), 8);
  fields.resize(12);
  for (const std::string& f : fields) r += "xx" + rjust(f, 7);
  return r + "\r\n";
}

// The console line of the one-month layout.
std::string reading_line(INT year, INT nyr, INT m) {
  return "\r\n (RDDAT)  READING DATA:" + i11(year) + " " + i11(nyr) + " " + i11(m);
}

// The request of one call, with a wide year range and month 1.
struct Call : SeriesRequest {
  Call()
      : SeriesRequest{.IVAR = 1,
                      .LONG = false,
                      .FACTOR = 1.0f,
                      .EXPON = 0.0f,
                      .NYFST = 1000,
                      .NYLST = 3000,
                      .NFIRST = 1000,
                      .NLAST = 3000,
                      .MBEG = 1,
                      .MEND = 1} {}
};

// What one call left: the arrays (with room past NMAX to show that nothing
// is stored there), the in/out arguments, the console bytes, the stop, and
// the year of the next record of the file (-1 at its end).
struct Outcome {
  Outcome() {
    for (INT k = 1; k <= D.OBSD.size(); ++k) D.OBSD(k) = D.TIME(k) = kUnset;
    D.NDATA = -99;
  }
  SERIES D = SERIES(NMAX + 100);
  INT NDATA = -99;
  INT NFIRST = 0, NLAST = 0, MEND = 0;
  std::string console;
  bool stopped = false;
  std::string report;
  INT next_year = -1;
  REAL obsd(int k) const { return D.OBSD(k); }
  REAL time(int k) const { return D.TIME(k); }
};

Outcome run(const std::string& data, Call c) {
  Outcome o;
  TempDir dir;
  dir.write("station.dat", data);
  {
    ConsoleCapture con;
    open_old(kLunin, dir.file("station.dat"));
    const INT LUNOUT = 99;
    try {
      RDDAT(LUNOUT, NMAX, kLunin, XMISS, c, o.D);
    } catch (const RunStop& s) {
      o.stopped = true;
      o.report = s.report;
    }
    o.console = con.text();
    INT year = 0;
    if (read_or_end(kLunin, Layout("(I8)"), {year})) o.next_year = year;
  }
  o.NDATA = o.D.NDATA;
  o.NFIRST = c.NFIRST;
  o.NLAST = c.NLAST;
  o.MEND = c.MEND;
  return o;
}

TEST(SeriesReader, OneMonthLayoutStoresTheMonthAndTheYear) {
  std::string data = real_record(1951, {"1.0", "2.0", "3.5", "4.0"}) +
                     real_record(1952, {"1.0", "2.0", "-7.25", "4.0"}) +
                     real_record(1953, {"1.0", "2.0", "12.0", "4.0"}) +
                     real_record(1954, {"1.0", "2.0", "13.0", "4.0"});
  Call c;
  c.NFIRST = 1951;
  c.NLAST = 1953;
  c.MBEG = c.MEND = 3;
  Outcome o = run(data, c);
  ASSERT_FALSE(o.stopped) << o.report;
  EXPECT_EQ(o.NDATA, 3);
  const REAL want_obsd[] = {3.5f, -7.25f, 12.0f};
  const REAL want_time[] = {1951.0f, 1952.0f, 1953.0f};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(o.obsd(k), want_obsd[k - 1]);
    EXPECT_EQ(o.time(k), want_time[k - 1]);
  }
  EXPECT_EQ(o.obsd(4), kUnset);
  EXPECT_EQ(o.time(4), kUnset);
  EXPECT_EQ(o.console,
            reading_line(1951, 1, 3) + reading_line(1952, 2, 3) + reading_line(1953, 3, 3));
  EXPECT_EQ(o.next_year, 1954);
}

TEST(SeriesReader, AllMonthsLayoutStoresTwelveValuesPerYearWithMonthlyTimes) {
  // Month m of year y holds 100 * (y - 1949) + m (precipitation).
  std::string data;
  for (INT y = 1949; y <= 1952; ++y) {
    std::vector<std::string> f;
    for (int m = 1; m <= 12; ++m) f.push_back(std::to_string(100 * (y - 1949) + m) + ".0");
    data += real_record(y, f);
  }
  Call c;
  c.IVAR = 2;
  c.LONG = true;
  c.NYFST = 1950;       // narrows NFIRST from 1000: 1949 is skipped
  c.NYLST = 1951;       // narrows NLAST from 3000
  c.MBEG = c.MEND = 5;  // not used in this layout
  Outcome o = run(data, c);
  ASSERT_FALSE(o.stopped) << o.report;
  EXPECT_EQ(o.NFIRST, 1950);
  EXPECT_EQ(o.NLAST, 1951);
  EXPECT_EQ(o.NDATA, 24);
  for (int j = 1; j <= 2; ++j) {
    INT year = 1949 + j;
    for (int m = 1; m <= 12; ++m) {
      SCOPED_TRACE(std::to_string(year) + " month " + std::to_string(m));
      int k = 12 * (j - 1) + m;
      EXPECT_EQ(o.obsd(k), REAL(100 * j + m));
      // One unit of time is one month, counted from the narrowed NFIRST.
      EXPECT_EQ(o.time(k), REAL(1950 + 12 * (year - 1950) + (m - 1)));
    }
  }
  EXPECT_EQ(o.time(1), 1950.0f);
  EXPECT_EQ(o.time(24), 1973.0f);
  EXPECT_EQ(o.obsd(25), kUnset);
  EXPECT_EQ(o.time(25), kUnset);
  EXPECT_EQ(o.console, "");  // no console line in this layout
  EXPECT_EQ(o.next_year, 1952);
}

TEST(SeriesReader, EventCountLayoutReadsIntegersAfterTwoSkippedColumns) {
  std::string data = event_record(1960, {"17", "-1", "0", "-2", "1234567", "      5", "-0", "3", "",
                                         "", "", "42"}) +
                     event_record(1961, {"1", "2", "3"});
  Call c;
  c.IVAR = 4;
  c.LONG = true;
  c.NLAST = 1960;
  Outcome o = run(data, c);
  ASSERT_FALSE(o.stopped) << o.report;
  EXPECT_EQ(o.NDATA, 12);
  // Integers, no implied decimal; -1 and below missing; blank months are 0.
  const REAL want[12] = {17.0f, XFILL, 0.0f, XFILL, 1234567.0f, 5.0f,
                         0.0f,  3.0f,  0.0f, 0.0f,  0.0f,       42.0f};
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(o.obsd(m), want[m - 1]);
  }
  EXPECT_EQ(o.next_year, 1961);

  // The one-month layout reads the same record form.
  c.LONG = false;
  c.MBEG = c.MEND = 5;
  o = run(data, c);
  ASSERT_FALSE(o.stopped) << o.report;
  EXPECT_EQ(o.NDATA, 1);
  EXPECT_EQ(o.obsd(1), 1234567.0f);
  EXPECT_EQ(o.time(1), 1960.0f);
  EXPECT_EQ(o.console, reading_line(1960, 1, 5));
}

TEST(SeriesReader, MissingLimitOfEveryVariable) {
  // The value as read is compared with the limit: at or below it for PREC,
  // SNOW and EVNT, at or above it for TEMP, PRES, CORN and HONY.
  struct Case {
    int line;
    INT IVAR;
    const char* field;
    REAL want;  // XFILL when missing
  } const kCases[] = {
      {__LINE__, 1, "99.0", XFILL},  // at the limit
      {__LINE__, 1, "99.1", XFILL},  // above
      {__LINE__, 1, "98.9", 98.9f},  // below
      {__LINE__, 1, "990", XFILL},   // 99.0 with its implied decimal
      {__LINE__, 1, "-40.5", -40.5f},
      {__LINE__, 2, "-1.0", XFILL},  // at
      {__LINE__, 2, "-5.0", XFILL},  // below
      {__LINE__, 2, "-0.9", -0.9f},  // above
      {__LINE__, 2, "0.0", 0.0f},
      {__LINE__, 3, "-1.0", XFILL},
      {__LINE__, 3, "-1.1", XFILL},
      {__LINE__, 3, "-0.9", -0.9f},
      {__LINE__, 3, "12.5", 12.5f},
      {__LINE__, 4, "-1", XFILL},
      {__LINE__, 4, "-2", XFILL},
      {__LINE__, 4, "0", 0.0f},
      {__LINE__, 4, "3", 3.0f},
      {__LINE__, 5, "9999.9", XFILL},  // read as 9999.900390625, the limit
      {__LINE__, 5, "10000.0", XFILL},
      {__LINE__, 5, "9999.89", 9999.89f},
      {__LINE__, 5, "99999", XFILL},  // 9999.9 with its implied decimal
      {__LINE__, 5, "-9999.9", -9999.9f},
      {__LINE__, 6, "999999.9", XFILL},   // read as 999999.875, the limit
      {__LINE__, 6, "999999.85", XFILL},  // also read as 999999.875
      {__LINE__, 6, "999999.8", 999999.8125f},
      {__LINE__, 6, "1000000.0", XFILL},
      {__LINE__, 6, "150000.0", 150000.0f},  // stored, though above XMISS
      {__LINE__, 7, "999999.9", XFILL},
      {__LINE__, 7, "999999.8", 999999.8125f},
      {__LINE__, 7, "-5.0", -5.0f},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.line);
    Call c;
    c.IVAR = k.IVAR;
    c.NLAST = 1950;
    std::string data = k.IVAR == 4 ? event_record(1950, {k.field}) : real_record(1950, {k.field});
    Outcome o = run(data, c);
    ASSERT_FALSE(o.stopped) << o.report;
    ASSERT_EQ(o.NDATA, 1);
    EXPECT_EQ(o.obsd(1), k.want);
  }
}

TEST(SeriesReader, FieldsWithImpliedDecimals) {
  Call c;
  c.LONG = true;
  c.NLAST = 1950;
  Outcome o = run(real_record(1950, {"123", "12.34", "  -1 2.5 ", "", "-5", "7."}), c);
  ASSERT_FALSE(o.stopped) << o.report;
  const REAL want[] = {12.3f, 12.34f, -12.5f, 0.0f, -0.5f, 7.0f};
  for (int m = 1; m <= 6; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(o.obsd(m), want[m - 1]);
  }
}

TEST(SeriesReader, FactorAndPowerInBothLayouts) {
  struct Case {
    int line;
    INT IVAR;
    REAL FACTOR, EXPON;
    const char* field;
    REAL want_long, want_one;  // all-months and one-month layout
  } const kCases[] = {
      {__LINE__, 1, 1.0f, 0.0f, "4.0", 4.0f, 4.0f},
      {__LINE__, 1, 1.0f, 0.001f, "4.0", 4.0f, 4.0f},  // not above 0.001: no power
      {__LINE__, 1, 1.0f, -1.0f, "4.0", 4.0f, 4.0f},
      {__LINE__, 1, 1.0f, 0.5f, "4.0", 2.0f, 2.0f},
      {__LINE__, 1, 1.0f, 0.5f, "99.0", XFILL, XFILL},  // missing: no scaling, no power
      {__LINE__, 1, 1.0f, 2.0f, "3.0", 9.0f, 9.0f},
      // Just above 0.001: 4^0.0011 = 1.0015261...
      {__LINE__, 1, 1.0f, 0.0011f, "4.0", 1.00152612f, 1.00152612f},
      {__LINE__, 1, 1.0f, 0.5f, "0.0", 0.0f, 0.0f},
      // -1 x 0.0 is a negative zero, not a negative value.
      {__LINE__, 1, -1.0f, 0.5f, "0.0", 0.0f, 0.0f},
      // The missing test comes before the scaling.
      {__LINE__, 1, 2.0f, 0.0f, "60.0", 120.0f, 120.0f},
      {__LINE__, 1, 0.5f, 0.0f, "99.0", XFILL, XFILL},
      {__LINE__, 2, 10.0f, 0.0f, "-0.5", -5.0f, -5.0f},
      {__LINE__, 2, 10.0f, 0.0f, "-1.0", XFILL, XFILL},
      // No power: the product of the two floats, rounded once.
      {__LINE__, 1, 0.1f, 0.0f, "12.3", REAL(XREAL(0.1f) * XREAL(12.3f)),
       REAL(XREAL(0.1f) * XREAL(12.3f))},
      // 0.1 x 10.1 cubed: (1.01000003397464752197265625...)^3 of the exact
      // product rounds to 1.03030121; of the product rounded to 32 bits,
      // 1.01000011, it rounds to 1.03030133.
      {__LINE__, 1, 0.1f, 3.0f, "10.1", 1.03030121f, 1.03030133f},
  };
  for (const Case& k : kCases) {
    for (LOGICAL LONG : {true, false}) {
      SCOPED_TRACE(std::to_string(k.line) + (LONG ? " all months" : " one month"));
      Call c;
      c.IVAR = k.IVAR;
      c.LONG = LONG;
      c.FACTOR = k.FACTOR;
      c.EXPON = k.EXPON;
      c.NLAST = 1950;
      Outcome o = run(real_record(1950, {k.field}), c);
      ASSERT_FALSE(o.stopped) << o.report;
      EXPECT_EQ(o.obsd(1), LONG ? k.want_long : k.want_one);
    }
  }
}

TEST(SeriesReader, YearRange) {
  // Month 1 of year y holds y - 1900, so the stored values name the records.
  struct Case {
    int line;
    std::vector<INT> years;  // the file's records, in file order
    INT NYFST, NYLST, NFIRST, NLAST;
    std::vector<INT> stored;  // the years stored, in order
    INT NFIRST_after, NLAST_after;
    bool end_of_file;  // the file ends before a record reaches NLAST
    INT next_year;     // the first record left unread, -1 for none
  } const kCases[] = {
      // Years before NFIRST are skipped; the record of NLAST ends the read.
      {__LINE__,
       {1948, 1949, 1950, 1951, 1952, 1953},
       1900,
       2000,
       1950,
       1952,
       {1950, 1951, 1952},
       1950,
       1952,
       false,
       1953},
      // Narrowing: parameters 1940-1945 against a station with 1950-1990.
      {__LINE__, {1950, 1951, 1952}, 1950, 1990, 1940, 1945, {1950}, 1950, 1945, false, 1951},
      // Narrowing by the station's range on both ends.
      {__LINE__,
       {1955, 1956, 1957, 1958},
       1956,
       1957,
       1900,
       2000,
       {1956, 1957},
       1956,
       1957,
       false,
       1958},
      // A gap: 1992 passes NLAST and is the last one stored.
      {__LINE__, {1988, 1992, 1993}, 1900, 2000, 1950, 1990, {1988, 1992}, 1950, 1990, false, 1993},
      // Out of order: every year not below NFIRST is stored, a repeat twice.
      {__LINE__,
       {1960, 1952, 1952, 1940, 1975, 1980},
       1900,
       2000,
       1950,
       1970,
       {1960, 1952, 1952, 1975},
       1950,
       1970,
       false,
       1980},
      // Every year before NFIRST: read to the end of the file.
      {__LINE__, {1940, 1941, 1942}, 1900, 2000, 1950, 1970, {}, 1950, 1970, true, -1},
      // The file ends before NLAST.
      {__LINE__, {1950, 1951}, 1900, 2000, 1950, 1960, {1950, 1951}, 1950, 1960, true, -1},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.line);
    std::string data;
    for (INT y : k.years) data += real_record(y, {std::to_string(y - 1900) + ".0"});
    Call c;
    c.NYFST = k.NYFST;
    c.NYLST = k.NYLST;
    c.NFIRST = k.NFIRST;
    c.NLAST = k.NLAST;
    Outcome o = run(data, c);
    EXPECT_EQ(o.NFIRST, k.NFIRST_after);
    EXPECT_EQ(o.NLAST, k.NLAST_after);
    EXPECT_EQ(o.stopped, k.end_of_file);
    if (k.end_of_file) {
      EXPECT_EQ(o.report.rfind("tarven: end of file: file \"", 0), 0u) << o.report;
      EXPECT_NE(o.report.find("has no record " + std::to_string(k.years.size() + 1)),
                std::string::npos)
          << o.report;
    }
    ASSERT_EQ(o.NDATA, INT(k.stored.size()));
    std::string lines;
    for (std::size_t j = 1; j <= k.stored.size(); ++j) {
      EXPECT_EQ(o.obsd(j), REAL(k.stored[j - 1] - 1900));
      EXPECT_EQ(o.time(j), REAL(k.stored[j - 1]));
      lines += reading_line(k.stored[j - 1], INT(j), 1);
    }
    EXPECT_EQ(o.obsd(k.stored.size() + 1), kUnset);
    EXPECT_EQ(o.console, lines);
    EXPECT_EQ(o.next_year, k.next_year);

    // The all-months layout reads the same records.
    c.LONG = true;
    o = run(data, c);
    EXPECT_EQ(o.stopped, k.end_of_file);
    ASSERT_EQ(o.NDATA, INT(12 * k.stored.size()));
    for (std::size_t j = 1; j <= k.stored.size(); ++j) {
      EXPECT_EQ(o.obsd(12 * (j - 1) + 1), REAL(k.stored[j - 1] - 1900));
      EXPECT_EQ(o.time(12 * (j - 1) + 1),
                REAL(k.NFIRST_after + 12 * (k.stored[j - 1] - k.NFIRST_after)));
    }
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.next_year, k.next_year);
  }
}

TEST(SeriesReader, MonthRangeOfTheOneMonthLayout) {
  std::string data = real_record(1950, {"1.0", "2.0", "3.0", "4.0", "5.0"}) +
                     real_record(1951, {"11.0", "12.0", "13.0", "14.0", "15.0"});
  Call c;
  c.NLAST = 1951;

  // MEND below MBEG is raised to it: month 3 alone.
  c.MBEG = 3;
  c.MEND = 1;
  Outcome o = run(data, c);
  ASSERT_FALSE(o.stopped) << o.report;
  EXPECT_EQ(o.MEND, 3);
  EXPECT_EQ(o.NDATA, 2);
  EXPECT_EQ(o.obsd(1), 3.0f);
  EXPECT_EQ(o.obsd(2), 13.0f);
  EXPECT_EQ(o.console, reading_line(1950, 1, 3) + reading_line(1951, 2, 3));

  // A range of months: each overwrites the same element, the last remains,
  // with one console line per month.
  c.MBEG = 2;
  c.MEND = 4;
  o = run(data, c);
  ASSERT_FALSE(o.stopped) << o.report;
  EXPECT_EQ(o.MEND, 4);
  EXPECT_EQ(o.NDATA, 2);
  EXPECT_EQ(o.obsd(1), 4.0f);
  EXPECT_EQ(o.obsd(2), 14.0f);
  EXPECT_EQ(o.time(2), 1951.0f);
  EXPECT_EQ(o.obsd(3), kUnset);
  EXPECT_EQ(o.console, reading_line(1950, 1, 2) + reading_line(1950, 1, 3) +
                           reading_line(1950, 1, 4) + reading_line(1951, 2, 2) +
                           reading_line(1951, 2, 3) + reading_line(1951, 2, 4));

  // The run driver hands one month as both ends of the range.
  Call one;
  one.NFIRST = one.NLAST = 1950;
  one.MBEG = one.MEND = 5;
  Outcome month5 = run(data, one);
  EXPECT_EQ(month5.MEND, 5);
  EXPECT_EQ(month5.NDATA, 1);
  EXPECT_EQ(month5.obsd(1), 5.0f);
}

TEST(SeriesReader, BadVariableOrMonthRangeStopsBeforeReading) {
  const std::string kMonths = "\r\n ***** ERROR ***** (RDDAT): MONTHS ARE NOT IN 1-         12 (";
  const std::string kVar = "\r\n ***** ERROR ***** (RDDAT): VARIABLE NOT IN 1-7 (";
  struct Case {
    int line;
    INT IVAR, MBEG, MEND;
    std::string console;
    INT MEND_after;
  } const kCases[] = {
      {__LINE__, 1, 0, 1, kMonths + "          0           1)", 1},
      {__LINE__, 1, 1, 13, kMonths + "          1          13)", 13},
      {__LINE__, 1, 13, 5, kMonths + "         13          13)", 13},  // raised, then tested
      {__LINE__, 1, 0, -4, kMonths + "          0           0)", 0},
      {__LINE__, 1, -2147483647 - 1, 12, kMonths + "-2147483648          12)", 12},
      {__LINE__, 0, 1, 1, kVar + "          0)", 1},
      {__LINE__, 8, 1, 1, kVar + "          8)", 1},
      {__LINE__, -3, 1, 1, kVar + "         -3)", 1},
      // The variable code is tested first, before MEND is raised.
      {__LINE__, 8, 5, 1, kVar + "          8)", 1},
  };
  for (const Case& k : kCases) {
    for (LOGICAL LONG : {true, false}) {
      SCOPED_TRACE(std::to_string(k.line) + (LONG ? " all months" : " one month"));
      Call c;
      c.IVAR = k.IVAR;
      c.LONG = LONG;
      c.MBEG = k.MBEG;
      c.MEND = k.MEND;
      c.NYFST = 1950;
      c.NYLST = 1960;
      Outcome o = run(real_record(1955, {"1.0"}), c);
      EXPECT_TRUE(o.stopped);
      EXPECT_EQ(o.report, "");  // the plain stop
      EXPECT_EQ(o.console, k.console);
      EXPECT_EQ(o.MEND, k.MEND_after);
      // Nothing read, nothing narrowed, nothing stored.
      EXPECT_EQ(o.next_year, 1955);
      EXPECT_EQ(o.NFIRST, 1000);
      EXPECT_EQ(o.NLAST, 3000);
      EXPECT_EQ(o.NDATA, -99);
      EXPECT_EQ(o.obsd(1), kUnset);
    }
  }
}

TEST(SeriesReader, StopsBeforeStoringPastElement1200) {
  const std::string kError = "\r\n ***** ERROR ***** (RDDAT): MORE THAN 1200 VALUES";
  struct Case {
    int line;
    LOGICAL LONG;
    INT records;
    bool stops;
  } const kCases[] = {
      {__LINE__, false, 1200, false},
      {__LINE__, false, 1201, true},
      {__LINE__, true, 100, false},
      {__LINE__, true, 101, true},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.line);
    std::string data;
    std::string lines;
    for (INT j = 1; j <= k.records; ++j) {
      data += real_record(1000 + j, std::vector<std::string>(12, "1.0"));
      if (j <= 1200) lines += reading_line(1000 + j, j, 1);
    }
    Call c;
    c.LONG = k.LONG;
    c.NLAST = 1000 + k.records;
    Outcome o = run(data, c);
    EXPECT_EQ(o.stopped, k.stops);
    EXPECT_EQ(o.report, "");
    EXPECT_EQ(o.NDATA, 1200);
    EXPECT_EQ(o.obsd(1200), 1.0f);
    EXPECT_EQ(o.obsd(1201), kUnset);
    EXPECT_EQ(o.time(1201), kUnset);
    std::string want = k.LONG ? "" : lines;
    if (k.stops) want += kError + i11(1000 + k.records);
    EXPECT_EQ(o.console, want);
  }
}

TEST(SeriesReader, NegativeValueUnderPowerStops) {
  const std::string kError = "\r\n ***** ERROR ***** (RDDAT): NEGATIVE VALUE WITH EXPON";
  // All months: months 1 and 2 are stored, month 3 is not.
  std::string data = real_record(1950, {"4.0", "9.0", "-4.0", "16.0"});
  Call c;
  c.LONG = true;
  c.EXPON = 0.5f;
  c.NLAST = 1950;
  Outcome o = run(data, c);
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.report, "");
  EXPECT_EQ(o.console, kError + i11(1950) + " " + i11(3) + " " + "     -4.00000000");
  EXPECT_EQ(o.obsd(1), 2.0f);
  EXPECT_EQ(o.obsd(2), 3.0f);
  EXPECT_EQ(o.obsd(3), kUnset);
  EXPECT_EQ(o.NDATA, 2);

  // The scaled value is the one tested and shown.
  c.FACTOR = -2.0f;
  o = run(real_record(1950, {"2.0"}), c);
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.console, kError + i11(1950) + " " + i11(1) + " " + "     -4.00000000");
  EXPECT_EQ(o.obsd(1), kUnset);

  // One month: the year before is stored with its line; the negative one
  // stops the run before its line.
  data = real_record(1949, {"", "", "9.0"}) + real_record(1950, {"", "", "-0.25"});
  c = Call();
  c.EXPON = 0.5f;
  c.MBEG = c.MEND = 3;
  c.NLAST = 1950;
  o = run(data, c);
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.console, reading_line(1949, 1, 3) + kError + i11(1950) + " " + i11(3) + " " +
                           "     -0.25000000");
  EXPECT_EQ(o.NDATA, 1);
  EXPECT_EQ(o.obsd(1), 3.0f);
  EXPECT_EQ(o.obsd(2), kUnset);

  // Without the power a negative value is stored.
  c.EXPON = 0.001f;
  o = run(data, c);
  EXPECT_FALSE(o.stopped);
  EXPECT_EQ(o.obsd(2), -0.25f);
}

TEST(SeriesReader, FieldThatDoesNotReadStopsTheRun) {
  Call c;
  c.NLAST = 1950;
  Outcome o = run(real_record(1950, {"1.0", "12.a"}), c);
  EXPECT_TRUE(o.stopped);
  EXPECT_EQ(o.report.rfind("tarven: cannot read \"     12.a\"", 0), 0u) << o.report;
  EXPECT_EQ(o.NDATA, 0);
  EXPECT_EQ(o.obsd(1), kUnset);
}

}  // namespace
}  // namespace tarven
