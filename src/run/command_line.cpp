// The command line of the program: its options, the usage text and the
// messages on bad use.
#include "run/command_line.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "prepare/preparation.h"
#include "run/out_folder.h"
#include "significance/ar1_surrogates.h"
#include "tarven/version.h"

namespace tarven {
namespace {

// Turns argc and argv into a CommandLine through one table of option rows that serves both the
// parser and the usage text. Each option that sets something carries a function bound by reference
// to a field of that CommandLine, so reading the options fills it in place. parse_command_line
// answers --help and --version first, then reads the options, settles the parameter file, checks
// which options go together and last moves the summary into the output folder. Bad use comes back
// in a CommandLineFault, which read_command_line prints; a result of -1 lets the run go on.
const char* const kDefaultParameterFile = "c:\\ZELT\\TARVEN.NL";

// The usage lines and what the program does, before the list of options.
const char* const kSynopsis =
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
    "\n";

// What the usage text says after the list of options.
const char* const kClosing =
    "\n"
    "Options may stand before or after the parameter file, each value after a\n"
    "blank or an equals sign (--summary run.csv or --summary=run.csv). The\n"
    "reports and the console are the same with or without them. No file is\n"
    "ever overwritten: a CSV, picture or summary file whose name exists stops\n"
    "the run with an error.\n"
    "\n"
    "Exit status: 0 after the normal end of the run, 1 after an error stop, 2\n"
    "for a bad command line.\n";

// The help column of the list of options.
constexpr std::size_t kHelpColumn = 16;

// Writes text (the usage text or the version) on the standard output;
// returns the exit status: 0 when it took the text, else 1 after the
// reason on the standard error stream.
int write_standard_output(const std::string& text) {
  // Cleared so that a value left by an earlier call cannot be reported as the reason for a failure
  // here.
  errno = 0;
  // The count written is not looked at: a failed write sets the stream's error indicator, which
  // both tests below read.
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A short text may sit in the buffer after fwrite, so a full disk can show only at this flush. A
  // failed flush sets the same indicator, and the next line catches either failure.
  if (!std::ferror(stdout)) std::fflush(stdout);
  if (!std::ferror(stdout)) return 0;
  // EIO stands in when the stream failed without setting errno, since strerror of 0 would describe
  // a success.
  const int err = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "tarven: cannot write the standard output: %s\n", std::strerror(err));
  return 1;
}

// The options of the picture beside each report, read into extras.
std::vector<OptionRow> picture_options(ExtraOutputs& extras) {
  // Each of these lists is used twice in its row, in the "needs ..." message and as the row's
  // description of its value, so the two stay in step. The help text spells the choices out
  // separately and has to be changed by hand.
  const std::string axes = "frequency, period, log-frequency or log-period";
  const std::string scales = "linear or log";
  const std::string formats = "svg, png or pdf";
  return {
      {"--plot", "",
       "beside each report, an SVG picture of the station (T0112345.svg): above, the selected "
       "series against time (gaps where values are missing) with the fitted wave of the largest "
       "R-square, its period, amplitude and phase; below, the periodogram: R-square against "
       "frequency, Fisher's a-posteriori limits, the white-noise value and the peaks labelled "
       "with their periods.",
       set_flag(extras.plot), "", OptionValue::none},
      {"--plot-axis", "AXIS",
       "with --plot: the periodogram's horizontal axis, one of frequency, period, "
       "log-frequency, log-period (default: a log-frequency axis when the positive frequencies "
       "span more than a decade, else a linear frequency axis).",
       take_named([&extras](const std::string& v) { return plot_axis_named(v, extras.plot_axis); },
                  "needs " + axes),
       axes},
      {"--plot-r-square", "SCALE",
       "with --plot: linear (default) or log; on the log scale R-squares below its floor (zeros "
       "among them) are drawn at the floor, a power of ten the caption names.",
       take_named(
           [&extras](const std::string& v) {
             // Binds the field to the two-argument lookup, because take_named wants a function of
             // the value alone.
             return r_square_scale_named(v, extras.plot_r_square);
           },
           "needs " + scales),
       scales},
      {"--plot-format", "FORMAT",
       "with --plot: svg (default), png or pdf, drawn by PLplot's svg, pngcairo or pdfcairo "
       "device; the picture's extension follows (T0112345.png).",
       take_named(
           [&extras](const std::string& v) { return picture_format_named(v, extras.plot_format); },
           "needs " + formats),
       formats},
  };
}

// The options of the tests against red noise, read into extras.
std::vector<OptionRow> red_noise_options(ExtraOutputs& extras) {
  // Each function made here writes one field only: --monte-carlo stores its number, and
  // parse_command_line turns red_noise on afterwards. The lower bound of 1 matters because the
  // writers of the extra files take monte_carlo > 0 to mean that surrogates were asked for.
  return {
      {"--red-noise", "",
       "with --csv, --plot or --summary: test every band against red noise. The persistence of "
       "the station's selected series (an AR(1) model fitted on the actual times, "
       "bias-corrected) gives an AR(1) background per band; the band table gains ar1_background "
       "and ar1_p_value, the summary ar1_rho, ar1_tau, ar1_p_value (of the band of the largest "
       "R-square), ar1_clamped (the persistence at its limit 0.9999) and ar1_max_p_value (the "
       "band that stands out most from the background, after looking at all bands), the "
       "picture the background and its 95% level.",
       set_flag(extras.red_noise), "", OptionValue::none},
      {"--monte-carlo", "N",
       "with --red-noise (which it implies): N AR(1) surrogates per station with its "
       "persistence, variance, times and missing values, each through the same periodogram; "
       "the band table gains mc_p_value, mc_level_95 and mc_level_99, the summary "
       "mc_max_p_value (the test of the band that stands out most from the background, after "
       "looking at all bands) and mc_max_period, the picture the Monte Carlo 95% level.",
       take_whole_number(extras.monte_carlo, 1, int(kMostSurrogates),
                         "needs a number of surrogates"),
       "a number of surrogates"},
      {"--seed", "S",
       "the seed of the surrogates (a whole number, 0 to 2^64-1; default 1): the same seed "
       "gives the same results for every thread count.",
       take_whole_number(extras.seed, 0, UINT64_MAX, "needs a whole number"), "a seed"},
      {"--fdr", "",
       "with --summary: significance across the whole run. The summary gains, per test "
       "(fisher, and with --red-noise ar1_max), the station's p-value with its months combined "
       "(Sidak) and its Benjamini-Hochberg q-value over all stations (NAME_station_p_value, "
       "NAME_q_value); peaks.csv the q-values. Both files are written at the end of the run.",
       set_flag(extras.fdr), "", OptionValue::none},
  };
}

// The options of the files beside the reports, read into extras.
std::vector<OptionRow> output_options(ExtraOutputs& extras) {
  // The rows are put together in the order in which option_help receives them, so a new option
  // belongs beside its relatives rather than at the end.
  std::vector<OptionRow> rows = {
      {"--csv", "",
       "beside each report, a CSV table of every band under the report's name with the "
       "extension .csv (T0112345.csv beside T0112345.DFT): band, frequency, period, R-square, "
       "amplitude, phase, F-ratio, the F-test p-value and whether the peak list shows the band.",
       set_flag(extras.csv), "", OptionValue::none},
  };
  // The vector returned by the call lives until the loop ends, so its rows can be moved out
  // instead of copied.
  for (OptionRow& row : picture_options(extras)) rows.push_back(std::move(row));
  rows.push_back({"--summary", "FILE",
                  "a CSV table of the whole run in FILE: one line per station and month with "
                  "its counts, mean and standard deviation, and the band of the largest "
                  "R-square with its F-test and Fisher p-values and the verdicts of the 99% and "
                  "95% a-posteriori limits (skipped stations with the reason).",
                  take_text(extras.summary), "a file name"});
  for (OptionRow& row : red_noise_options(extras)) rows.push_back(std::move(row));
  rows.push_back({"--overview", "",
                  "with --summary: beside the summary, peaks.csv (every band of every peak "
                  "list: station, month, band, period, R-square, amplitude, phase, F-test "
                  "p-value) and, at the end of the run, index.html: a page of the whole run "
                  "with a map of the stations, their dominant periods and the summary table, "
                  "showing each station's --plot picture.",
                  set_flag(extras.overview), "", OptionValue::none});
  rows.push_back({"--out", "DIR",
                  "write the reports, their CSV tables and pictures and a relative --summary "
                  "FILE into the folder DIR, which must be new (it is created) or empty; the run "
                  "then never asks about an existing file. The inputs are read as without it.",
                  [&extras](const std::string& value) {
                    // Trailing slashes are dropped so that a name can be joined to the folder:
                    // "runs//" becomes "runs". The size test keeps the root folder "/" from
                    // becoming empty, and an empty name means that no folder was asked for.
                    extras.out = value;
                    while (extras.out.size() > 1 && extras.out.back() == '/') extras.out.pop_back();
                    return std::string();
                  },
                  "a folder"});
  for (OptionRow& row : preparation_options(extras.preparation)) rows.push_back(std::move(row));
  return rows;
}

// The help of the parameter file, before the options.
std::string parameter_file_help() {
  // This row is made for the help alone. It has no function and never enters the table that
  // read_options gets, so PARAMETER-FILE is not an option; sharing kHelpColumn with the real
  // options keeps the texts aligned.
  return option_help({{"PARAMETER-FILE", "",
                       "the run's parameter file; without it the file named c:\\ZELT\\TARVEN.NL "
                       "in the working directory is read.",
                       nullptr}},
                     0, kHelpColumn);
}

// The first picture option given (--plot-axis, --plot-r-square,
// --plot-format), or the empty string.
std::string first_picture_option(const OptionsRead& read) {
  // rfind starting at 0 can match only at the front of the name. "--plot-axis" matches, while
  // "--plot" lacks the second dash and does not.
  for (const OptionGiven& o : read.options)
    if (o.name.rfind("--plot-", 0) == 0) return o.name;
  return "";
}

// What keeps the options read from making a run together, or the empty
// string: --check's parameter file and what it refuses, the options that
// need another, the tests against red noise without a file to show them.
std::string options_disagree(const CommandLine& c, const OptionsRead& read) {
  // Relies on two steps that parse_command_line takes first: the file of --check=FILE is already
  // among the positionals, and --monte-carlo has already set red_noise. The first test that fails
  // gives the message, so only one disagreement is told at a time.
  const ExtraOutputs& extras = c.extras;
  const bool summary_given = read.given("--summary");
  // One test covers both spellings: "--check run.nl" leaves run.nl as a positional, and the file
  // of "--check=run.nl" has been added there.
  if (c.check && read.positionals.empty()) return "option --check needs a parameter file";
  // Asks what was given rather than looking at the seed, which has a default and so cannot tell
  // whether the user chose it.
  if (read.given("--seed") && !read.given("--monte-carlo"))
    return "option --seed needs --monte-carlo";
  if (extras.overview && !summary_given) return "option --overview needs --summary FILE";
  if (extras.fdr && !summary_given) return "option --fdr needs --summary FILE";
  // --monte-carlo is caught through red_noise. --overview and --fdr need no mention: without
  // --summary they were refused just above, and with it summary_given refuses them here.
  if (c.check && (extras.csv || extras.plot || summary_given || extras.red_noise))
    return "option --check runs nothing: it takes no --csv, --plot, --summary, --red-noise or "
           "--monte-carlo";
  if (c.check && !extras.out.empty()) return "option --check runs nothing: it takes no --out";
  const std::string picture_option = first_picture_option(read);
  if (!picture_option.empty() && !extras.plot) return "option " + picture_option + " needs --plot";
  // The tests against red noise change no report and no console line.
  if (extras.red_noise && !extras.csv && !extras.plot && !summary_given)
    return std::string("option ") +
           (read.given("--monte-carlo") ? "--monte-carlo" : "--red-noise") +
           " shows its results only in the files of --csv, --plot or --summary FILE (and the "
           "--overview page beside the summary): give one of them";
  return "";
}

}  // namespace

