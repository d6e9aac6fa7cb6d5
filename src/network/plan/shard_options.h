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
  bool takes_value;                        // followed by a value (--seed S, or --seed=S)
  const char* beside_report;               // the extension of the file it writes beside each
                                           // report of an analysed station, or nullptr
  const char* extension_option = nullptr;  // the option whose value, when given,
                                           // is that file's extension instead
};

// Every option given through to the shards, one a line; tarven checks
// their values.
inline constexpr ShardOption kShardOptions[] = {
    {"--red-noise", false, nullptr},             // tests against red noise
    {"--monte-carlo", true, nullptr},            // N surrogates a station
    {"--seed", true, nullptr},                   // the surrogates' seed
    {"--fdr", false, nullptr},                   // corrections for many tests (merged anew)
    {"--csv", false, ".csv"},                    // the band table beside each report
    {"--plot", false, ".svg", "--plot-format"},  // the picture beside each report
    {"--plot-axis", true, nullptr},              // the picture's frequency or period axis
    {"--plot-r-square", true, nullptr},          // its R-square scale
    {"--plot-format", true, nullptr},            // svg, png or pdf: the picture's extension
    {"--detrend", true, nullptr},                // a trend removed from each series
    {"--anomalies", false, nullptr},             // each calendar month's mean removed first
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
