// The parameter file of an import.
#include "import/folder/parameter_records.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <variant>

#include "base/run_stop.h"
#include "import/source/source_series.h"
#include "records/layout.h"
#include "run/parameter_file.h"
#include "tables/csv.h"

namespace tarven::import {
namespace {

// The width of a setting's value field: the item after the skipped label.
int field_width(const Setting& s) {
  for (const Layout::Step& step : setting_layout(s).steps())
    if (step.op != Layout::Skip) return step.w;
  return 0;
}

// The label of a setting's record: its echo label in columns 1-7.
std::string label_of(const Setting& s) {
  std::string l(s.echo_label);
  l.resize(7, ' ');
  return l;
}

// True when text is a whole decimal number (an optional sign and digits).
bool whole_number(const std::string& text, long long& v) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0' && errno == 0 && std::isdigit((unsigned char)text.back());
}

// True when text is a decimal real number (digits with an optional point
// and exponent), with its nearest float in v.
bool decimal_number(const std::string& text, REAL& v) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (i < text.size() && std::isdigit((unsigned char)text[i])) ++i, digits = true;
  if (i < text.size() && text[i] == '.') ++i;
  while (i < text.size() && std::isdigit((unsigned char)text[i])) ++i, digits = true;
  if (digits && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool exponent = false;
    while (i < text.size() && std::isdigit((unsigned char)text[i])) ++i, exponent = true;
    if (!exponent) return false;
  }
  if (!digits || i != text.size()) return false;
  v = std::strtof(text.c_str(), nullptr);
  return true;
}

// The texts that a real field of w columns may hold for v, shortest first
// in preference: fixed forms with a point and exponent forms.
std::vector<std::string> real_texts(REAL v) {
  std::vector<std::string> out;
  char buf[64];
  out.push_back(csv_number(v));
  for (int p = 1; p <= 8; ++p) {
    std::snprintf(buf, sizeof buf, "%.*f", p, double(v));
    out.push_back(buf);
  }
  for (int p = 0; p <= 6; ++p) {
    std::snprintf(buf, sizeof buf, "%.*E", p, double(v));
    out.push_back(buf);
  }
  for (std::string& t : out)
    if (t.find_first_of(".eE") == std::string::npos) t += ".0";
  return out;
}

// The value field of setting s in P.
std::string field_text(const Setting& s, const RUNPARMS& P) {
  const int w = field_width(s);
  return std::visit(
      [&](auto member) -> std::string {
        using Member = std::remove_cvref_t<decltype(P.*member)>;
        const auto& value = P.*member;
        if constexpr (std::is_same_v<Member, INT>) {
          std::string t = std::to_string(value);
          if (int(t.size()) > w)
            throw ImportError("setting " + std::string(s.name) + ": " + t + " does not fit its " +
                              std::to_string(w) + " columns");
          return std::string(std::size_t(w) - t.size(), ' ') + t;
        } else if constexpr (std::is_same_v<Member, LOGICAL>) {
          return std::string(std::size_t(w) - 1, ' ') + (value ? "T" : "F");
        } else if constexpr (std::is_same_v<Member, REAL>) {
          // The first text that fits and reads back to the same float.
          for (const std::string& t : real_texts(value)) {
            if (int(t.size()) > w) continue;
            RUNPARMS Q;
            const std::string record = label_of(s) + t;
            try {
              read_setting_record(s, record, "", Q);
            } catch (const RunStop&) {
              continue;
            }
            if (std::memcmp(&(Q.*member), &value, sizeof value) == 0) return t;
          }
          throw ImportError("setting " + std::string(s.name) + ": no text of " + std::to_string(w) +
                            " columns reads back as " + csv_number(value));
        } else {
          return std::string(value.view());
        }
      },
      s.place);
}

}  // namespace

