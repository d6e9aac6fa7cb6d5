// The overview page and the peak table: the page's data as JSON that no
// text can break out of, its coastlines, its safety (nothing loaded from
// elsewhere), and end to end the files that --overview adds to a run.
#include "page/overview_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>

#include "csv_reader.h"
#include "page/coastlines.h"
#include "page/overview_data.h"
#include "records/free_form.h"
#include "run_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

TEST(OverviewPage, JsonTextEscapesWhatCouldEndItsScriptElement) {
  struct Case {
    const char* text;
    const char* json;
  } const kCases[] = {
      {"", R"("")"},
      {"NORTHFIELD", R"("NORTHFIELD")"},
      {"</script>", R"("\u003c/script\u003e")"},
      {"<!--", R"("\u003c!--")"},
      {"A & \"B\"\\", R"("A \u0026 \"B\"\\")"},
      {"it's", R"("it\u0027s")"},
      {"\r\n\t\x01\x7f", R"("\u000d\u000a\u0009\u0001\u007f")"},
      {"Z\xc3\xbcrich", "\"Z\xc3\xbcrich\""},  // UTF-8 as it is
      // Bytes that are not UTF-8: U+FFFD for each maximal subpart.
      {"Z\xfcrich", R"("Z\ufffdrich")"},            // a Latin-1 byte
      {"Z\xc3", R"("Z\ufffd")"},                    // a character cut at the end
      {"\xe2\x82<", R"("\ufffd\u003c")"},           // cut before a '<'
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // a surrogate is no UTF-8
      {"\xc0\xaf\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd\ufffd\ufffd")"},  // overlong forms
      {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},            // above U+10FFFF
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},                     // four bytes as they are
      // The Unicode Standard's example of the maximal subparts.
      {"\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64",
       R"("a\ufffd\ufffd\ufffdb\ufffdc\ufffd\ufffdd")"},
      {"a\xe2\x80\xa8z\xe2\x80\xa9", R"("a\u2028z\u2029")"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json_text(c.text), c.json);
  }
}

TEST(OverviewPage, JsonNumbersFromCsvFields) {
  struct Case {
    const char* field;
    const char* json;  // empty: not a number
  } const kCases[] = {
      {"0.13", "0.13"},   {"7.692308", "7.692308"},
      {"1e-05", "1e-05"}, {"-3", "-3"},
      {"+5", "5"},        {".5", "0.5"},
      {"5.", "5"},        {"2.5E+3", "2500"},
      {"inf", "1e999"},   {"-inf", "-1e999"},
      {"1e400", "1e999"}, {"nan", "null"},
      {"", "null"},       {"0x10", ""},
      {"abc", ""},        {"1e", ""},
      {"--1", ""},        {"1,5", ""},
      {" 1", ""},         {".", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(json_number(c.field), c.json);
  }
}

TEST(OverviewPage, UrlPaths) {
  struct Case {
    const char* path;
    const char* url;
  } const kCases[] = {
      {"T0112345", "T0112345"},       {"../out/", "../out/"},
      {"a b#c%?", "a%20b%23c%25%3F"}, {"javascript:x", "javascript%3Ax"},
      {"\"<'>&", "%22%3C%27%3E%26"},  {"\xc3\xa9", "%C3%A9"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(url_path(c.path), c.url);
  }
}

TEST(OverviewPage, SignificanceIsTheRedNoiseOneWhenComputed) {
  // Always a test of the whole band grid: ar1_p_value, a band's own test,
  // is never the page's; with the q-values of --fdr, the test they are of.
  struct Case {
    std::vector<std::string> columns;
    const char* want;
    const char* q;
  } const kCases[] = {
      {{"station", "fisher_p_value"}, "fisher_p_value", ""},
      {{"fisher_p_value", "ar1_p_value"}, "fisher_p_value", ""},
      {{"fisher_p_value", "ar1_p_value", "ar1_max_p_value"}, "ar1_max_p_value", ""},
      {{"ar1_p_value", "mc_max_p_value", "fisher_p_value", "ar1_max_p_value"},
       "mc_max_p_value",
       ""},
      {{"fisher_p_value", "fisher_q_value"}, "fisher_p_value", "fisher_q_value"},
      {{"fisher_p_value", "mc_max_p_value", "ar1_max_p_value", "fisher_q_value", "ar1_max_q_value"},
       "ar1_max_p_value",
       "ar1_max_q_value"},
      {{"station", "period"}, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.columns));
    EXPECT_EQ(significance_column(c.columns), c.want);
    EXPECT_EQ(q_value_column(c.columns), c.q);
  }
}

TEST(OverviewPage, ReportNamesFromTheSummaryColumns) {
  SummaryTable t;
  t.columns = {"month", "variable", "extra", "station"};
  t.rows = {{"1", "TEMP", "x", "6260"}, {"7", "PREC", "", "123456"}, {"12", "HONY", "", "5"},
            {"13", "TEMP", "", "6260"}, {"1", "", "", "6260"},       {"1", "TEMP", "", "62x"},
            {"1", "RAIN", "", "6260"}};
  const char* const want[] = {"T0106260.DFT", "R0723456.DFT", "H1200005.DFT", "", "", "", ""};
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(report_name_of(t, r), want[r]);
  }
}

