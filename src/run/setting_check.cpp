// The input check of the parameter file's records.
#include "run/setting_check.h"

#include <type_traits>

#include "base/quoted_text.h"
#include "base/run_stop.h"
#include "records/free_form.h"
#include "records/layout.h"
#include "run/parameter_file.h"
#include "run/record_columns.h"

namespace tarven {
namespace {

// Reads a setting's record into P; false, with the record layer's report in
// reason, when its field does not read.
bool read_setting(const Setting& s, const std::string& record, std::string_view file, RUNPARMS& P,
                  std::string& reason) {
  try {
    read_setting_record(s, record, file, P);
    return true;
  } catch (const RunStop& e) {
    reason = stop_reason(e);
    return false;
  }
}

// The value of a setting as the check shows it.
std::string shown_value(const Setting& s, const RUNPARMS& P) {
  return std::visit(
      [&](auto member) -> std::string {
        const auto& v = P.*member;
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, INT>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<V, LOGICAL>) {
          return v ? "T" : "F";
        } else if constexpr (std::is_same_v<V, REAL>) {
          return value_text(v);
        } else {
          return quoted(v.trimmed());
        }
      },
      s.place);
}

// True for a setting of text kind.
bool is_text(const Setting& s) { return std::holds_alternative<Text<8> RUNPARMS::*>(s.place); }

// True for a setting of real kind.
bool is_real(const Setting& s) { return std::holds_alternative<REAL RUNPARMS::*>(s.place); }

// What the runs of stray columns hold: `column 13 holds "0"`, joined by "and".
std::string holds_text(const std::vector<StrayColumns>& runs) {
  std::string t;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (k > 0) t += " and ";
    t += columns_text(runs[k].first, runs[k].last) +
         (runs[k].first == runs[k].last ? " holds " : " hold ") + quoted(runs[k].text);
  }
  return t;
}

// The record with n columns taken out at column `at`: what the record
// holds when its value is moved n columns to the left.
std::string shifted_left(const std::string& record, int at, int n) {
  std::string r = record;
  if (std::size_t(at - 1) < r.size()) r.erase(std::size_t(at - 1), std::size_t(n));
  return r;
}

// The decimals of a layout's real field.
int real_decimals(const Layout& layout) {
  for (const Layout::Step& s : layout.steps())
    if (s.op == Layout::F) return s.d;
  return 0;
}

// Lists characters after a setting's value field: what the field reads as,
// and what it would read as with the value moved left onto its field.
void check_setting_columns(const Setting& s, const std::string& record, std::string_view file,
                           const RUNPARMS& P, bool read_ok, const std::string& reason,
                           const std::vector<StrayColumns>& runs, Findings& out) {
  const Layout& layout = setting_layout(s);
  const FieldSpan f = field_spans(layout).front();
  const std::string text = field_text(record, f);
  std::string what =
      quoted(text) + " is read from " + columns_text(f.first, f.last) + " but " + holds_text(runs);
  what += read_ok ? ": the value reads as " + shown_value(s, P) : ": " + reason;
  const int n = runs.back().last - f.last;
  bool shiftable = n <= int(text.size()) && text.find_first_not_of(" \t") >= std::size_t(n);
  if (shiftable) {
    RUNPARMS Q;
    std::string ignored;
    if (read_setting(s, shifted_left(record, f.first, n), file, Q, ignored))
      what += " (" + shown_value(s, Q) + " if moved " + std::to_string(n) +
              (n == 1 ? " column" : " columns") + " to the left)";
  }
  std::string fix = is_text(s) && !shiftable
                        ? "shorten the text to fit " + columns_text(f.first, f.last)
                        : "write the value within " + columns_text(f.first, f.last);
  out.push_back({std::string(file), record_place(s.record, s.name), what, fix});
}

// Lists a real setting written without a decimal point whose implied
// decimals change its value.
void check_decimal_point(const Setting& s, const std::string& record, std::string_view file,
                         const RUNPARMS& P, Findings& out) {
  const Layout& layout = setting_layout(s);
  const FieldSpan f = field_spans(layout).front();
  std::string digits;
  for (char c : field_text(record, f))
    if (c != ' ' && c != '\t') digits += c;
  if (digits.empty() || digits.find('.') != std::string::npos) return;
  // The point goes after the digits, before an exponent.
  std::size_t e = digits.find_first_of("EeDd+-", 1);
  std::string with_point = digits;
  with_point.insert(e == std::string::npos ? digits.size() : e, ".");
  const int width = f.last - f.first + 1;
  RUNPARMS Q;
  std::string ignored;
  std::string padded = std::string(std::size_t(f.first - 1), ' ') + with_point;
  if (!read_setting(s, padded, file, Q, ignored) || shown_value(s, Q) == shown_value(s, P)) return;
  const int d = real_decimals(layout);
  std::string what = quoted(digits) + " has no decimal point and reads as " + shown_value(s, P) +
                     " (" + std::to_string(d) + " implied decimals)";
  std::string fix =
      int(with_point.size()) <= width
          ? "write " + quoted(with_point) + " (reads as " + shown_value(s, Q) + ")"
          : "write the value with a decimal point within " + columns_text(f.first, f.last);
  out.push_back({std::string(file), record_place(s.record, s.name), what, fix});
}