void apply_setting(RUNPARMS& P, const std::string& name, const std::string& value) {
  const Setting* s = find_setting(name);
  if (s == nullptr) {
    std::string names;
    for (const Setting& t : parameter_settings())
      names += (names.empty() ? "" : " ") + std::string(t.name);
    throw ImportError("--set " + name + "=" + value + ": no setting is named " + name +
                      " (the settings: " + names + ")");
  }
  if (name == "NSTA")
    throw ImportError("--set NSTA: the station count is the number of stations imported");
  if (name == "IVAR") throw ImportError("--set IVAR: choose the variable with --variable");
  std::visit(
      [&](auto member) {
        using Member = std::remove_cvref_t<decltype(P.*member)>;
        if constexpr (std::is_same_v<Member, INT>) {
          long long v = 0;
          if (!whole_number(value, v) || v < -9999 || v > 99999)
            throw ImportError("--set " + name + "=" + value +
                              ": a whole number from -9999 to 99999 is expected");
          P.*member = INT(v);
        } else if constexpr (std::is_same_v<Member, LOGICAL>) {
          if (value == "T" || value == "t" || value == "true" || value == "TRUE") {
            P.*member = true;
          } else if (value == "F" || value == "f" || value == "false" || value == "FALSE") {
            P.*member = false;
          } else {
            throw ImportError("--set " + name + "=" + value + ": T or F is expected");
          }
        } else if constexpr (std::is_same_v<Member, REAL>) {
          REAL v = 0;
          if (!decimal_number(value, v))
            throw ImportError("--set " + name + "=" + value + ": a decimal number is expected");
          P.*member = v;
        } else {
          if (value.size() > 8)
            throw ImportError("--set " + name + "=" + value + ": at most 8 characters fit");
          (P.*member).assign(value);
        }
      },
      s->place);
}

std::string default_cutoff_text(INT NFIRST, INT NLAST, LOGICAL LONG) {
  const long long years = (long long)NLAST - NFIRST + 1;
  const long long V = years * (LONG ? 12 : 1) - 3;
  if (V <= 0) return "0.0";  // too short a series for the test: every peak is listed
  const XREAL level = 1 - std::pow(XREAL(0.05), XREAL(2) / XREAL(V));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", double(std::ceil(level * 10000 - 1e-9L) / 10000));
  return buf;
}

std::vector<std::string> setting_records(const RUNPARMS& P) {
  std::vector<std::string> records;
  for (const Setting& s : parameter_settings()) {
    const std::string record = label_of(s) + field_text(s, P);
    // The run's own reader must give the value back.
    RUNPARMS Q;
    read_setting_record(s, record, "TARVEN.NL", Q);
    const bool same = std::visit(
        [&](auto member) {
          return std::memcmp(&(Q.*member), &(P.*member), sizeof(P.*member)) == 0;
        },
        s.place);
    if (!same)
      throw ImportError("setting " + std::string(s.name) + ": \"" + record +
                        "\" reads back otherwise");
    records.push_back(record);
  }
  return records;
}

std::vector<std::string> setting_problems(const RUNPARMS& P) {
  std::vector<std::string> p;
  if (P.IVAR < 1 || P.IVAR > 7) p.push_back("IVAR " + std::to_string(P.IVAR) + " is not 1 to 7");
  if (P.NQ == 0) p.push_back("NQ is 0 (the frequency scale is NS/NQ)");
  if (P.NYEARS == 0)
    p.push_back("NYEARS is 0 (give the base period, or -1 for the number of values)");
  if (P.MONTH < 1 || P.MONTH > 12)
    p.push_back("MONTH " + std::to_string(P.MONTH) + " is not 1 to 12");
  if (P.SAME && (P.MONTH < P.MFIRST || P.MONTH > P.MLAST))
    p.push_back("SAME is T but MONTH " + std::to_string(P.MONTH) + " is outside MFIRST-MLAST " +
                std::to_string(P.MFIRST) + "-" + std::to_string(P.MLAST));
  if (P.SAME && P.MLAST > 12)
    p.push_back("SAME is T but MLAST " + std::to_string(P.MLAST) + " is past 12");
  if (P.IBDINT <= 0)
    p.push_back("IBDINT " + std::to_string(P.IBDINT) + " gives no frequency (it must be above 0)");
  if (P.IPHASE == 1 && (P.MFIRST < 1 || P.MFIRST > 12))
    p.push_back("IPHASE is 1 but MFIRST " + std::to_string(P.MFIRST) + " is not a month");
  if (P.NFIRST > P.NLAST)
    p.push_back("NFIRST " + std::to_string(P.NFIRST) + " is after NLAST " +
                std::to_string(P.NLAST));
  return p;
}

std::string parameter_file_text(const RUNPARMS& P, const std::vector<std::string>& data_files,
                                const std::string& station_list) {
  std::string text;
  for (const std::string& r : setting_records(P)) text += r + "\r\n";
  for (const std::string& f : data_files) text += "FILDAT " + f + "\r\n";
  return text + "FILHDR " + station_list + "\r\n";
}

}  // namespace tarven::import