TEST(OverviewPage, DataOfTwoRows) {
  TempDir dir;
  dir.write("s.csv",
            "station,name,variable,month,period,significant_99,ar1_p_value\r\n"
            "6260,\"A, B\",TEMP,1,7.5,true,0.001\r\n"
            "6310,</script>,TEMP,1,,false,nan\r\n");
  dir.write("T0106260.DFT", "report");
  dir.write("T0106260.svg", "<svg/>");
  PageData d;
  d.summary_name = "s.csv";
  d.peaks_name = "peaks.csv";
  d.reports_folder = dir.path().string();
  EXPECT_EQ(page_json(read_summary(dir.file("s.csv")), d),
            "{\"summary\":\"s.csv\",\"peaks\":\"peaks.csv\",\"folder\":\"\","
            "\"significance\":\"\",\"q_value\":\"\",\n"
            "\"columns\":[\"station\",\"name\",\"variable\",\"month\",\"period\","
            "\"significant_99\",\"ar1_p_value\"],\n"
            "\"rows\":[\n"
            "[6260,\"A, B\",\"TEMP\",1,7.5,true,0.001],\n"
            "[6310,\"\\u003c/script\\u003e\",\"TEMP\",1,null,false,null]],\n"
            "\"files\":[\n"
            "[\"T0106260\",5],\n"  // report 1 + picture 4
            "[\"T0106310\",0]]}");
}

TEST(OverviewPage, CoastlinesFromPlplotsMapData) {
  const std::string d = coastline_path();
  ASSERT_FALSE(d.empty()) << "PLplot's map data \"globe\" was not read";
  ASSERT_EQ(d[0], 'M');
  // Every subpath is a move and at least one line; the points are degrees.
  std::vector<std::pair<double, double>> points;
  int subpaths = 0;
  for (std::size_t at = 0; at < d.size();) {
    const std::size_t next = std::min(d.find('M', at + 1), d.size());
    std::string part = d.substr(at + 1, next - at - 1);
    const std::size_t line = part.find('L');
    ASSERT_NE(line, std::string::npos) << "a subpath without a line: " << part;
    ASSERT_EQ(part.find('L', line + 1), std::string::npos) << part;
    part[line] = ' ';
    std::istringstream in(part);
    double x, y;
    int n = 0;
    while (in >> x >> y) points.emplace_back(x, -y), ++n;
    EXPECT_TRUE(in.eof()) << "not numbers: " << part;
    EXPECT_GE(n, 2) << part;
    ++subpaths;
    at = next;
  }
  EXPECT_GT(subpaths, 100);
  EXPECT_GT(points.size(), 5000u);
  auto near = [&](double lon, double lat, double within) {
    for (const auto& [x, y] : points)
      if (std::fabs(x - lon) <= within && std::fabs(y - lat) <= within) return true;
    return false;
  };
  for (const auto& [x, y] : points) {
    ASSERT_TRUE(x >= -180 && x <= 180 && y >= -90 && y <= 90) << x << " " << y;
  }
  // Coasts: Cape Agulhas, Gibraltar, Cape Horn; no coast in the middle of
  // the Sahara or of the South Pacific.
  EXPECT_TRUE(near(20.0, -34.8, 1.0));
  EXPECT_TRUE(near(-5.6, 36.0, 1.0));
  EXPECT_TRUE(near(-67.3, -55.9, 1.5));
  EXPECT_FALSE(near(12.5, 23.0, 5.0));
  EXPECT_FALSE(near(-120.0, -37.5, 7.0));
}

