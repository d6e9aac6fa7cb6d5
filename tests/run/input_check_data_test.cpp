// The input check (tarven --check) of the station list and the data files:
// every likely mistake is found and named by file, record and station, and
// inputs at the edge of a finding pass clean; the stop for too many values
// names its limit; the columns a layout reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "input_check_fixture.h"
#include "records/layout.h"
#include "run/record_columns.h"
#include "run/report.h"

namespace tarven::tests {
namespace {

TEST(InputCheck, EveryMistakeOfTheStationsAndTheirDataIsFoundAndNamed) {
  const Mistake kMistakes[] = {
      // The station list.
      {__LINE__,
       "a station list of one record for two stations",
       [](Folder& f) {
         f.p.NSTA = "2";
         f.p.FILDAT = {"D1.DAT", "D2.DAT"};
       },
       "STATIONS.LST",
       "record 2",
       {"the station list has 1 record for 2 stations"},
       1},
      {__LINE__,
       "an empty station list",
       [](Folder& f) { f.files["STATIONS.LST"] = ""; },
       "STATIONS.LST",
       "record 1",
       {"the station list has 0 records for 1 station: the run stops with an end-of-file error "
        "at station 1"},
       1},
      // The first year in columns 13-16: I4 reads columns 14-17 "951 ".
      {__LINE__,
       "a station's first year one column too far left",
       [](Folder& f) {
         std::string rec = f.files["STATIONS.LST"];
         f.files["STATIONS.LST"] = rec.substr(0, 12) + "1951 " + rec.substr(17);
       },
       "STATIONS.LST",
       "record 1 (station 12345)",
       {"column 13 holds \"1\", which no field reads, before NYFST (columns 14-17)",
        "NYFST reads as 951"},
       1},
      // Station years 1800-1850: the run narrows its years to 1951-1850 and
      // takes the one record of 1951, then stops at fewer than two values.
      {__LINE__,
       "station years that miss the run's years",
       [](Folder& f) {
         f.files["STATIONS.LST"] = station_record(12345, 1800, 1850, 52.1, 5.2, 2, "DE BILT");
       },
       "STATIONS.LST",
       "record 1 (station 12345)",
       {"the station's years 1800-1850 miss the run's years NFIRST-NLAST 1951-1970 entirely"},
       2},
      // The data file.
      {__LINE__,
       "data years before the run's years",
       [](Folder& f) { f.files["D1.DAT"] = data_years(1700, 1719); },
       "D1.DAT",
       "records 1-20 (station 12345)",
       {"the file's years 1700-1719 all lie before 1951", "end-of-file error"},
       1},
      // The first record from 1951 on is 2000, past the last year 1970: one
      // value, and the run stops at fewer than two.
      {__LINE__,
       "data years after the run's years",
       [](Folder& f) { f.files["D1.DAT"] = data_years(2000, 2019); },
       "D1.DAT",
       "record 1 (station 12345)",
       {"no year of the run's years 1951-1970", "the first year from 1951 on is 2000"},
       2},
      {__LINE__,
       "one value the run takes",
       [](Folder& f) { f.files["D1.DAT"] = data_years(2000, 2019); },
       "D1.DAT",
       "record 1 (station 12345, month 1)",
       {"only 1 of the 1 value the run takes is not missing: the run stops with LESS THAN 2 "
        "VALUES"},
       2},
      {__LINE__,
       "a data file ending before NLAST",
       [](Folder& f) { f.files["D1.DAT"] = data_years(1951, 1965); },
       "D1.DAT",
       "record 15 (station 12345)",
       {"of year 1965, before a year reaching 1970", "end-of-file error"},
       1},
      // Record 20 cut to 80 columns: month m is read from columns 9m to
      // 9m + 8, so month 8 ends at 80 and months 9-12 lie past the end.
      {__LINE__,
       "a data file cut inside its last record",
       [](Folder& f) {
         f.files["D1.DAT"] =
             replace_record(f.files["D1.DAT"], 20, record_of(f.files["D1.DAT"], 20).substr(0, 80));
       },
       "D1.DAT",
       "record 20 (station 12345)",
       {"ends at column 80, before column 116 where (I8,12(F9.1)) ends",
        "months 9-12 read as blanks (0.0)"},
       1},
      // Record 20 cut to 87 columns, inside month 9 (columns 81-89, "      8.0"):
      // its field reads "      8" and two blanks, 8 with one implied decimal.
      {__LINE__,
       "a data file cut inside the digits of a value",
       [](Folder& f) {
         f.files["D1.DAT"] =
             replace_record(f.files["D1.DAT"], 20, record_of(f.files["D1.DAT"], 20).substr(0, 87));
       },
       "D1.DAT",
       "record 20 (station 12345)",
       {"ends at column 87, before column 116 where (I8,12(F9.1)) ends: month 9 (columns 81-89) "
        "is cut to \"      8\" and reads as 0.8, months 10-12 read as blanks (0.0)"},
       1},
      // Cut to 113 columns, inside month 12 (columns 108-116, "     11.0").
      {__LINE__,
       "a record cut inside its last value",
       [](Folder& f) {
         f.files["D1.DAT"] =
             replace_record(f.files["D1.DAT"], 7, record_of(f.files["D1.DAT"], 7).substr(0, 113));
       },
       "D1.DAT",
       "record 7 (station 12345)",
       {"ends at column 113, before column 116 where (I8,12(F9.1)) ends: month 12 (columns "
        "108-116) is cut to \"     1\" and reads as 0.1; fix"},
       1},
      // Records 5, 9 and 12 cut to 100 columns: month 11 is read from
      // columns 99-107; the first record is named, the others counted.
      {__LINE__,
       "three short records",
       [](Folder& f) {
         for (int n : {5, 9, 12})
           f.files["D1.DAT"] =
               replace_record(f.files["D1.DAT"], n, record_of(f.files["D1.DAT"], n).substr(0, 100));
       },
       "D1.DAT",
       "record 5 (station 12345)",
       {"the record of year 1955 ends at column 100",
        "months 11-12 read as blanks (0.0); so are 2 more records the run takes"},
       1},
      {__LINE__,
       "characters after the last value",
       [](Folder& f) {
         f.files["D1.DAT"] =
             replace_record(f.files["D1.DAT"], 4, record_of(f.files["D1.DAT"], 4) + "  X");
       },
       "D1.DAT",
       "record 4 (station 12345)",
       {"column 119 holds \"X\", which no field of (I8,12(F9.1)) reads"},
       1},
      {__LINE__,
       "letters in a value",
       [](Folder& f) {
         std::string rec = record_of(f.files["D1.DAT"], 3);
         f.files["D1.DAT"] =
             replace_record(f.files["D1.DAT"], 3, rec.substr(0, 17) + "     1.5x" + rec.substr(26));
       },
       "D1.DAT",
       "record 3 (station 12345)",
       {"cannot read \"     1.5x\" as a real number, F9.1, columns 18-26 of record 3 of file "
        "\"D1.DAT\""},
       1},
      // Two of twenty Januaries missing: 10%; 5% of 20 is 1 value.
      {__LINE__,
       "too many missing values",
       [](Folder& f) {
         set_january(f, 1955, 99.9);
         set_january(f, 1960, 99.9);
       },
       "D1.DAT",
       "records 1-20 (station 12345, month 1)",
       {"2 of the 20 values the run takes are missing (10.0%, more than 5%)"},
       1},
      // TEMP is missing from 99.0 on; 98.5 lies within 98.0-99.0.
      {__LINE__,
       "a temperature just below the missing limit",
       [](Folder& f) { set_january(f, 1960, 98.5); },
       "D1.DAT",
       "record 10 (station 12345)",
       {"1 value the run takes lies from 98.0 up to the missing limit 99.0",
        "the first 98.5 in month 1 of year 1960", "write a missing value as 99.0 or above"},
       1},
      {__LINE__,
       "a temperature at the lower end of the close range",
       [](Folder& f) { set_january(f, 1960, 98.0); },
       "D1.DAT",
       "record 10 (station 12345)",
       {"the first 98.0 in month 1 of year 1960"},
       1},
      // 5% of 21 values is 1.05, rounded 1: two missing values are too many.
      {__LINE__,
       "two missing values of twenty-one",
       [](Folder& f) {
         f.p.NLAST = "1971";
         f.files["STATIONS.LST"] = station_record(12345, 1951, 1971, 52.1, 5.2, 2, "DE BILT");
         f.files["D1.DAT"] = data_years(1951, 1971);
         set_january(f, 1955, 99.9);
         set_january(f, 1960, 99.9);
       },
       "D1.DAT",
       "records 1-21 (station 12345, month 1)",
       {"2 of the 21 values the run takes are missing (9.5%, more than 5%)"},
       1},
      // 5% of 51 values is 2.55, rounded 3: four missing values, 4/51 = 7.8%.
      {__LINE__,
       "four missing values of fifty-one",
       [](Folder& f) {
         f.p.NLAST = "2001";
         f.files["STATIONS.LST"] = station_record(12345, 1951, 2001, 52.1, 5.2, 2, "DE BILT");
         f.files["D1.DAT"] = data_years(1951, 2001);
         for (int y : {1955, 1960, 1965, 1970}) set_january(f, y, 99.9);
       },
       "D1.DAT",
       "records 1-51 (station 12345, month 1)",
       {"4 of the 51 values the run takes are missing (7.8%, more than 5%)"},
       1},
      // PREC is missing at -1.0 and below; -0.5 lies between it and 0.
      {__LINE__,
       "a precipitation just above the missing limit",
       [](Folder& f) {
         f.p.IVAR = "2";
         set_january(f, 1960, -0.5);
       },
       "D1.DAT",
       "record 10 (station 12345)",
       {"lies between the missing limit -1.0 and 0.0", "write a missing value as -1.0 or below"},
       1},
      {__LINE__,
       "a negative value under EXPON",
       [](Folder& f) {
         f.p.EXPON = "0.5";
         set_january(f, 1955, -0.5);
       },
       "D1.DAT",
       "record 5 (station 12345, month 1)",
       {"month 1 of year 1955 is -0.5 after FACTOR", "NEGATIVE VALUE WITH EXPON"},
       1},
      {__LINE__,
       "all values equal",
       [](Folder& f) {
         for (int y = 1951; y <= 1970; ++y) set_january(f, y, 5.0);
       },
       "D1.DAT",
       "records 1-20 (station 12345, month 1)",
       {"standard deviation of 0", "VARIANCE TOO SMALL"},
       1},
      // The limits. 101 years of twelve months: the 101st record would
      // store values 1201-1212.
      {__LINE__,
       "more than 1200 values",
       [](Folder& f) {
         f.p.LONG = "T";
         f.p.NLAST = "2051";
         f.files["STATIONS.LST"] = station_record(12345, 1951, 2051, 52.1, 5.2, 2, "DE BILT");
         f.files["D1.DAT"] = data_years(1951, 2051);
       },
       "D1.DAT",
       "record 101 (station 12345)",
       {"at most 1200 values per station and year 2051 would pass the limit",
        "narrow NFIRST-NLAST to at most 100 years, or analyse one month (LONG = F)"},
       1},
      // 20 values: IBDEND is lowered to the Nyquist band 10, and bands 1-10
      // with 1334 per band give (10 - 1) x 1334 + 1 = 12007 frequencies.
      {__LINE__,
       "more than 12000 frequencies",
       [](Folder& f) {
         f.p.NYEARS = "-1";
         f.p.IBDEND = "99999";
         f.p.IBDINT = "1334";
       },
       "D1.DAT",
       "records 1-20 (station 12345)",
       {"12007 frequencies (bands 1-10, IBDINT 1334 per band)", "lower IBDEND or IBDINT"},
       1},
  };
  expect_found(kMistakes);
}

// Text outside the fields of a parameter record, a station record and a
// data record: the finding quotes at most its first 40 characters, and says
// how long it is when it cuts it.
TEST(InputCheck, AnOffendingTextIsQuotedInABoundedPiece) {
  struct Case {
    int line;
    std::function<void(Folder&, const std::string&)> spoil;
    std::size_t length;
    std::string head;  // the finding's file, place and its text up to the quote
    std::string tail;  // its text after the quote
  } const kCases[] = {
      {__LINE__,
       [](Folder& f, const std::string& tail) {
         f.files["TARVEN.NL"] = replace_record(f.p.text(), 9, "NFIRST=1951 " + tail);
       },
       20000000,
       "TARVEN.NL, record 9 (NFIRST): \"1951 \" is read from columns 8-12 but columns "
       "13-20000012 hold ",
       ": the value reads as 1951"},
      {__LINE__,
       [](Folder& f, const std::string& tail) {
         f.files["STATIONS.LST"] = record_of(f.files["STATIONS.LST"], 1) + tail + "\r\n";
       },
       41, "STATIONS.LST, record 1 (station 12345): columns 70-110 hold ",
       ", which no field reads"},
      {__LINE__,
       [](Folder& f, const std::string& tail) {
         f.files["STATIONS.LST"] = record_of(f.files["STATIONS.LST"], 1) + tail + "\r\n";
       },
       40, "STATIONS.LST, record 1 (station 12345): columns 70-109 hold ",
       ", which no field reads"},
      {__LINE__,
       [](Folder& f, const std::string& tail) {
         f.files["D1.DAT"] =
             replace_record(f.files["D1.DAT"], 3, record_of(f.files["D1.DAT"], 3) + tail);
       },
       1000, "D1.DAT, record 3 (station 12345): the record of year 1953: columns 117-1116 hold ",
       ", which no field of (I8,12(F9.1)) reads"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Folder f = good_folder();
    c.spoil(f, std::string(c.length, 'x'));
    TempDir dir;
    RunResult r = run_folder(dir, f, "--check TARVEN.NL");
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out.substr(0, 2000);
    const std::string quote =
        "\"" + std::string(40, 'x') + "\"" +
        (c.length > 40 ? "... (" + std::to_string(c.length) + " characters)" : "") + c.tail;
    EXPECT_EQ(lines[0].substr(0, c.head.size() + quote.size()), c.head + quote)
        << lines[0].substr(0, 2000);
    EXPECT_LT(lines[0].size(), 400u);
  }
}

// Inputs at the edge of a finding that the run takes as they are meant.
struct Edge {
  int line;
  const char* what;
  std::function<void(Folder&)> change;
};

TEST(InputCheck, InputsAtTheEdgeOfAFindingPassClean) {
  const Edge kEdges[] = {
      // 5% of 20 values is 1: one missing value is allowed.
      {__LINE__, "one missing value of twenty", [](Folder& f) { set_january(f, 1955, 99.9); }},
      // 5% of 51 values is 2.55, rounded 3 (the shipped precipitation
      // example's station 10420 misses 3 of 51 Julys).
      {__LINE__, "three missing values of fifty-one",
       [](Folder& f) {
         f.p.NLAST = "2001";
         f.files["STATIONS.LST"] = station_record(12345, 1951, 2001, 52.1, 5.2, 2, "DE BILT");
         f.files["D1.DAT"] = data_years(1951, 2001);
         for (int y : {1955, 1960, 1965}) set_january(f, y, 99.9);
       }},
      {__LINE__, "a missing value written as the limit itself",
       [](Folder& f) { set_january(f, 1955, 99.0); }},
      {__LINE__, "a temperature just under the close range",
       [](Folder& f) { set_january(f, 1955, 97.9); }},
      {__LINE__, "a dry month",
       [](Folder& f) {
         f.p.IVAR = "2";
         set_january(f, 1955, 0.0);
       }},
      {__LINE__, "a missing precipitation written as the limit",
       [](Folder& f) {
         f.p.IVAR = "2";
         set_january(f, 1955, -1.0);
       }},
      {__LINE__, "a real of zero without a point", [](Folder& f) { f.p.CUTOFF = "0"; }},
      {__LINE__, "a value with blanks after it within its field",
       [](Folder& f) { f.p.NFIRST = "1951 "; }},
      // 100 years of twelve months: exactly 1200 values.
      {__LINE__, "1200 values",
       [](Folder& f) {
         f.p.LONG = "T";
         f.p.NLAST = "2050";
         f.files["STATIONS.LST"] = station_record(12345, 1951, 2050, 52.1, 5.2, 2, "DE BILT");
         f.files["D1.DAT"] = data_years(1951, 2050);
       }},
      // (10 - 1) x 1333 + 1 = 11998 frequencies.
      {__LINE__, "11998 frequencies",
       [](Folder& f) {
         f.p.NYEARS = "-1";
         f.p.IBDEND = "99999";
         f.p.IBDINT = "1333";
       }},
      // Records of the years before NFIRST are read and skipped.
      {__LINE__, "short records and close values before NFIRST",
       [](Folder& f) {
         std::string early = data_years(1941, 1950);
         early = replace_record(early, 10, record_of(early, 10).substr(0, 40));
         early = replace_record(early, 2, record_of(data_record(1942, {98.5}), 1));
         f.files["D1.DAT"] = early + f.files["D1.DAT"];
       }},
      {__LINE__, "records past NLAST that the run does not read",
       [](Folder& f) { f.files["D1.DAT"] += "    1971  short\r\n"; }},
  };
  for (const Edge& e : kEdges) {
    SCOPED_TRACE(std::to_string(e.line) + ": " + e.what);
    Folder f = good_folder();
    e.change(f);
    TempDir dir;
    // The fixture's months are a fixed ramp, a seasonal cycle the check
    // lists unless the run removes it.
    RunResult r =
        run_folder(dir, f, f.p.LONG == "T" ? "--check --anomalies TARVEN.NL" : "--check TARVEN.NL");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kClean);
  }
}

// The stop for too many values of the all-months layout names the station,
// its file, the limit and the settings to change on the standard error
// stream; the console keeps its line.
TEST(InputCheck, TooManyValuesStopNamesTheLimit) {
  Folder f = good_folder();
  f.p.LONG = "T";
  f.p.NLAST = "2051";
  f.files["STATIONS.LST"] = station_record(12345, 1951, 2051, 52.1, 5.2, 2, "DE BILT");
  f.files["D1.DAT"] = data_years(1951, 2051);
  TempDir dir;
  RunResult r = run_folder(dir, f, "TARVEN.NL");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tarven: station 12345 (file \"D1.DAT\") has more than 1200 values from year 2051 on; "
            "the run takes at most 1200 values per station: narrow NFIRST-NLAST, or analyse one "
            "month (LONG = F), or run with --large\r\nExecution terminated : 0\r\n");
  const std::string console_line = " ***** ERROR ***** (RDDAT): MORE THAN 1200 VALUES       2051";
  ASSERT_GE(r.out.size(), console_line.size() + 2);
  EXPECT_EQ(r.out.substr(r.out.size() - console_line.size() - 2), console_line + "\r\n");
}

// The columns of a layout and the characters of a record outside them.
TEST(RecordColumns, FieldsAndTheColumnsBetweenThem) {
  const std::vector<FieldSpan> spans = field_spans(station_record_layout());
  const int want[][2] = {{1, 8}, {14, 17}, {23, 26}, {28, 35}, {37, 44}, {45, 51}, {52, 69}};
  ASSERT_EQ(spans.size(), 7u);
  for (std::size_t k = 0; k < spans.size(); ++k) {
    EXPECT_EQ(spans[k].first, want[k][0]) << k;
    EXPECT_EQ(spans[k].last, want[k][1]) << k;
  }
  EXPECT_EQ(layout_width(station_record_layout()), 69);

  static const Layout kInt("(7X,I5)");
  struct Case {
    int line;
    std::string record;
    std::vector<StrayColumns> want;
  } const kCases[] = {
      // The label columns 1-7 are never stray; blanks and tabs are blanks.
      {__LINE__, "NFIRST=1930", {}},
      {__LINE__, "NFIRST=1930 \t ", {}},
      {__LINE__, "NFIRST=  1930", {{13, 13, "0", 1}}},
      // One entry per gap, from its first to its last non-blank column.
      {__LINE__, "NFIRST=  1930  X", {{13, 16, "0  X", 1}}},
      {__LINE__, "ABCDEFGHIJKL", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.record);
    std::vector<StrayColumns> got = stray_columns(c.record, field_spans(kInt));
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].first, c.want[k].first);
      EXPECT_EQ(got[k].last, c.want[k].last);
      EXPECT_EQ(got[k].text, c.want[k].text);
      EXPECT_EQ(got[k].field, c.want[k].field);
    }
  }
  // Between two fields of the station layout: before the field after them.
  std::vector<StrayColumns> got = stray_columns("   12345    1951      1970", spans);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, 13);
  EXPECT_EQ(got[0].field, 1u);
}

}  // namespace
}  // namespace tarven::tests
