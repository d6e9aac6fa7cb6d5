// End to end: --red-noise, --monte-carlo and --seed on a run of a red-noise
// station, a white-noise station with gaps and a skipped one.  Without the
// options the tables keep their columns; with them every row is the row
// without them and the new fields after it; reports and console are the
// same; the same seed gives the same bytes for every thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "run_fixture.h"

namespace tarven::tests {
namespace {

// The lines of a text, each without its CR LF.
std::vector<std::string> crlf_lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t pos = 0, e;
  while ((e = s.find("\r\n", pos)) != std::string::npos) {
    out.push_back(s.substr(pos, e - pos));
    pos = e + 2;
  }
  EXPECT_EQ(pos, s.size()) << "text after the last line break";
  return out;
}

// Three stations of 1921-2000: red noise (rho 0.7), white noise with some
// years missing, and a constant one that is skipped.
struct ThreeStations {
  TempDir dir;
  Params p;
  ThreeStations() {
    std::mt19937_64 g(3);
    std::normal_distribution<double> z;
    std::string red, white, flat;
    double level = 0;
    for (int k = 0; k < 80; ++k) {
      level = 0.7 * level + std::sqrt(1 - 0.49) * z(g);
      const double w = k % 9 == 4 ? 99.9 : 10 + 2 * z(g);
      red += data_record(1921 + k, {10 + 3 * level});
      white += data_record(1921 + k, {w});
      flat += data_record(1921 + k, {7.5});
    }
    dir.write("RED.DAT", red);
    dir.write("WHITE.DAT", white);
    dir.write("FLAT.DAT", flat);
    dir.write("STATIONS.LST", station_record(101, 1921, 2000, 50, 5, 10, "RED") +
                                  station_record(202, 1921, 2000, 51, 6, 20, "WHITE") +
                                  station_record(303, 1921, 2000, 52, 7, 30, "FLAT"));
    p.NSTA = "3";
    p.FILDAT = {"RED.DAT", "WHITE.DAT", "FLAT.DAT"};
    p.NFIRST = "1921";
    p.NLAST = "2000";
    p.NYEARS = "80";
    p.IBDBEG = "0";
    p.IBDEND = "40";
    p.IBDINT = "2";
    p.FULL = "F";
    p.CUTOFF = "0.05";
    dir.write("TARVEN.NL", p.text());
  }
  RunResult run(const std::string& args, const std::string& env = "") {
    return run_tarven(dir, args + " TARVEN.NL", "", env);
  }
};

const char* const kTables[] = {"T0100101.csv", "T0100202.csv"};
const char* const kReports[] = {"T0100101.DFT", "T0100202.DFT", "T0100303.DFT"};

TEST(RedNoiseRun, TablesKeepTheirColumnsAndGainTheNewOnesAfterThem) {
  ThreeStations plain, red, mc;
  const RunResult a = plain.run("--csv --summary s.csv");
  const RunResult b = red.run("--csv --summary s.csv --red-noise");
  const RunResult c = mc.run("--monte-carlo 30 --csv --summary s.csv");
  ASSERT_EQ(a.status, 0) << a.err;
  for (const RunResult* r : {&b, &c}) {
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->out, a.out);
    EXPECT_EQ(r->err, a.err);
  }
  for (const char* report : kReports) {
    EXPECT_EQ(red.dir.read(report), plain.dir.read(report)) << report;
    EXPECT_EQ(mc.dir.read(report), plain.dir.read(report)) << report;
  }
  // The console and the standard error stream in one file: the same bytes
  // in the same order (the surrogates change no buffering of the run).
  ThreeStations plain_both, mc_both;
  for (auto [s, args] : {std::pair{&plain_both, ""}, std::pair{&mc_both, "--monte-carlo 30 "}}) {
    const std::string cmd = "cd '" + s->dir.path().string() +
                            "' && env SOURCE_DATE_EPOCH=826034820 TZ=UTC '" TARVEN_BIN "' " + args +
                            "--csv TARVEN.NL </dev/null >both.txt 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  EXPECT_EQ(mc_both.dir.read("both.txt"), plain_both.dir.read("both.txt"));
  // Without the option, the columns as they were.
  EXPECT_EQ(crlf_lines(plain.dir.read(kTables[0]))[0],
            "band,frequency,period,r_square,amplitude,phase,f_ratio,f_p_value,peak");
  EXPECT_EQ(crlf_lines(plain.dir.read("s.csv"))[0],
            "station,name,latitude,longitude,elevation,variable,month,entries,selected,mean,sd,"
            "status,frequency,period,r_square,amplitude,phase,f_p_value,fisher_p_value,"
            "significant_99,significant_95");
  // With it, each line is the line without it, a comma and the new fields.
  struct Case {
    const ThreeStations* run;
    std::string band_names, summary_names;
  } const kCases[] = {
      {&red, ",ar1_background,ar1_p_value",
       ",ar1_rho,ar1_tau,ar1_p_value,ar1_clamped,ar1_max_p_value"},
      {&mc, ",ar1_background,ar1_p_value,mc_p_value,mc_level_95,mc_level_99",
       ",ar1_rho,ar1_tau,ar1_p_value,mc_max_p_value,mc_max_period,ar1_clamped,ar1_max_p_value"},
  };
  for (const Case& k : kCases) {
    for (const std::string& file :
         {std::string(kTables[0]), std::string(kTables[1]), std::string("s.csv")}) {
      SCOPED_TRACE(file);
      const std::vector<std::string> old = crlf_lines(plain.dir.read(file));
      const std::vector<std::string> now = crlf_lines(k.run->dir.read(file));
      ASSERT_EQ(now.size(), old.size());
      const std::string& names = file == "s.csv" ? k.summary_names : k.band_names;
      EXPECT_EQ(now[0], old[0] + names);
      const std::size_t added = std::size_t(std::count(names.begin(), names.end(), ','));
      for (std::size_t i = 1; i < old.size(); ++i) {
        ASSERT_EQ(now[i].substr(0, old[i].size() + 1), old[i] + ",") << "line " << i;
        const std::vector<std::string> fields = csv_fields(now[i].substr(old[i].size() + 1));
        ASSERT_EQ(fields.size(), added) << "line " << i;
        const bool skipped = old[i].find("skipped") != std::string::npos;
        for (const std::string& f : fields) {
          if (skipped) {
            EXPECT_EQ(f, "") << "line " << i;
            continue;
          }
          if (f == "false") continue;  // ar1_clamped: these persistences stay within the limit
          const double v = std::strtod(f.c_str(), nullptr);
          EXPECT_TRUE(std::isfinite(v) && v >= 0) << f << " on line " << i;
        }
      }
    }
  }
}

TEST(RedNoiseRun, TheSameSeedGivesTheSameBytesForEveryThreadCount) {
  ThreeStations one, all, three, other;
  // 1000 surrogates of about 80 values and 81 frequencies: work for a
  // worker process per thread.
  const std::string args = "--monte-carlo 1000 --seed 7 --csv --plot --summary s.csv";
  ASSERT_EQ(one.run(args, "TARVEN_THREADS=1").status, 0);
  ASSERT_EQ(all.run(args).status, 0);
  ASSERT_EQ(three.run(args, "TARVEN_THREADS=3").status, 0);
  ASSERT_EQ(other.run("--monte-carlo 1000 --seed 8 --csv --plot --summary s.csv").status, 0);
  for (const char* f : {"T0100101.csv", "T0100202.csv", "T0100101.svg", "s.csv"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(all.dir.read(f), one.dir.read(f));
    EXPECT_EQ(three.dir.read(f), one.dir.read(f));
  }
  // Another seed: other Monte Carlo fields, the same AR(1) fields.
  const auto a = parse_csv(one.dir.read("T0100101.csv")),
             b = parse_csv(other.dir.read("T0100101.csv"));
  ASSERT_EQ(a.size(), b.size());
  int differ = 0;
  for (std::size_t i = 1; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), 14u);
    for (std::size_t j = 0; j < 11; ++j) EXPECT_EQ(a[i][j], b[i][j]) << i << "," << j;
    differ += a[i][12] != b[i][12];
  }
  EXPECT_GT(differ, 0);
}