TEST(OverviewPage, PageLoadsNothingFromElsewhereAndNoNameBreaksOut) {
  TempDir dir;
  const std::string hostile = "</script><script>alert(1)</script><img src=x onerror=alert(2)>";
  dir.write("s.csv", "station,name,latitude,longitude,month,variable,fisher_p_value\r\n1,\"" +
                         hostile + "\",10,20,1,TEMP,0.5\r\n");
  OverviewSource source;
  source.summary = dir.file("s.csv");
  const std::string page = overview_page(source, dir.path().string());
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = page.find(what); at != std::string::npos; at = page.find(what, at + 1))
      ++n;
    return n;
  };
  // The data's script element and the code's, each ended once; the name
  // only in its escaped form.
  EXPECT_EQ(count("<script"), 2u);
  EXPECT_EQ(count("</script"), 2u);
  EXPECT_EQ(count("<img"), 0u);
  EXPECT_EQ(count("alert("), 2u);
  EXPECT_NE(page.find("\\u003c/script\\u003e\\u003cscript\\u003ealert(1)"), std::string::npos);
  // A policy that allows no load from elsewhere, and nothing that asks for one.
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                      "script-src 'sha256-"),
            std::string::npos);
  EXPECT_EQ(count("http:"), count("http://www.w3.org/2000/svg"));  // a name, never loaded
  EXPECT_EQ(count("https:"), 0u);
  EXPECT_EQ(count("@import"), 0u);
  EXPECT_EQ(count("url("), 0u);
  EXPECT_EQ(count("@@"), 0u) << "a marker left unfilled";
}

// A run folder of three stations over 40 Januaries 1951-1990 with the
// peak list (FULL = F, CUTOFF 0.05): a cosine of period 4 with a smaller
// one of period 10, pseudo-random values, and one constant station.
struct Network {
  TempDir dir;
  Params p;
  Network() {
    std::string waves, noise, flat;
    unsigned state = 20240607u;
    for (int k = 0; k < 40; ++k) {
      const double w =
          10 + 2 * std::cos(2 * std::numbers::pi * k / 4) + std::cos(2 * std::numbers::pi * k / 10);
      waves += data_record(1951 + k, {w, 1, 2});
      state = state * 1664525u + 1013904223u;
      noise += data_record(1951 + k, {5.0 + double((state >> 8) % 1000) / 100.0, 1, 2});
      flat += data_record(1951 + k, {7.5, 7.5, 7.5});
    }
    dir.write("W.DAT", waves);
    dir.write("N.DAT", noise);
    dir.write("F.DAT", flat);
    dir.write("STATIONS.LST", station_record(101, 1951, 1990, 52, 5, 1, "WAVES") +
                                  station_record(202, 1951, 1990, -30, 20, 2, "NOISE, \"A\"") +
                                  station_record(303, 1951, 1990, 10, 100, 3, "FLAT"));
    p.NSTA = "3";
    p.FILDAT = {"W.DAT", "N.DAT", "F.DAT"};
    p.NFIRST = "1951";
    p.NLAST = "1990";
    p.NYEARS = "40";
    p.IBDEND = "20";
    p.FULL = "F";
    p.CUTOFF = "0.05";
    dir.write("TARVEN.NL", p.text());
  }
  RunResult run(const std::string& args) { return run_tarven(dir, args + " TARVEN.NL"); }
};

// The lines of text that end in CR LF.
std::vector<std::string> crlf_lines(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t at = 0, e; (e = s.find("\r\n", at)) != std::string::npos; at = e + 2)
    out.push_back(s.substr(at, e - at));
  return out;
}

