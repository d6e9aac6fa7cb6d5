// The text of a monthly value in a data file.
#include "import/folder/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "input/series_reader.h"
#include "records/fields.h"
#include "records/layout.h"
#include "tables/csv.h"
#include "tarven/constants.h"

namespace tarven::import {
namespace {

// The width of a monthly value's field in the data layout of IVAR: the
// first data item after the year.
int field_width_of(INT IVAR) {
  const auto& steps = data_record_layout(IVAR).steps();
  for (std::size_t k = 1; k < steps.size(); ++k)
    if (steps[k].op == Layout::F || steps[k].op == Layout::I) return steps[k].w;
  return 0;
}

// The same, parsed once.
int field_width(INT IVAR) {
  static const int kReal = field_width_of(1), kEvnt = field_width_of(4);
  return IVAR == 4 ? kEvnt : kReal;
}

// The text right-justified in w columns.
std::string right_justified(std::string_view text, int w) {
  return std::string(std::size_t(w) - text.size(), ' ') + std::string(text);
}

// A number as the shortest text that gives it back.
std::string shortest(double v) { return csv_number(v); }
std::string shortest(REAL v) { return csv_number(v); }

// The label of IVAR in upper case, as the reports show it.
std::string upper_label(INT IVAR) {
  std::string l = variable_name(IVAR);
  for (char& c : l) c = char(c - 'a' + 'A');
  return l;
}

// The texts of the value v: with more_digits false its shortest exact
// text, else the texts with 0 to 9 decimals; each with a point (a field
// without one has an implied decimal), a whole number first as 4.0, then
// as 4., and each then without its leading 0.
std::vector<std::string> texts_of(float v, bool more_digits) {
  std::vector<std::string> out;
  char buf[64];
  auto add = [&](std::string t) {
    if (t.find('.') == std::string::npos) {
      out.push_back(t + ".0");
      t += '.';
    }
    out.push_back(t);
    if (t.rfind("0.", 0) == 0 && t.size() > 2) out.push_back(t.substr(1));
    if (t.rfind("-0.", 0) == 0 && t.size() > 3) out.push_back("-" + t.substr(2));
  };
  if (!more_digits) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec == std::errc()) add(std::string(buf, end));
    return out;
  }
  for (int p = 0; p <= 9; ++p) {
    std::snprintf(buf, sizeof buf, "%.*f", p, double(v));
    add(buf);
  }
  return out;
}

}  // namespace

REAL stored_value(REAL FACTOR, REAL DATIN) { return REAL(XREAL(FACTOR) * XREAL(DATIN)); }

std::string variable_name(INT IVAR) {
  static const char* const kNames[] = {"temp", "prec", "snow", "evnt", "pres", "corn", "hony"};
  return IVAR >= 1 && IVAR <= 7 ? kNames[IVAR - 1] : "?";
}

std::string missing_text(INT IVAR) {
  const int w = field_width(IVAR);
  switch (IVAR) {
    case 1: return right_justified("999.9", w);
    case 2:
    case 3: return right_justified("-9.9", w);
    case 4: return right_justified("-9", w);
    case 5: return right_justified("99999.9", w);
    default: return right_justified("9999999.", w);
  }
}

std::string value_remedy(const std::vector<REAL>& values, INT IVAR, REAL FACTOR) {
  auto all_written = [&](INT ivar, REAL factor) {
    for (REAL v : values)
      if (value_text(v, ivar, factor).problem) return false;
    return true;
  };
  std::string r;
  for (INT other : {1, 5, 6, 2}) {
    if (other == IVAR || !all_written(other, FACTOR)) continue;
    r = "import with --variable " + variable_name(other) + " (" + upper_label(other) +
        " takes these values)";
    break;
  }
  for (double factor : {10.0, 100.0, 1000.0, 10000.0, 0.1, 0.01, 0.001, 0.0001}) {
    if (!all_written(IVAR, REAL(factor))) continue;
    if (!r.empty()) r += ", or ";
    r += "scale them: --set FACTOR=" + shortest(factor) + " writes value/" + shortest(factor) +
         " into the data file";
    break;
  }
  if (r.empty())
    r = "no other variable and no power of ten as FACTOR takes these values: transform them "
        "before the import";
  return r;
}

ValueText value_text(REAL source, INT IVAR, REAL FACTOR) {
  ValueText out;
  const int w = field_width(IVAR);
  if (!std::isfinite(source)) {
    out.problem = ValueProblem{" is not a finite number"};
    return out;
  }
  // Candidates for the field: the REAL nearest to source/FACTOR and its
  // neighbours, each as the texts that could be written.
  const double quotient = double(source) / double(FACTOR);
  const float base = float(quotient);
  bool fits_somewhere = false, read_as_missing = false;
  float missing_datin = 0;
  // First the shortest texts of every candidate, then the others.
  for (int pass = 0; pass < (IVAR == 4 ? 1 : 2); ++pass)
    for (int step : {0, -1, 1, -2, 2}) {
      float candidate = base;
      for (int k = 0; k < std::abs(step); ++k)
        candidate = std::nextafter(candidate, step < 0 ? -INFINITY : INFINITY);
      std::vector<std::string> texts;
      if (IVAR == 4) {
        const double n = std::nearbyint(double(candidate));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", n);
        texts.push_back(buf);
      } else {
        texts = texts_of(candidate, pass == 1);
      }
      for (const std::string& t : texts) {
        if (int(t.size()) > w) continue;
        const std::string field = right_justified(t, w);
        REAL DATIN = 0;
        if (IVAR == 4) {
          INT n = 0;
          std::string why;
          if (!get_I(field, n, why)) continue;
          DATIN = REAL(n);
        } else {
          std::string why;
          if (!get_F(field, 1, DATIN, why)) continue;
        }
        if (stored_value(FACTOR, DATIN) != source) continue;
        fits_somewhere = true;
        if (MISSNG(IVAR, DATIN)) {
          read_as_missing = true;
          missing_datin = DATIN;
          continue;
        }
        if (!(stored_value(FACTOR, DATIN) < XMISS)) {
          read_as_missing = true;
          missing_datin = DATIN;
          continue;
        }
        // The first text that fits and gives the value back: the shortest
        // exact text of the nearest REAL, else one of fewer digits.
        out.text = field;
        return out;
      }
    }
  const std::string label =
      "the missing limit " + shortest(missing_limit(IVAR)) + " of " + upper_label(IVAR);
  if (read_as_missing) {
    const bool beyond_xmiss = !MISSNG(IVAR, missing_datin);
    const std::string written =
        FACTOR == 1.0f ? "" : " (written as " + shortest(missing_datin) + " = value/FACTOR)";
    out.problem = ValueProblem{
        beyond_xmiss
            ? written + " is not below the missing-value code " + shortest(XMISS) +
                  " of the run: it would never be selected"
            : written + (missing_at_or_below(IVAR) ? " is at or below " : " is at or above ") +
                  label + ": it would be read as missing"};
  } else if (!fits_somewhere) {
    out.problem = ValueProblem{
        IVAR == 4 ? " is not a whole count that fits " + std::to_string(w) + " columns"
                  : " has no text of " + std::to_string(w) +
                        " columns that the data file reads back as exactly this value"};
  }
  return out;
}

}  // namespace tarven::import
