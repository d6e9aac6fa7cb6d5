// What a run asks to be taken out of each station's selected series, the
// options that ask for it and its names.
#include "prepare/preparation.h"

#include "base/quoted_text.h"

namespace tarven {

// A degree of 0 makes remove_trend return at once and keeps prepare_series from choosing the joint
// fit with the seasonal cycle.
int trend_degree(Trend trend) {
  switch (trend) {
    case Trend::linear: return 1;
    case Trend::quadratic: return 2;
    default: return 0;
  }
}

namespace {

const char* trend_name(Trend trend) {
  return trend == Trend::linear ? "linear" : trend == Trend::quadratic ? "quadratic" : "";
}

}  // namespace

std::string preparation_name(const Preparation& p) {
  if (!p.any()) return "none";
  std::string name = p.anomalies ? "anomalies" : "";
  // The plus sign joins two parts only, so a trend alone gives "linear" and both give
  // "anomalies+linear".
  if (p.trend != Trend::none) name += std::string(p.anomalies ? "+" : "") + trend_name(p.trend);
  return name;
}

// Gives an empty text when nothing is asked for, where preparation_name gives "none".
std::string preparation_words(const Preparation& p) {
  std::string words = p.anomalies ? "the seasonal cycle" : "";
  if (p.trend != Trend::none)
    words += std::string(p.anomalies ? " and " : "") + "a " + trend_name(p.trend) + " trend";
  return words;
}

// The value is checked before the repetition, so a bad value is reported as such even the second
// time. p.trend changes only on success.
std::string read_detrend_option(std::string_view text, bool given_before, Preparation& p) {
  if (text.empty()) return "option --detrend needs linear or quadratic";
  Trend trend = Trend::none;
  if (text == "linear") {
    trend = Trend::linear;
  } else if (text == "quadratic") {
    trend = Trend::quadratic;
  } else {
    return "option --detrend needs linear or quadratic, not " + quoted(text);
  }
  if (given_before) return "option --detrend given more than once";
  p.trend = trend;
  return "";
}

std::string anomalies_need_all_months() {
  return "option --anomalies needs a series of all months (LONG = T in the parameter file): a "
         "series of one month of each year has one calendar month, whose mean the periodogram "
         "removes anyway";
}

// The rows hold references to p and write to it when their options are read, so p must outlive
// them.
std::vector<OptionRow> preparation_options(Preparation& p) {
  return {
      {"--detrend", "TREND",
       "linear or quadratic: a least-squares polynomial in time over each station's selected "
       "values (at their own times, gaps respected) removed before the periodogram; the "
       "report, the tables, the picture, the summary and the tests against red noise then show "
       "the prepared series.",
       [&p](const std::string& value) {
         // With given_before false, this call never returns the message about repetition.
         const std::string why = read_detrend_option(value, false, p);
         // The table's messages go on after the option's name.
         const std::string name = "option --detrend ";
         // The rfind from position 0 tests for a prefix: "option --detrend needs linear or
         // quadratic" is cut to "needs linear or quadratic", while the empty text of success
         // passes through unchanged.
         return why.rfind(name, 0) == 0 ? why.substr(name.size()) : why;
       },
       "linear or quadratic"},
      {"--anomalies", "",
       "for a series of all months (LONG = T): each calendar month's mean over the years "
       "removed (the seasonal cycle; with --detrend fitted together with the trend). With "
       "--summary, the summary gains the columns "
       "prepared and removed_share (the share of the variance the preparation took out).",
       set_flag(p.anomalies), "", OptionValue::none},
  };
}

}  // namespace tarven