// The functions in the rows keep references to c and check_file, so both must outlive every use of
// the table that sets a value.
OptionTable command_line_options(CommandLine& c, std::string& check_file) {
  OptionTable table;
  table.rows = output_options(c.extras);
  table.rows.push_back({"--large", "",
                        "lift the limits of 1200 values and 12000 frequencies per station to "
                        "120000 values and 1000000 frequencies.",
                        [&c](const std::string&) {
                          c.limits = large_station_limits();
                          return std::string();
                        },
                        "", OptionValue::none});
  // With joined_only the next word is not taken as the value: in "--check --large run.nl" the file
  // is an ordinary positional.
  table.rows.push_back({"--check", "FILE",
                        "read FILE's run inputs as the run with the same options (--large, "
                        "--detrend, --anomalies) would, run nothing, list what looks wrong (a "
                        "trend or seasonal cycle that takes 20% or more of a station's variance "
                        "among it); FILE as --check=FILE or as the parameter file.",
                        [&c, &check_file](const std::string& value) {
                          // check_file stays empty when --check stands alone, which is how
                          // parse_command_line knows that there is no joined file to add.
                          c.check = true;
                          check_file = value;
                          return std::string();
                        },
                        "a parameter file", OptionValue::joined_only});
  // --help and --version have no function because parse_command_line answers them before it calls
  // read_options; their rows put them in the usage text.
  table.rows.push_back({"--help", "", "print this text and exit.", nullptr, "", OptionValue::none});
  table.rows.push_back(
      {"--version", "", "print the version and exit.", nullptr, "", OptionValue::none});
  return table;
}

