// What a run asks to be taken out of each station's selected series before
// its periodogram, the options that ask for it and the names it goes by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/option_table.h"

namespace tarven {

// The polynomial trend in time removed from the selected values.
enum class Trend { none, linear, quadratic };

// The preparation of a run: the seasonal cycle (each calendar month's mean
// over the years, for a series of all months) and the trend, fitted together
// when both are asked for.
struct Preparation {
  Trend trend = Trend::none;
  bool anomalies = false;
  bool any() const { return anomalies || trend != Trend::none; }
};

// The degree of the trend's polynomial: 0 for none, 1 or 2.
int trend_degree(Trend trend);

// The name of a preparation as the summary's column prepared gives it:
// "anomalies", "linear", "quadratic", "anomalies+linear",
// "anomalies+quadratic"; "none" for none.
std::string preparation_name(const Preparation& p);

// What the preparation removes, in words for captions and messages: "the
// seasonal cycle and a linear trend".
std::string preparation_words(const Preparation& p);

// The option --detrend with its value text: sets p.trend and returns an
// empty text, or returns what is wrong (without the program's name).
// given_before tells whether the option stood on the command line already.
std::string read_detrend_option(std::string_view text, bool given_before, Preparation& p);

// Why a run whose series hold one month of each year (LONG false) refuses
// --anomalies.
std::string anomalies_need_all_months();

// The rows of the options --detrend and --anomalies of a command line,
// read into p.
std::vector<OptionRow> preparation_options(Preparation& p);

}  // namespace tarven
