// End to end: the files a run writes on request besides its reports (a CSV
// band table and an SVG picture beside each report, one run summary), and
// that asking for them changes no byte of the reports or the console.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "csv_reader.h"
#include "records/free_form.h"
#include "run_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

const std::string kInputs[] = {"TARVEN.NL", "STATIONS.LST"};

// A copy of a shipped example's inputs in a fresh folder.
void copy_example(const std::string& name, const TempDir& dir) {
  fs::path src = fs::path(TARVEN_SOURCE_DIR) / "examples" / name;
  for (const auto& e : fs::directory_iterator(src))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir.path() / e.path().filename());
}

// The names of the files in a folder, without the test's own console files.
std::set<std::string> files_in(const TempDir& dir) {
  std::set<std::string> s;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    std::string n = e.path().filename().string();
    if (n != ".stdin" && n != ".stdout" && n != ".stderr") s.insert(n);
  }
  return s;
}

// The name with its extension replaced.
std::string with_extension(const std::string& name, const std::string& ext) {
  return name.substr(0, name.rfind('.')) + ext;
}

std::vector<std::string> report_lines(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0, e;
  while ((e = s.find("\r\n", pos)) != std::string::npos) {
    out.push_back(s.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

// The band rows of a report: the 92-column records after the heading's rule
// line, up to the count line of a peak list.
std::vector<std::string> band_rows(const std::string& report) {
  std::vector<std::string> lines = report_lines(report), rows;
  bool body = false;
  for (const std::string& l : lines) {
    if (body && l.size() == 92) rows.push_back(l);
    if (l.rfind("          ----    ---------", 0) == 0) body = true;
  }
  return rows;
}

REAL read_real(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

TEST(Extras, ReportsAndConsoleAreTheSameWithAndWithoutTheOptions) {
  for (const char* example : {"temperature", "precipitation", "all_months"}) {
    SCOPED_TRACE(example);
    TempDir plain, extra, reordered;
    copy_example(example, plain);
    copy_example(example, extra);
    copy_example(example, reordered);
    const std::set<std::string> inputs = files_in(plain);
    RunResult a = run_tarven(plain, "TARVEN.NL");
    RunResult b = run_tarven(extra, "--csv --plot --summary run.csv TARVEN.NL");
    RunResult c = run_tarven(reordered, "TARVEN.NL --plot --summary=run.csv --csv");
    EXPECT_EQ(a.status, 0) << a.err;
    for (const RunResult* r : {&b, &c}) {
      EXPECT_EQ(r->status, a.status);
      EXPECT_EQ(r->out, a.out);
      EXPECT_EQ(r->err, a.err);
    }
    // Without the options the run adds its reports and nothing else; with
    // them, each report has its table and picture, and there is a summary.
    std::set<std::string> reports, want_extra;
    for (const std::string& f : files_in(plain))
      if (!inputs.count(f)) reports.insert(f);
    EXPECT_FALSE(reports.empty());
    want_extra = inputs;
    want_extra.insert("run.csv");
    for (const std::string& r : reports) {
      SCOPED_TRACE(r);
      EXPECT_EQ(fs::path(r).extension(), ".DFT");
      EXPECT_EQ(extra.read(r), plain.read(r));
      EXPECT_EQ(reordered.read(r), plain.read(r));
      want_extra.insert(r);
      want_extra.insert(with_extension(r, ".csv"));
      want_extra.insert(with_extension(r, ".svg"));
    }
    EXPECT_EQ(files_in(extra), want_extra);
    EXPECT_EQ(files_in(reordered), want_extra);
    EXPECT_EQ(extra.read("run.csv"), reordered.read("run.csv"));
  }
}

// The columns of a CSV file by header name, one map per data row.
std::vector<std::map<std::string, std::string>> csv_records(const std::string& text) {
  auto rows = parse_csv(text);
  std::vector<std::map<std::string, std::string>> out;
  if (rows.empty()) {
    ADD_FAILURE() << "no header";
    return out;
  }
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].size(), rows[0].size()) << "row " << i;
    std::map<std::string, std::string> m;
    for (std::size_t j = 0; j < rows[0].size() && j < rows[i].size(); ++j)
      m[rows[0][j]] = rows[i][j];
    out.push_back(m);
  }
  return out;
}

// The report's seven printed columns of a CSV row, rendered from the CSV's
// values with the report's field layouts.
std::string as_report_row(std::map<std::string, std::string>& r) {
  return write_F(read_real(r["band"]), 14, 4) + write_F(read_real(r["frequency"]), 13, 7) +
         write_F(read_real(r["period"]), 13, 7) + write_F(read_real(r["r_square"]), 13, 5) +
         write_F(read_real(r["amplitude"]), 13, 5) + write_F(read_real(r["phase"]), 13, 5) +
         write_F(read_real(r["f_ratio"]), 13, 5);
}

// The number of selected entries that a report's heading shows.
int selected_in(const std::string& report) {
  std::size_t at = report.find(" NON-MISSING ");
  if (at == std::string::npos || at < 3) {
    ADD_FAILURE() << "no count of selected entries in the report:\n" << report;
    return 0;
  }
  return std::atoi(report.substr(at - 3, 3).c_str());
}

TEST(Extras, BandTableAgreesWithTheReport) {
  // The temperature example lists every band; the precipitation example
  // only the peaks at or above its cut-off 0.1.
  for (const char* example : {"temperature", "precipitation"}) {
    SCOPED_TRACE(example);
    TempDir dir;
    copy_example(example, dir);
    RunResult r = run_tarven(dir, "--csv TARVEN.NL");
    ASSERT_EQ(r.status, 0) << r.err;
    int checked = 0;
    for (const std::string& f : files_in(dir)) {
      if (fs::path(f).extension() != ".DFT") continue;
      SCOPED_TRACE(f);
      const std::string report = dir.read(f);
      const std::vector<std::string> rows = band_rows(report);
      auto table = csv_records(dir.read(with_extension(f, ".csv")));
      const std::size_t evaluated = report.find("EVALUATED=\"");
      ASSERT_NE(evaluated, std::string::npos) << "no count of frequencies in the report:\n"
                                              << report;
      const int nfreq = std::atoi(report.substr(evaluated + 11, 5).c_str());
      ASSERT_EQ(int(table.size()), nfreq) << "one row per band of the grid";
      const bool full = std::string(example) == "temperature";
      if (full) {
        ASSERT_EQ(rows.size(), table.size()) << "one report row per band:\n" << report;
      }
      std::vector<std::string> listed;
      const long double v = selected_in(report) - 3;
      for (std::size_t k = 0; k < table.size(); ++k) {
        auto& t = table[k];
        SCOPED_TRACE(k + 1);
        if (full) {
          EXPECT_EQ(as_report_row(t), rows[k]);
        }
        if (t["peak"] == "true") listed.push_back(as_report_row(t));
        EXPECT_TRUE(t["peak"] == "true" || t["peak"] == "false") << t["peak"];
        // The period is 1 over the frequency as the report forms it, and the
        // p-value is (1 - R-square)^(v/2) of the stored R-square.
        EXPECT_EQ(read_real(t["period"]), REAL(1.0L / (long double)read_real(t["frequency"])));
        const long double p = std::pow(1.0L - (long double)read_real(t["r_square"]), v / 2);
        EXPECT_NEAR(std::strtod(t["f_p_value"].c_str(), nullptr), double(p), 1e-14 + 1e-12 * p);
        ++checked;
      }
      // The peak column marks the rows of the peak list, in the same order;
      // in the full table it marks the bands the peak list would show for
      // the run's cut-off 0 (local peaks).
      if (!full) {
        EXPECT_EQ(listed, rows);
        const std::size_t displayed = report.find("DISPLAYED PEAKS: ");
        ASSERT_NE(displayed, std::string::npos) << "no count line in the report:\n" << report;
        EXPECT_EQ(std::atoi(report.substr(displayed + 17, 5).c_str()), int(listed.size()));
      } else {
        for (std::size_t k = 0; k < table.size(); ++k) {
          const double here = std::atof(rows[k].substr(40, 13).c_str());
          const double before = k > 0 ? std::atof(rows[k - 1].substr(40, 13).c_str()) : -1;
          const double after =
              k + 1 < rows.size() ? std::atof(rows[k + 1].substr(40, 13).c_str()) : -1;
          // Printed values with five decimals can tie; only clear cases.
          if (here > before && here > after) {
            EXPECT_EQ(table[k]["peak"], "true") << k + 1;
          }
          if (here < before || here < after) {
            EXPECT_EQ(table[k]["peak"], "false") << k + 1;
          }
        }
      }
    }
    EXPECT_GT(checked, 50);
  }
}

// A run folder with the stations of the summary tests: 40 Januaries
// 1951-1990 of a noise-free cosine of period 4 (12, 10, 8, 10, ...), of
// pseudo-random values, and of one constant value.
struct ThreeStations {
  TempDir dir;
  Params p;
  ThreeStations() {
    std::string cosine, noise, flat;
    unsigned state = 20240607u;
    for (int k = 0; k < 40; ++k) {
      const double c[] = {12, 10, 8, 10};
      cosine += data_record(1951 + k, {c[k % 4], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
      state = state * 1664525u + 1013904223u;
      noise += data_record(1951 + k, {5.0 + double((state >> 8) % 1000) / 100.0, 1, 2});
      flat += data_record(1951 + k, {7.5, 7.5, 7.5});
    }
    dir.write("COS.DAT", cosine);
    dir.write("NOISE.DAT", noise);
    dir.write("FLAT.DAT", flat);
    dir.write("STATIONS.LST", station_record(101, 1951, 1990, 10.5, -20.5, 100, "CLEAN, WAVE") +
                                  station_record(202, 1951, 1990, 11, 21, 200, "WHITE \"NOISE\"") +
                                  station_record(303, 1951, 1990, 12, 22, 300, "FLAT"));
    p.NSTA = "3";
    p.FILDAT = {"COS.DAT", "NOISE.DAT", "FLAT.DAT"};
    p.NFIRST = "1951";
    p.NLAST = "1990";
    p.NYEARS = "40";
    p.IBDBEG = "1";
    p.IBDEND = "20";
    p.FULL = "F";
  }
  RunResult run(const std::string& args) {
    dir.write("TARVEN.NL", p.text());
    return run_tarven(dir, args + " TARVEN.NL");
  }
};

TEST(Extras, SummaryOfACosineANoiseAndASkippedStation) {
  ThreeStations s;
  RunResult r = s.run("--summary summary.csv --csv --plot");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = s.dir.read("summary.csv");
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "station,name,latitude,longitude,elevation,variable,month,entries,selected,mean,sd,"
            "status,frequency,period,r_square,amplitude,phase,f_p_value,fisher_p_value,"
            "significant_99,significant_95");
  auto rows = csv_records(text);
  ASSERT_EQ(rows.size(), 3u);

  auto& wave = rows[0];
  EXPECT_EQ(wave["station"], "101");
  EXPECT_EQ(wave["name"], "CLEAN, WAVE");
  EXPECT_EQ(wave["latitude"], "10.5");
  EXPECT_EQ(wave["longitude"], "-20.5");
  EXPECT_EQ(wave["elevation"], "100");
  EXPECT_EQ(wave["variable"], "TEMP");
  EXPECT_EQ(wave["month"], "1");
  EXPECT_EQ(wave["entries"], "40");
  EXPECT_EQ(wave["selected"], "40");
  EXPECT_EQ(wave["mean"], "10");
  EXPECT_EQ(wave["status"], "analysed");
  // The wave: 10 cycles in 40 years, frequency 1/4, amplitude 2, and the
  // fit explains all of the variance.
  EXPECT_EQ(wave["frequency"], "0.25");
  EXPECT_EQ(wave["period"], "4");
  EXPECT_GT(read_real(wave["r_square"]), 0.99999f);
  EXPECT_NEAR(read_real(wave["amplitude"]), 2.0, 1e-5);
  EXPECT_LT(std::strtod(wave["f_p_value"].c_str(), nullptr), 1e-50);
  EXPECT_LT(std::strtod(wave["fisher_p_value"].c_str(), nullptr), 1e-50);
  EXPECT_EQ(wave["significant_99"], "true");
  EXPECT_EQ(wave["significant_95"], "true");

  auto& noise = rows[1];
  EXPECT_EQ(noise["station"], "202");
  EXPECT_EQ(noise["name"], "WHITE \"NOISE\"");
  EXPECT_EQ(noise["status"], "analysed");
  // The largest R-square of noise is the highest row of its peak list.
  const std::vector<std::string> peaks = band_rows(s.dir.read("T0100202.DFT"));
  double top = 0;
  std::string top_row;
  for (const std::string& row : peaks) {
    if (std::atof(row.substr(40, 13).c_str()) > top)
      top = std::atof(row.substr(40, 13).c_str()), top_row = row;
  }
  ASSERT_FALSE(top_row.empty()) << "no band row with an R-square above 0 in the peak list";
  EXPECT_EQ(write_F(read_real(noise["r_square"]), 13, 5), top_row.substr(40, 13));
  EXPECT_EQ(write_F(read_real(noise["frequency"]), 13, 7), top_row.substr(14, 13));
  // Nothing stands out: large p-values and no verdict of significance.
  const double f_p = std::strtod(noise["f_p_value"].c_str(), nullptr);
  const double fisher_p = std::strtod(noise["fisher_p_value"].c_str(), nullptr);
  EXPECT_GT(f_p, 0.01);
  EXPECT_GT(fisher_p, 0.2);
  EXPECT_LT(fisher_p, 1.0);
  EXPECT_GT(fisher_p, f_p) << "the largest of 20 bands is less surprising than one band";
  EXPECT_NEAR(f_p, std::pow(1.0L - (long double)read_real(noise["r_square"]), 37.0L / 2), 1e-15);
  EXPECT_EQ(noise["significant_99"], "false");
  EXPECT_EQ(noise["significant_95"], "false");

  auto& flat = rows[2];
  EXPECT_EQ(flat["station"], "303");
  EXPECT_EQ(flat["mean"], "7.5");
  EXPECT_EQ(flat["sd"], "0");
  EXPECT_EQ(flat["status"], "skipped: variance too small");
  for (const char* c : {"frequency", "period", "r_square", "amplitude", "phase", "f_p_value",
                        "fisher_p_value", "significant_99", "significant_95"})
    EXPECT_EQ(flat[c], "") << c;
  // The skipped station keeps its empty report and gets no table and no picture.
  EXPECT_EQ(s.dir.read("T0100303.DFT"), "");
  EXPECT_FALSE(fs::exists(s.dir.path() / "T0100303.csv"));
  EXPECT_FALSE(fs::exists(s.dir.path() / "T0100303.svg"));
  EXPECT_TRUE(fs::exists(s.dir.path() / "T0100101.csv"));
  EXPECT_TRUE(fs::exists(s.dir.path() / "T0100202.svg"));
}

TEST(Extras, SummaryHasALinePerStationAndMonth) {
  TempDir dir;
  Params p;
  std::string d;
  for (int k = 0; k < 8; ++k) d += data_record(1951 + k, {10.0 + k % 3, 20.0 - k % 2, 5.0 + k});
  dir.write("D1.DAT", d);
  dir.write("STATIONS.LST", station_record(12345, 1951, 1958, 52.1, 5.2, 2, "DE BILT"));
  p.SAME = "T";
  p.MLAST = "3";
  dir.write("TARVEN.NL", p.text());
  RunResult r = run_tarven(dir, "TARVEN.NL --summary s.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = csv_records(dir.read("s.csv"));
  ASSERT_EQ(rows.size(), 3u);
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(rows[m]["station"], "12345");
    EXPECT_EQ(rows[m]["month"], std::to_string(m + 1));
  }
  EXPECT_EQ(rows[0]["mean"], "10.875");  // 10, 11, 12, 10, 11, 12, 10, 11
  EXPECT_EQ(rows[2]["mean"], "8.5");     // 5 to 12
}

// A folder with one station of eight Januaries (a cosine of period 4).
struct OneStation {
  TempDir dir;
  Params p;
  OneStation() {
    std::string d;
    const double v[] = {12, 10, 8, 10, 12, 10, 8, 10};
    for (int k = 0; k < 8; ++k)
      d += data_record(1951 + k, {v[k], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    dir.write("D1.DAT", d);
    dir.write("STATIONS.LST", station_record(12345, 1951, 1958, 52.1, 5.2, 2, "DE BILT"));
    dir.write("TARVEN.NL", p.text());
  }
};

TEST(Extras, TableAndPictureFollowARenamedReport) {
  OneStation s;
  s.dir.write("T0112345.DFT", "kept");
  RunResult r = run_tarven(s.dir, "--csv --plot TARVEN.NL", "y\nABC\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s.dir.read("T0112345.DFT"), "kept");
  EXPECT_TRUE(fs::exists(s.dir.path() / "ABC     .DFT"));
  EXPECT_TRUE(fs::exists(s.dir.path() / "ABC     .csv"));
  EXPECT_TRUE(fs::exists(s.dir.path() / "ABC     .svg"));
  EXPECT_FALSE(fs::exists(s.dir.path() / "T0112345.csv"));
  EXPECT_FALSE(fs::exists(s.dir.path() / "T0112345.svg"));
}

TEST(Extras, AFileThatExistsIsNeverOverwritten) {
  {
    SCOPED_TRACE("the summary: nothing at all is written");
    OneStation s;
    s.dir.write("run.csv", "old");
    RunResult r = run_tarven(s.dir, "--summary run.csv TARVEN.NL");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tarven: cannot create file \"run.csv\": a file of that name exists (it is "
              "left as it is)\r\nExecution terminated : 0\r\n");
    EXPECT_EQ(s.dir.read("run.csv"), "old");
    EXPECT_FALSE(fs::exists(s.dir.path() / "T0112345.DFT"));
  }
  for (const char* ext : {".csv", ".svg"}) {
    SCOPED_TRACE(ext);
    OneStation s;
    s.dir.write(std::string("T0112345") + ext, "old");
    RunResult r = run_tarven(s.dir, "--csv --plot --summary run.csv TARVEN.NL");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string("cannot create file \"T0112345") + ext +
                         "\": a file of that name exists"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(s.dir.read(std::string("T0112345") + ext), "old");
    // The report is complete: the same as a run without the options gives.
    OneStation plain;
    ASSERT_EQ(run_tarven(plain.dir, "TARVEN.NL").status, 0);
    EXPECT_EQ(s.dir.read("T0112345.DFT"), plain.dir.read("T0112345.DFT"));
    EXPECT_FALSE(fs::exists(s.dir.path() / "run.csv")) << "no station was finished";
  }
  {
    SCOPED_TRACE("a later station: the lines before the stop are kept");
    ThreeStations s;
    s.dir.write("T0100202.csv", "old");
    RunResult r = s.run("--csv --summary run.csv");
    EXPECT_EQ(r.status, 1);
    auto rows = csv_records(s.dir.read("run.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["station"], "101");
    EXPECT_EQ(s.dir.read("T0100202.csv"), "old");
    EXPECT_FALSE(fs::exists(s.dir.path() / "T0100303.DFT")) << "the run stopped there";
  }
}

// A run that stops before it finishes a station leaves no summary and no
// peak table, which would stand in the way of the next run; that run, in
// the same folder, writes them.
TEST(Extras, ARunThatFinishesNoStationLeavesNoSummary) {
  struct Case {
    const char* what;
    std::string console;
    int status;
  } const kCases[] = {
      {"no console: the existing-file question ends the run at the end of the input", "", 1},
      {"the answer no ends the run", "n\n", 0},
  };
  const std::string args = "--csv --summary run.csv --overview TARVEN.NL";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    OneStation s;
    s.dir.write("T0112345.DFT", "kept");
    RunResult r = run_tarven(s.dir, args, c.console);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(files_in(s.dir),
              (std::set<std::string>{"D1.DAT", "STATIONS.LST", "T0112345.DFT", "TARVEN.NL"}));
    EXPECT_EQ(s.dir.read("T0112345.DFT"), "kept");

    r = run_tarven(s.dir, args, "y\nABC\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = csv_records(s.dir.read("run.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["station"], "12345");
    EXPECT_EQ(parse_csv(s.dir.read("peaks.csv"))[0][0], "station");
    EXPECT_TRUE(fs::exists(s.dir.path() / "index.html"));
    EXPECT_TRUE(fs::exists(s.dir.path() / "ABC     .csv"));
  }
}

// On a file system that fills up while a report is written, the report
// keeps no name and neither its band table nor its summary line nor its
// lines of the peak table are written.  The report of 1501 bands (about
// 140 KB) meets 64 KB of room on a tmpfs of its own.
TEST(Extras, AReportNotWrittenWholeOnAFullDiskLeavesNoTableSummaryOrPeaks) {
  for (const char* args : {"--summary run.csv --overview", "--csv --summary run.csv"}) {
    SCOPED_TRACE(args);
    OneStation s;
    s.p.IBDEND = "4";
    s.p.IBDINT = "500";
    s.dir.write("TARVEN.NL", s.p.text());
    s.dir.write("run.sh",
                "mkdir mnt && mount -t tmpfs -o size=1m tmpfs mnt || exit 3\n"
                "cp TARVEN.NL STATIONS.LST D1.DAT mnt/ && cd mnt || exit 4\n"
                "dd if=/dev/zero of=fill bs=4096 2>/dev/null\n"
                "size=$(stat -c %s fill) && rm fill && head -c $((size - 65536)) /dev/zero >fill\n"
                "SOURCE_DATE_EPOCH=826034820 TZ=UTC '" TARVEN_BIN "' " +
                    std::string(args) +
                    " TARVEN.NL </dev/null >/dev/null 2>../run.err\n"
                    "echo $? >../run.status\n"
                    "ls -A >../run.files\n");
    const std::string cmd =
        "cd '" + s.dir.path().string() + "' && unshare -m sh run.sh >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || s.dir.read("run.status").empty())
      GTEST_SKIP() << "no mount namespace for a small file system here";
    EXPECT_EQ(s.dir.read("run.status"), "1\n");
    EXPECT_EQ(s.dir.read("run.err"),
              "tarven: cannot write file \"T0112345.DFT\": No space left on device\r\n"
              "Execution terminated : 0\r\n");
    EXPECT_EQ(s.dir.read("run.files"), "D1.DAT\nSTATIONS.LST\nTARVEN.NL\nfill\n");
  }
}

TEST(Extras, PLplotIsLoadedOnlyToDrawAPicture) {
  // A file that is no library takes the place of PLplot: a run that draws
  // nothing does not notice it; a run asked for pictures stops before it
  // starts, with the reason; a run that draws the overview page's map stops
  // there with the reason, its report complete and no page left.
  TempDir lib;
  lib.write(TARVEN_PLPLOT_SONAME, "not a library");
  const std::string env = "LD_LIBRARY_PATH='" + lib.path().string() + "'";
  OneStation plain;
  ASSERT_EQ(run_tarven(plain.dir, "TARVEN.NL").status, 0);

  OneStation table;
  RunResult r = run_tarven(table.dir, "--csv --summary run.csv TARVEN.NL", "", env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(table.dir.read("T0112345.DFT"), plain.dir.read("T0112345.DFT"));

  OneStation picture;
  r = run_tarven(picture.dir, "--plot TARVEN.NL", "", env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tarven: cannot draw svg pictures: cannot load " TARVEN_PLPLOT_SONAME ": "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "") << "nothing run";
  EXPECT_FALSE(fs::exists(picture.dir.path() / "T0112345.DFT"));

  OneStation page;
  r = run_tarven(page.dir, "--summary run.csv --overview TARVEN.NL", "", env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tarven: cannot draw with PLplot: cannot load " TARVEN_PLPLOT_SONAME ": "),
            std::string::npos)
      << r.err;
  EXPECT_EQ(page.dir.read("T0112345.DFT"), plain.dir.read("T0112345.DFT"));
  EXPECT_FALSE(fs::exists(page.dir.path() / "index.html"));
}

TEST(Extras, CommandLine) {
  TempDir dir;
  RunResult help = run_tarven(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(
                "usage: tarven [--csv] [--plot] [--summary FILE] [--large] [PARAMETER-FILE]\n", 0),
            0u);
  for (const char* opt : {"\n--csv ", "\n--plot ", "\n--summary FILE ", "\n--plot-axis AXIS\n",
                          "\n--plot-r-square SCALE\n", "\n--plot-format FORMAT\n"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  struct Case {
    const char* args;
    const char* message;
  } const kCases[] = {
      {"--summary", "option --summary needs a file name"},
      {"TARVEN.NL --summary", "option --summary needs a file name"},
      {"--summary --csv TARVEN.NL", "option --summary needs a file name"},
      {"--summary= TARVEN.NL", "option --summary needs a file name"},
      {"--summary a.csv --summary b.csv", "option --summary given more than once"},
      {"--csv --frobnicate", "unknown option \"--frobnicate\""},
      {"--cvs TARVEN.NL", "unknown option \"--cvs\""},
      {"--plot-axis log-period TARVEN.NL", "option --plot-axis needs --plot"},
      {"--csv --plot-format=png", "option --plot-format needs --plot"},
      {"--plot-r-square log", "option --plot-r-square needs --plot"},
      {"--plot --plot-axis",
       "option --plot-axis needs frequency, period, log-frequency or log-period"},
      {"--plot --plot-axis log",
       "option --plot-axis needs frequency, period, log-frequency or "
       "log-period, not \"log\""},
      {"--plot --plot-r-square=logarithmic",
       "option --plot-r-square needs linear or log, not "
       "\"logarithmic\""},
      {"--plot --plot-format gif", "option --plot-format needs svg, png or pdf, not \"gif\""},
      {"--plot --plot-format png --plot-format=pdf", "option --plot-format given more than once"},
      // The tests against red noise show in the files of these options alone.
      {"--red-noise TARVEN.NL",
       "option --red-noise shows its results only in the files of --csv, --plot or --summary "
       "FILE (and the --overview page beside the summary): give one of them"},
      {"--monte-carlo 500 TARVEN.NL",
       "option --monte-carlo shows its results only in the files of --csv, --plot or --summary "
       "FILE (and the --overview page beside the summary): give one of them"},
      {"TARVEN.NL --red-noise --monte-carlo=5 --seed 7",
       "option --monte-carlo shows its results only in the files of --csv, --plot or --summary "
       "FILE (and the --overview page beside the summary): give one of them"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    RunResult r = run_tarven(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("tarven: ") + c.message + "\n\n" + help.out);
    EXPECT_TRUE(files_in(dir).empty());
  }
}

// Runs a command; returns its exit status.
int shell(const std::string& cmd) {
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(Extras, PictureIsWellFormedAndRendersWithLibrsvg) {
  ThreeStations s;
  s.p.CUTOFF = "0.1";
  RunResult r = s.run("--plot");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"T0100101", "T0100202"}) {
    SCOPED_TRACE(name);
    const std::string svg = s.dir.file(std::string(name) + ".svg");
    const std::string png = s.dir.file(std::string(name) + ".png");
    const std::string texts = s.dir.file(std::string(name) + ".txt");
    // Well-formed XML with an svg root; its texts, one a line.
    EXPECT_EQ(shell("python3 -c \"import sys, xml.etree.ElementTree as E\n"
                    "t = E.parse(sys.argv[1]).getroot()\n"
                    "assert t.tag == '{http://www.w3.org/2000/svg}svg', t.tag\n"
                    "open(sys.argv[2], 'w').write('\\n'.join(''.join(x.itertext()) for x in "
                    "t.iter('{http://www.w3.org/2000/svg}text')))\" '" +
                    svg + "' '" + texts + "'"),
              0);
    // librsvg renders it to a PNG without complaint.
    EXPECT_EQ(shell("'" RSVG_CONVERT "' --format=png -o '" + png + "' '" + svg + "' 2>&1"), 0);
    const std::string bytes = s.dir.read(std::string(name) + ".png");
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const auto be32 = [&](std::size_t at) {
      return (unsigned char)bytes[at] << 24 | (unsigned char)bytes[at + 1] << 16 |
             (unsigned char)bytes[at + 2] << 8 | (unsigned char)bytes[at + 3];
    };
    EXPECT_GT(be32(16), 600u);  // width
    EXPECT_GT(be32(20), 300u);  // height
    std::string t = s.dir.read(std::string(name) + ".txt");
    // Title, axes, the limits for M = 20 and the white-noise value 1/20.
    EXPECT_NE(t.find(std::string(name).substr(5) == "101"
                         ? "101 CLEAN, WAVE  -  TEMP, JAN, 1951-1990"
                         : "202 WHITE \"NOISE\"  -  TEMP, JAN, 1951-1990"),
              std::string::npos)
        << t;
    std::vector<std::string> wanted = {"Frequency [1/YEARS]", "Period [YEARS]", "R-square",
                                       "white noise  0.0500"};
    for (double alpha : {0.01, 0.05, 0.10}) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%d%%  %.4f", int(std::lround(100 * (1 - alpha))),
                    1 - std::pow(alpha / 20, 1.0 / 19));
      wanted.push_back(buf);
    }
    for (const std::string& want : wanted)
      EXPECT_NE(t.find(want), std::string::npos) << want << " in\n" << t;
  }
  // The cosine's one peak at period 4 is labelled with it.
  const std::string wave = s.dir.read("T0100101.txt");
  EXPECT_NE(wave.find("\n4\n"), std::string::npos) << wave;
}

// An analysis of all months (LONG) is one series per station: its summary
// line and its peak lines leave the month empty instead of naming January.
TEST(Extras, AnAllMonthsRunLeavesTheMonthEmpty) {
  TempDir dir;
  copy_example("all_months", dir);
  RunResult r = run_tarven(dir, "TARVEN.NL --summary s.csv --overview");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = csv_records(dir.read("s.csv"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("station"), "6344");
  EXPECT_EQ(rows[0].at("month"), "");
  const auto peaks = csv_records(dir.read("peaks.csv"));
  ASSERT_FALSE(peaks.empty());
  for (const auto& p : peaks) EXPECT_EQ(p.at("month"), "");
}

// --out DIR: the reports, tables, pictures and a relative summary go into a
// new or empty folder, byte for byte those of a run in the working
// directory; a folder that holds anything, or a report name that two
// stations share, stops the run without asking and without overwriting.
TEST(Extras, OutFolderTakesTheOutputsOfANewOrEmptyFolderOnly) {
  TempDir plain;
  copy_example("temperature", plain);
  ASSERT_EQ(run_tarven(plain, "--csv --plot --summary s.csv TARVEN.NL").status, 0);
  const struct {
    int line;
    const char* made;  // the folder as it is before the run: "" none, "/" empty, else a file in it
    int status;
    std::string error;
  } kExpect[] = {
      {__LINE__, "", 0, ""},
      {__LINE__, "/", 0, ""},
      {__LINE__, "old.txt", 1,
       "tarven: the folder \"res\" of --out is not empty (it holds \"old.txt\"): give a new or "
       "empty folder; nothing is ever overwritten\n"},
  };
  for (const auto& c : kExpect) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    copy_example("temperature", dir);
    const std::set<std::string> inputs = files_in(dir);
    if (*c.made) fs::create_directory(dir.path() / "res");
    if (std::strcmp(c.made, "/") != 0 && *c.made) dir.write(std::string("res/") + c.made, "old");
    RunResult r = run_tarven(dir, "--out res/ --csv --plot --summary s.csv TARVEN.NL", "y\nX\n");
    EXPECT_EQ(r.status, c.status) << r.err;
    std::set<std::string> after = files_in(dir);
    after.erase("res");
    EXPECT_EQ(after, inputs) << "nothing beside the inputs";
    if (c.status != 0) {
      EXPECT_EQ(r.err, c.error);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(dir.read(std::string("res/") + c.made), "old");
      EXPECT_EQ(fs::directory_iterator(dir.path() / "res")->path().filename(), c.made);
      continue;
    }
    EXPECT_EQ(r.out, plain.read(".stdout"));
    for (const char* f : {"T0106260.DFT", "T0106310.DFT", "T0106260.csv", "T0106310.svg", "s.csv"})
      EXPECT_EQ(dir.read(std::string("res/") + f), plain.read(f)) << f;
  }
  {
    SCOPED_TRACE("an absolute summary stays where it is named");
    TempDir dir;
    copy_example("temperature", dir);
    const std::string summary = dir.file("elsewhere.csv");
    ASSERT_EQ(run_tarven(dir, "--out res --summary " + summary + " TARVEN.NL").status, 0);
    EXPECT_EQ(dir.read("elsewhere.csv"), plain.read("s.csv"));
    EXPECT_FALSE(fs::exists(dir.path() / "res" / "elsewhere.csv"));
  }
  {
    SCOPED_TRACE("two stations of one report name: an error, no question");
    TempDir dir;
    Params p;
    p.NSTA = "2";
    p.FILDAT = {"D1.DAT", "D1.DAT"};
    std::string d;
    for (int k = 0; k < 8; ++k) d += data_record(1951 + k, {double(k % 4), 1, 2});
    dir.write("D1.DAT", d);
    dir.write("STATIONS.LST", station_record(12345, 1951, 1958, 52.1, 5.2, 2, "A") +
                                  station_record(112345, 1951, 1958, 52.1, 5.2, 2, "B"));
    dir.write("TARVEN.NL", p.text());
    RunResult r = run_tarven(dir, "--out res TARVEN.NL", "y\nX\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the report \"res/T0112345.DFT\" exists: two stations of the run give "
                         "reports of the same name"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("ENTER NEW FILE NAME"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir.path() / "X       .DFT"));
    EXPECT_FALSE(fs::exists(dir.path() / "res" / "X       .DFT"));
  }
}

}  // namespace
}  // namespace tarven::tests
