// The options of tarven that the network gives to every shard's run: one
// table of them, and what a shard's run is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prepare/preparation.h"

namespace tarven::network {

// An option of tarven that the network command takes and gives, as given,
// to every shard's run.
struct ShardOption {
  const char* name;                        // --csv
  const char* value_name;                  // the name of its value (--seed S, or --seed=S)
                                           // in the help, or nullptr for a flag
  const char* help;                        // what it asks of the network, for its help
  const char* beside_report = nullptr;     // the extension of the file it writes beside each
                                           // report of an analysed station, or nullptr
  const char* extension_option = nullptr;  // the option whose value, when given,
                                           // is that file's extension instead

  // Whether a value follows the option.
  constexpr bool takes_value() const { return value_name != nullptr; }
};

// Every option given through to the shards, one a line; tarven checks
// their values.
inline constexpr ShardOption kShardOptions[] = {
    {"--red-noise", nullptr,
     "given to every shard's tarven: tests against red noise; the merged summary gets its "
     "red-noise columns"},
    {"--monte-carlo", "N",
     "given to every shard's tarven: N AR(1) surrogates a station (implies --red-noise; see "
     "tarven --help)"},
    {"--seed", "S", "given to every shard's tarven: the surrogates' seed"},
    {"--fdr", nullptr,
     "given to every shard's tarven: the corrections for many tests; the merged summary's "
     "q-values are computed anew over the whole network after every merge"},
    {"--csv", nullptr,
     "given to every shard's tarven: beside each report in DIR/reports/, its band table (.csv)",
     ".csv"},
    {"--plot", nullptr,
     "given to every shard's tarven: beside each report in DIR/reports/, its picture (.svg); "
     "implies --overview",
     ".svg", "--plot-format"},
    {"--plot-axis", "AXIS",
     "given to every shard's tarven with --plot: the picture's frequency or period axis (see "
     "tarven --help)"},
    {"--plot-r-square", "SCALE",
     "given to every shard's tarven with --plot: the picture's R-square scale (see tarven "
     "--help)"},
    {"--plot-format", "FORMAT",
     "given to every shard's tarven with --plot: svg, png or pdf; the pictures in DIR/reports/ "
     "take the format's extension"},
    {"--detrend", "TREND",
     "given to every shard's tarven: a linear or quadratic trend removed from every series "
     "first; the merged summary gets the columns prepared and removed_share"},
    {"--anomalies", nullptr,
     "given to every shard's tarven: each calendar month's mean removed from every series "
     "first (series of all months only)"},
};

// The table's option that the argument a names (alone, or as name=VALUE
// for one that takes a value), or nullptr.
const ShardOption* find_shard_option(std::string_view a);

// The extensions of the files that a shard run with options writes beside
// each report of an analysed station (.csv, .svg, or .png with
// --plot-format png), in the table's order.
std::vector<std::string> beside_report_extensions(const std::vector<std::string>& options);

// The arguments of a shard's run after the program: its parameter file,
// its summary, --overview when the shards write their peak tables, then
// the options.
std::vector<std::string> shard_arguments(bool overview, const std::vector<std::string>& options);

// The preparation of the series that a shard's run with options makes.
Preparation shard_preparation(const std::vector<std::string>& options);

// What tarven's own check of its command line finds wrong with the
// arguments of a shard's run (shard_arguments), before any shard runs;
// empty when tarven takes them.
std::string refused_shard_options(bool overview, const std::vector<std::string>& options);

}  // namespace tarven::network