// The text is built at the first call and kept until the program ends, so the reference stays
// valid. The local CommandLine and check_file only give the rows something to bind to; no option
// is read into them, and they may go once the text is made.
const std::string& usage_text() {
  static const std::string kUsage = [] {
    CommandLine c;
    std::string check_file;
    return kSynopsis + parameter_file_help() +
           option_help(command_line_options(c, check_file).rows, 0, kHelpColumn) + kClosing;
  }();
  return kUsage;
}

// c may be partly filled when this fails, so a caller should use it only after -1. A status of 1
// with an empty fault.message means that the standard output could not be written and the reason
// has already been printed.
int parse_command_line(int argc, char** argv, CommandLine& c, CommandLineFault& fault) {
  // Asked before the options are read, so a request for help is answered even when another option
  // on the line is wrong.
  if (help_asked(argc, argv)) return write_standard_output(usage_text());
  if (option_asked(argc, argv, "--version"))
    return write_standard_output("tarven " + std::string(version_text()) + "\n");
  std::string check_file;
  const OptionTable table = command_line_options(c, check_file);
  OptionsRead read;
  OptionFault bad;
  // Starts at 1 to pass over the program's name in argv[0].
  if (!read_options(table, 1, argc, argv, read, bad)) {
    fault = {bad.message, true};
    return kBadCommandLine;
  }
  // Joining the positionals lets the count below cover this file too: "--check=a.nl b.nl" makes
  // two and is refused.
  if (!check_file.empty()) read.positionals.push_back(check_file);
  if (read.positionals.size() > 1) {
    fault = {"more than one parameter file given", true};
    return kBadCommandLine;
  }
  // The default name can be set here even under --check without a file, but options_disagree then
  // refuses the line before the name is used.
  c.parameter_file = read.positionals.empty() ? kDefaultParameterFile : read.positionals[0];
  // Must come before options_disagree: otherwise "--monte-carlo 1000" alone would pass its last
  // test and start a run that shows the results nowhere.
  if (read.given("--monte-carlo")) c.extras.red_noise = true;
  const std::string disagree = options_disagree(c, read);
  if (!disagree.empty()) {
    fault = {disagree, true};
    return kBadCommandLine;
  }
  // A summary named relative to the working directory goes into the folder.
  if (read.given("--summary")) c.extras.summary = in_out_folder(c.extras.out, c.extras.summary);
  std::string why;
  // Checked before the run starts, so a format that cannot be drawn stops it here and not at the
  // first station's picture. Without --plot the format does not matter.
  if (c.extras.plot && !picture_format_available(c.extras.plot_format, why)) {
    // substr(1) drops the dot of the extension, so ".png" reads "png" in the message. The usage
    // text is left out because the command line itself was well formed.
    fault = {"cannot draw " + std::string(picture_extension(c.extras.plot_format).substr(1)) +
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
  if (status <= 0 || fault.message.empty()) return status;
  // Reached only with a positive status and a message. The usage text goes to the standard error
  // stream here, unlike the answer to --help, which keeps the standard output free of error text.
  if (fault.with_usage)
    std::fprintf(stderr, "tarven: %s\n\n%s", fault.message.c_str(), usage_text().c_str());
  else
    std::fprintf(stderr, "tarven: %s\n", fault.message.c_str());
  return status;
}

}  // namespace tarven
