// The command line of the program: its options, the usage text and the
// messages on bad use.
#include "run/command_line.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "prepare/preparation.h"
#include "records/quoted_text.h"
#include "run/out_folder.h"
#include "significance/ar1_surrogates.h"
#include "tarven/version.h"

namespace tarven {
namespace {

const char* const kDefaultParameterFile = "c:\\ZELT\\TARVEN.NL";

// The usage text, in two parts around the preparation's options.
const char* const kUsageHead =
    "usage: tarven [--csv] [--plot] [--summary FILE] [--large] [PARAMETER-FILE]\n"
    "              [--red-noise] [--monte-carlo N [--seed S]] [--fdr]\n"
    "              [--detrend linear|quadratic] [--anomalies] [--out DIR]\n"
    "              [--plot-axis AXIS] [--plot-r-square SCALE] [--plot-format FORMAT]\n"
    "       tarven --summary FILE --overview [--csv] [--plot] [--large] [PARAMETER-FILE]\n"
    "       tarven --check [--large] [--detrend TREND] [--anomalies] PARAMETER-FILE\n"
    "       tarven --help | --version\n"
    "\n"
    "Harmonic analysis of climatological station series: for every station of\n"
    "the run, one report file of the fitted cosine waves of a band grid.\n"
    "\n"
    "PARAMETER-FILE  the run's parameter file; without it the file named\n"
    "                c:\\ZELT\\TARVEN.NL in the working directory is read.\n"
    "--csv           beside each report, a CSV table of every band under the\n"
    "                report's name with the extension .csv (T0112345.csv beside\n"
    "                T0112345.DFT): band, frequency, period, R-square,\n"
    "                amplitude, phase, F-ratio, the F-test p-value and whether\n"
    "                the peak list shows the band.\n"
    "--plot          beside each report, an SVG picture of the station\n"
    "                (T0112345.svg): above, the selected series against time\n"
    "                (gaps where values are missing) with the fitted wave of\n"
    "                the largest R-square, its period, amplitude and phase;\n"
    "                below, the periodogram: R-square against frequency,\n"
    "                Fisher's a-posteriori limits, the white-noise value and\n"
    "                the peaks labelled with their periods.\n"
    "--plot-axis AXIS\n"
    "                with --plot: the periodogram's horizontal axis, one of\n"
    "                frequency, period, log-frequency, log-period (default: a\n"
    "                log-frequency axis when the positive frequencies span\n"
    "                more than a decade, else a linear frequency axis).\n"
    "--plot-r-square SCALE\n"
    "                with --plot: linear (default) or log; on the log scale\n"
    "                R-squares below its floor (zeros among them) are drawn\n"
    "                at the floor, a power of ten the caption names.\n"
    "--plot-format FORMAT\n"
    "                with --plot: svg (default), png or pdf, drawn by PLplot's\n"
    "                svg, pngcairo or pdfcairo device; the picture's extension\n"
    "                follows (T0112345.png).\n"
    "--summary FILE  a CSV table of the whole run in FILE: one line per station\n"
    "                and month with its counts, mean and standard deviation,\n"
    "                and the band of the largest R-square with its F-test and\n"
    "                Fisher p-values and the verdicts of the 99% and 95%\n"
    "                a-posteriori limits (skipped stations with the reason).\n"
    "--red-noise     with --csv, --plot or --summary: test every band against\n"
    "                red noise. The persistence of the station's selected series\n"
    "                (an AR(1) model fitted on the actual times, bias-corrected)\n"
    "                gives an AR(1) background per band; the band table gains\n"
    "                ar1_background and ar1_p_value, the summary ar1_rho,\n"
    "                ar1_tau and ar1_p_value, the picture the background and\n"
    "                its 95% level.\n"
    "--monte-carlo N with --red-noise (which it implies): N AR(1) surrogates per\n"
    "                station with its persistence, variance, times and missing\n"
    "                values, each through the same periodogram; the band table\n"
    "                gains mc_p_value, mc_level_95 and mc_level_99, the summary\n"
    "                mc_max_p_value (the test of the band that stands out most\n"
    "                from the background, after looking at all bands) and\n"
    "                mc_max_period, the picture the Monte Carlo 95% level.\n"
    "--seed S        the seed of the surrogates (a whole number, 0 to 2^64-1;\n"
    "                default 1): the same seed gives the same results for every\n"
    "                thread count.\n"
    "--fdr           with --summary: significance across the whole run. The\n"
    "                summary gains, per test (fisher, and with --red-noise\n"
    "                ar1_max), the station's p-value with its months combined\n"
    "                (Sidak) and its Benjamini-Hochberg q-value over all\n"
    "                stations (NAME_station_p_value, NAME_q_value); peaks.csv\n"
    "                the q-values. Both files are written at the end of the run.\n"
    "--overview      with --summary: beside the summary, peaks.csv (every band\n"
    "                of every peak list: station, month, band, period,\n"
    "                R-square, amplitude, phase, F-test p-value) and, at the\n"
    "                end of the run, index.html: a page of the whole run with\n"
    "                a map of the stations, their dominant periods and the\n"
    "                summary table, showing each station's --plot picture.\n";
const char* const kUsageTail =
    "--out DIR       write the reports, their CSV tables and pictures and a\n"
    "                relative --summary FILE into the folder DIR, which must be\n"
    "                new (it is created) or empty; the run then never asks\n"
    "                about an existing file. The inputs are read as without it.\n"
    "--large         lift the limits of 1200 values and 12000 frequencies per\n"
    "                station to 120000 values and 1000000 frequencies.\n"
    "--check FILE    read FILE's run inputs as the run with the same options\n"
    "                (--large, --detrend, --anomalies) would, run nothing, list\n"
    "                what looks wrong (a trend or seasonal cycle that takes 20%\n"
    "                or more of a station's variance among it).\n"
    "--help          print this text and exit.\n"
    "--version       print the version and exit.\n"
    "\n"
    "Options may stand before or after the parameter file. The reports and the\n"
    "console are the same with or without them. No file is ever overwritten: a\n"
    "CSV, picture or summary file whose name exists stops the run with an error.\n"
    "\n"
    "Exit status: 0 after the normal end of the run, 1 after an error stop.\n";

// The whole usage text.
const std::string& usage_text() {
  static const std::string kUsage = std::string(kUsageHead) + kPreparationUsage + kUsageTail;
  return kUsage;
}

// The value of an option that takes one (--name VALUE or --name=VALUE) at
// argv[i], advancing i past it; false when it is missing.
bool option_value(int argc, char** argv, int& i, const std::string& name, std::string& value) {
  const std::string a = argv[i];
  if (a == name) {
    if (i + 1 >= argc || (argv[i + 1][0] == '-' && argv[i + 1][1] != 0)) return false;
    value = argv[++i];
  } else {
    value = a.substr(name.size() + 1);
  }
  return !value.empty();
}

// Writes text (the usage text or the version) on the standard output;
// returns the exit status: 0 when it took the text, else 1 after the
// reason on the standard error stream.
int write_standard_output(const std::string& text) {
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (!std::ferror(stdout)) std::fflush(stdout);
  if (!std::ferror(stdout)) return 0;
  const int err = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "tarven: cannot write the standard output: %s\n", std::strerror(err));
  return 1;
}

// Reads a whole number from 0 to most written in decimal digits alone.
bool whole_number(const std::string& text, std::uint64_t most, std::uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = std::uint64_t(c - '0');
    if (v > (most - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

// Whether a is the option name, alone or as name=VALUE.
bool is_option(const std::string& a, const std::string& name) {
  return a == name || a.rfind(name + "=", 0) == 0;
}

// The folder of --out DIR at argv[i] into out; the message of a bad use,
// empty when it reads.
std::string read_out_option(int argc, char** argv, int& i, std::string& out) {
  if (!out.empty()) return "option --out given more than once";
  if (!option_value(argc, argv, i, "--out", out)) return "option --out needs a folder";
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return "";
}

// The values an option of the picture takes, for its messages.
std::string picture_choices(const std::string& name) {
  if (name == "--plot-axis") return "frequency, period, log-frequency or log-period";
  if (name == "--plot-r-square") return "linear or log";
  return "svg, png or pdf";
}

}  // namespace

int parse_command_line(int argc, char** argv, CommandLine& c, CommandLineFault& fault) {
  // Notes a bad use of the command line, which the usage text follows;
  // returns the exit status 1.
  auto usage_error = [&fault](const std::string& message) {
    fault = {message, true};
    return 1;
  };
  c.parameter_file = kDefaultParameterFile;
  ExtraOutputs& extras = c.extras;
  StationLimits& limits = c.limits;
  bool summary_given = false, monte_carlo_given = false, seed_given = false;
  bool detrend_given = false;
  std::string picture_option;   // the first --plot-... option given, for its message
  std::string picture_options;  // every --plot-... option given, each with a blank after it
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      return write_standard_output(usage_text());
    }
    if (a == "--version") {
      return write_standard_output("tarven " + std::string(version_text()) + "\n");
    }
    if (a == "--csv") {
      extras.csv = true;
      continue;
    }
    if (a == "--plot") {
      extras.plot = true;
      continue;
    }
    if (a == "--overview") {
      extras.overview = true;
      continue;
    }
    if (a == "--large") {
      limits = large_station_limits();
      continue;
    }
    if (a == "--red-noise") {
      extras.red_noise = true;
      continue;
    }
    if (a == "--fdr") {
      extras.fdr = true;
      continue;
    }
    if (is_option(a, "--monte-carlo")) {
      std::string text;
      std::uint64_t n = 0;
      if (!option_value(argc, argv, i, "--monte-carlo", text))
        return usage_error("option --monte-carlo needs a number of surrogates");
      if (!whole_number(text, kMostSurrogates, n) || n == 0)
        return usage_error("option --monte-carlo needs a number of surrogates from 1 to " +
                           std::to_string(kMostSurrogates) + ", not " + quoted(text));
      if (monte_carlo_given) return usage_error("option --monte-carlo given more than once");
      monte_carlo_given = true;
      extras.monte_carlo = int(n);
      extras.red_noise = true;
      continue;
    }
    if (is_option(a, "--seed")) {
      std::string text;
      if (!option_value(argc, argv, i, "--seed", text))
        return usage_error("option --seed needs a seed");
      if (!whole_number(text, UINT64_MAX, extras.seed))
        return usage_error("option --seed needs a whole number from 0 to " +
                           std::to_string(UINT64_MAX) + ", not " + quoted(text));
      if (seed_given) return usage_error("option --seed given more than once");
      seed_given = true;
      continue;
    }
    if (is_option(a, "--plot-axis") || is_option(a, "--plot-r-square") ||
        is_option(a, "--plot-format")) {
      const std::string name = a.substr(0, a.find('='));
      std::string text;
      if (!option_value(argc, argv, i, name, text))
        return usage_error("option " + name + " needs " + picture_choices(name));
      bool known = false;
      if (name == "--plot-axis") known = plot_axis_named(text, extras.plot_axis);
      if (name == "--plot-r-square") known = r_square_scale_named(text, extras.plot_r_square);
      if (name == "--plot-format") known = picture_format_named(text, extras.plot_format);
      if (!known)
        return usage_error("option " + name + " needs " + picture_choices(name) + ", not " +
                           quoted(text));
      if (picture_options.find(name + " ") != std::string::npos)
        return usage_error("option " + name + " given more than once");
      picture_options += name + " ";
      if (picture_option.empty()) picture_option = name;
      continue;
    }
    // The preparation of each station's series before its periodogram.
    if (is_option(a, "--detrend")) {
      std::string text;
      option_value(argc, argv, i, "--detrend", text);
      const std::string why = read_detrend_option(text, detrend_given, extras.preparation);
      if (!why.empty()) return usage_error(why);
      detrend_given = true;
      continue;
    }
    if (a == "--anomalies") {
      const std::string why = read_anomalies_option(extras.preparation);
      if (!why.empty()) return usage_error(why);
      continue;
    }
    if (is_option(a, "--summary")) {
      std::string file;
      if (!option_value(argc, argv, i, "--summary", file))
        return usage_error("option --summary needs a file name");
      if (summary_given) return usage_error("option --summary given more than once");
      summary_given = true;
      extras.summary = file;
      continue;
    }
    if (is_option(a, "--out")) {
      const std::string why = read_out_option(argc, argv, i, extras.out);
      if (!why.empty()) return usage_error(why);
      continue;
    }
    // --check takes the parameter file as --check=FILE or as the run does,
    // anywhere on the command line.
    if (is_option(a, "--check")) {
      if (c.check) return usage_error("option --check given more than once");
      c.check = true;
      if (a == "--check") continue;
      a = a.substr(std::string("--check=").size());
      if (a.empty()) return usage_error("option --check needs a parameter file");
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option " + quoted(a));
    }
    if (++positional > 1) {
      return usage_error("more than one parameter file given");
    }
    c.parameter_file = a;
  }
  if (c.check && positional == 0) return usage_error("option --check needs a parameter file");
  if (seed_given && !monte_carlo_given) return usage_error("option --seed needs --monte-carlo");
  if (extras.overview && !summary_given)
    return usage_error("option --overview needs --summary FILE");
  if (extras.fdr && !summary_given) return usage_error("option --fdr needs --summary FILE");
  if (c.check && (c.extras.csv || c.extras.plot || summary_given || c.extras.red_noise))
    return usage_error(
        "option --check runs nothing: it takes no --csv, --plot, --summary, --red-noise or "
        "--monte-carlo");
  if (c.check && !extras.out.empty())
    return usage_error("option --check runs nothing: it takes no --out");
  // A summary named relative to the working directory goes into the folder.
  if (summary_given) extras.summary = in_out_folder(extras.out, extras.summary);
  if (!picture_option.empty() && !extras.plot)
    return usage_error("option " + picture_option + " needs --plot");
  // The tests against red noise change no report and no console line.
  if (extras.red_noise && !extras.csv && !extras.plot && !summary_given)
    return usage_error(std::string("option ") +
                       (monte_carlo_given ? "--monte-carlo" : "--red-noise") +
                       " shows its results only in the files of --csv, --plot or --summary FILE "
                       "(and the --overview page beside the summary): give one of them");
  std::string why;
  if (extras.plot && !picture_format_available(extras.plot_format, why)) {
    fault = {"cannot draw " + std::string(picture_extension(extras.plot_format).substr(1)) +
                 " pictures: " + why,
             false};
    return 1;
  }
  return -1;
}

int read_command_line(int argc, char** argv, CommandLine& c) {
  CommandLineFault fault;
  const int status = parse_command_line(argc, argv, c, fault);
  // A fault without a message (the usage text or the version that could not
  // be written) has said its reason already.
  if (status == 1 && fault.message.empty()) return status;
  if (status == 1 && fault.with_usage)
    std::fprintf(stderr, "tarven: %s\n\n%s", fault.message.c_str(), usage_text().c_str());
  else if (status == 1)
    std::fprintf(stderr, "tarven: %s\n", fault.message.c_str());
  return status;
}

}  // namespace tarven