// The texts of an SVG picture, one a line (its entities undone).
std::string picture_texts(const TempDir& dir, const std::string& svg) {
  const std::string out = dir.file(svg + ".txt");
  const std::string cmd =
      "python3 -c \"import sys, xml.etree.ElementTree as E\n"
      "t = E.parse(sys.argv[1]).getroot()\n"
      "open(sys.argv[2], 'w').write('\\n'.join(''.join(x.itertext()) for x in "
      "t.iter('{http://www.w3.org/2000/svg}text')))\" '" +
      dir.file(svg) + "' '" + out + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir.read(svg + ".txt");
}

TEST(RedNoiseRun, PictureDrawsTheCurvesWithALegendOnlyWhenAskedFor) {
  ThreeStations plain, mc;
  ASSERT_EQ(plain.run("--plot").status, 0);
  ASSERT_EQ(mc.run("--plot --monte-carlo 40").status, 0);
  const std::string without = picture_texts(plain.dir, "T0100101.svg");
  const std::string with = picture_texts(mc.dir, "T0100101.svg");
  for (const char* text : {"AR(1) background", "AR(1) 95% level, one band",
                           "Monte Carlo 95% level, one band", "Periodogram (R-square)"}) {
    EXPECT_NE(with.find(text), std::string::npos) << text << " in\n" << with;
    EXPECT_EQ(without.find(text), std::string::npos) << text;
  }
  // Fisher's lines stay.
  EXPECT_NE(with.find("Fisher, a posteriori"), std::string::npos);
  const std::string png = mc.dir.file("T0100101.png");
  const std::string cmd =
      "'" RSVG_CONVERT "' --format=png -o '" + png + "' '" + mc.dir.file("T0100101.svg") + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(mc.dir.read("T0100101.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(RedNoiseRun, CommandLine) {
  TempDir dir;
  const RunResult help = run_tarven(dir, "--help");
  for (const char* opt : {"\n--red-noise ", "\n--monte-carlo N ", "\n--seed S "})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  struct Case {
    const char* args;
    const char* message;
  } const kCases[] = {
      {"--monte-carlo", "option --monte-carlo needs a number of surrogates"},
      {"--monte-carlo --csv", "option --monte-carlo needs a number of surrogates"},
      {"--monte-carlo=", "option --monte-carlo needs a number of surrogates"},
      {"--monte-carlo 0",
       "option --monte-carlo needs a number of surrogates from 1 to 1000000, not \"0\""},
      {"--monte-carlo=12x",
       "option --monte-carlo needs a number of surrogates from 1 to 1000000, not \"12x\""},
      {"--monte-carlo 1000001",
       "option --monte-carlo needs a number of surrogates from 1 to 1000000, not \"1000001\""},
      {"--monte-carlo 5 --monte-carlo 6", "option --monte-carlo given more than once"},
      {"--seed 3", "option --seed needs --monte-carlo"},
      {"--monte-carlo 5 --seed", "option --seed needs a seed"},
      {"--monte-carlo 5 --seed=-1",
       "option --seed needs a whole number from 0 to 18446744073709551615, not \"-1\""},
      {"--monte-carlo 5 --seed 18446744073709551616",
       "option --seed needs a whole number from 0 to 18446744073709551615, not "
       "\"18446744073709551616\""},
      {"--monte-carlo 5 --seed 1 --seed 2", "option --seed given more than once"},
      {"--red-noise=yes", "option --red-noise takes no value, not \"--red-noise=yes\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    const RunResult r = run_tarven(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("tarven: ") + c.message + "\n\n" + help.out);
  }
  // The largest seed and count are taken (the run then stops for want of
  // its parameter file).
  const RunResult big = run_tarven(dir, "--monte-carlo 1000000 --seed 18446744073709551615 --csv");
  EXPECT_EQ(big.err.find("tarven: option"), std::string::npos) << big.err;
}

}  // namespace
}  // namespace tarven::tests