// Reads one setting record into P and lists what looks wrong in it; false
// when its field does not read.
bool check_setting(const Setting& s, const std::string& record, std::string_view file, RUNPARMS& P,
                   Findings& out) {
  std::string reason;
  const bool ok = read_setting(s, record, file, P, reason);
  const std::vector<StrayColumns> runs = stray_columns(record, field_spans(setting_layout(s)));
  if (!runs.empty()) {
    check_setting_columns(s, record, file, P, ok, reason, runs, out);
  } else if (!ok) {
    out.push_back({std::string(file), record_place(s.record, s.name),
                   reason + ": the run stops there",
                   "write a value of the setting's kind within its columns"});
  } else if (is_real(s)) {
    check_decimal_point(s, record, file, P, out);
  }
  return ok;
}

// Reads a file name record into name and lists characters past its field
// and a leading blank.
template <int N>
void check_name_record(const std::string& record, int record_no, std::string_view subject,
                       std::string_view file, const Layout& layout, Text<N>& name, Findings& out) {
  read_records({record}, layout, {name}, file, record_no);
  const FieldSpan f = field_spans(layout).front();
  const std::vector<StrayColumns> runs = stray_columns(record, field_spans(layout));
  const bool leading_blank = name(1) == ' ' && !name.trimmed().empty();
  if (runs.empty() && !leading_blank) return;
  std::string what;
  if (!runs.empty())
    what = "the name is read from " + columns_text(f.first, f.last) + " but " + holds_text(runs);
  if (leading_blank)
    what += std::string(what.empty() ? "" : ", and ") + "the name starts with a blank";
  what += ": the run opens the file " + quoted(name.trimmed());
  std::string fix = "write the name from column " + std::to_string(f.first) + " on, in at most " +
                    std::to_string(N) + " characters";
  out.push_back({std::string(file), record_place(record_no, subject), what, fix});
}

// The record of a setting, by its name.
int record_of(std::string_view name) { return find_setting(name)->record; }

}  // namespace

SettingsRead check_setting_records(const std::vector<std::string>& records, std::string_view file,
                                   RUNPARMS& P, Findings& out) {
  SettingsRead read = SettingsRead::complete;
  for (const Setting& s : parameter_settings()) {
    if (std::size_t(s.record) > records.size()) {
      out.push_back({std::string(file), record_place(s.record, s.name),
                     "the file ends after record " + std::to_string(records.size()) +
                         ": the run stops at its end, before reading " + std::string(s.name),
                     "give all " + std::to_string(kSettingCount) +
                         " settings, then the data file names and the station list name"});
      return SettingsRead::file_ended;
    }
    if (!check_setting(s, records[std::size_t(s.record - 1)], file, P, out))
      read = SettingsRead::unreadable;
  }
  return read;
}

void check_setting_values(const RUNPARMS& P, std::string_view file, Findings& out) {
  auto add = [&](std::string_view setting, const std::string& what, const std::string& fix) {
    out.push_back({std::string(file), record_place(record_of(setting), setting), what, fix});
  };
  const std::string before_data = ": the run stops before it reads any data";
  if (P.IVAR < 1 || P.IVAR > 7)
    add("IVAR", "IVAR is " + std::to_string(P.IVAR) + ", not a variable code 1-7" + before_data,
        "set IVAR to 1 (TEMP), 2 (PREC), 3 (SNOW), 4 (EVNT), 5 (PRES), 6 (CORN) or 7 (HONY)");
  if (P.MONTH < 1 || P.MONTH > 12)
    add("MONTH", "MONTH is " + std::to_string(P.MONTH) + ", not a month 1-12" + before_data,
        "set MONTH to the month to analyse, 1-12");
  if (P.NQ == 0)
    add("NQ", "NQ is 0" + before_data,
        "set NQ, the denominator of the frequency scale NS/NQ (1 for none)");
  if (P.NYEARS == 0)
    add("NYEARS", "NYEARS is 0" + before_data,
        "set NYEARS to the base period, or to -1 for the number of values of each station");
  if (P.SAME && (P.MONTH > P.MLAST || P.MONTH < P.MFIRST))
    add("MONTH",
        "SAME is T but MONTH " + std::to_string(P.MONTH) + " is outside MFIRST-MLAST " +
            std::to_string(P.MFIRST) + "-" + std::to_string(P.MLAST) + before_data,
        "set MONTH within MFIRST-MLAST");
  if (P.SAME && P.MLAST > 12 && P.MONTH >= 1 && P.MONTH <= P.MLAST)
    add("MLAST",
        "SAME is T and MLAST is " + std::to_string(P.MLAST) +
            ": the run stops at its pass of month 13",
        "set MLAST to 12 or less");
  if (P.IBDINT <= 0)
    add("IBDINT",
        "IBDINT is " + std::to_string(P.IBDINT) +
            ": the band grid holds no frequency and the reports no band",
        "set IBDINT to 1 (the Fourier frequencies) or more");
  if (P.NFIRST > P.NLAST)
    add("NFIRST",
        "NFIRST " + std::to_string(P.NFIRST) + " is after NLAST " + std::to_string(P.NLAST) +
            ": every station gives the single year its data file first reaches from NFIRST on",
        "set NFIRST-NLAST to the first and last year to analyse");
}

void check_data_file_name(const std::string& record, int record_no, int station,
                          std::string_view file, Text<12>& name, Findings& out) {
  check_name_record(record, record_no, "FILDAT " + std::to_string(station), file,
                    data_file_name_layout(), name, out);
}

void check_station_list_name(const std::string& record, int record_no, std::string_view file,
                             Text<30>& name, Findings& out) {
  check_name_record(record, record_no, "FILHDR", file, station_list_name_layout(), name, out);
}

}  // namespace tarven