TEST(OverviewPage, PeakTableHoldsTheRowsOfEveryPeakList) {
  Network n;
  fs::create_directory(n.dir.path() / "out");
  const RunResult r = n.run("--summary out/s.csv --overview --csv --plot");
  ASSERT_EQ(r.status, 0) << r.err;
  auto table = parse_csv(n.dir.read("out/peaks.csv"));
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table[0],
            (std::vector<std::string>{"station", "name", "variable", "month", "band", "frequency",
                                      "period", "r_square", "amplitude", "phase", "f_p_value"}));
  // Each station's rows, printed in the report's columns, are its peak
  // list's rows (without the F-ratio); the flat station has none.
  std::map<std::string, std::vector<std::string>> printed;
  for (std::size_t i = 1; i < table.size(); ++i) {
    const std::vector<std::string>& t = table[i];
    ASSERT_EQ(t.size(), 11u);
    EXPECT_EQ(t[2], "TEMP");
    EXPECT_EQ(t[3], "1");
    auto real = [&](int c) { return std::strtof(t[std::size_t(c)].c_str(), nullptr); };
    printed[t[0] + " " + t[1]].push_back(write_F(real(4), 14, 4) + write_F(real(5), 13, 7) +
                                         write_F(real(6), 13, 7) + write_F(real(7), 13, 5) +
                                         write_F(real(8), 13, 5) + write_F(real(9), 13, 5));
    // The F-test p-value of 40 values: (1 - R-square)^(37/2).
    const double p = std::pow(1.0L - (long double)real(7), 37.0L / 2);
    EXPECT_NEAR(std::strtod(t[10].c_str(), nullptr), p, 1e-12 * p);
  }
  const struct {
    const char* station;
    const char* report;
  } kStations[] = {{"101 WAVES", "T0100101.DFT"}, {"202 NOISE, \"A\"", "T0100202.DFT"}};
  for (const auto& s : kStations) {
    SCOPED_TRACE(s.report);
    std::vector<std::string> rows;
    bool body = false;
    for (const std::string& l : crlf_lines(n.dir.read(s.report))) {
      if (body && l.size() == 92) rows.push_back(l.substr(0, 79));
      if (l.rfind("          ----    ---------", 0) == 0) body = true;
    }
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(printed[s.station], rows);
  }
  EXPECT_EQ(printed.size(), 2u) << "no line of the flat station";
  // The cosines' periods are among the listed peaks.
  EXPECT_NE(n.dir.read("out/peaks.csv").find("\r\n101,WAVES,TEMP,1,10,0.25,4,"), std::string::npos);
  EXPECT_NE(n.dir.read("out/peaks.csv").find("\r\n101,WAVES,TEMP,1,4,0.1,10,"), std::string::npos);

  // The page beside the summary finds the reports one folder up.
  const std::string page = n.dir.read("out/index.html");
  EXPECT_NE(page.find("\"folder\":\"../\""), std::string::npos);
  EXPECT_NE(page.find("[\"T0100101\",7]"), std::string::npos) << "report, band table, picture";
  EXPECT_NE(page.find("[\"T0100303\",1]"), std::string::npos) << "the skipped station's report";
}

TEST(OverviewPage, ReportsAndConsoleAreTheSameWithTheOverview) {
  Network plain, overview;
  const RunResult a = plain.run("--summary s.csv");
  const RunResult b = overview.run("--summary s.csv --overview");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(b.err, a.err);
  for (const char* f : {"T0100101.DFT", "T0100202.DFT", "T0100303.DFT", "s.csv"})
    EXPECT_EQ(overview.dir.read(f), plain.dir.read(f)) << f;
  EXPECT_FALSE(fs::exists(plain.dir.path() / "index.html"));
  EXPECT_FALSE(fs::exists(plain.dir.path() / "peaks.csv"));
  EXPECT_TRUE(fs::exists(overview.dir.path() / "index.html"));
  EXPECT_TRUE(fs::exists(overview.dir.path() / "peaks.csv"));
}

TEST(OverviewPage, ATakenNameStopsTheRunBeforeItStarts) {
  for (const char* taken : {"index.html", "peaks.csv"}) {
    SCOPED_TRACE(taken);
    Network n;
    n.dir.write(taken, "old");
    const RunResult r = n.run("--summary s.csv --overview");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("tarven: cannot create file \"") + taken +
                         "\": a file of that name exists (it is left as it is)\r\n"
                         "Execution terminated : 0\r\n");
    EXPECT_EQ(n.dir.read(taken), "old");
    EXPECT_FALSE(fs::exists(n.dir.path() / "s.csv"));
    EXPECT_FALSE(fs::exists(n.dir.path() / "T0100101.DFT"));
  }
  TempDir dir;
  const RunResult help = run_tarven(dir, "--help");
  EXPECT_NE(help.out.find("\n--overview "), std::string::npos);
  const RunResult r = run_tarven(dir, "--overview TARVEN.NL");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tarven: option --overview needs --summary FILE\n\n" + help.out);
}

}  // namespace
}  // namespace tarven::tests
