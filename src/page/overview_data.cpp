// The data of the network overview page.
#include "page/overview_data.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/run_stop.h"
#include "input/file_names.h"
#include "input/variable_labels.h"
#include "tables/csv.h"

namespace tarven {
namespace {

// The UTF-8 sequence that starts at s[i]: its bytes and whether it is
// well-formed.  An ill-formed one is its maximal subpart (the lead byte and
// the continuation bytes that could still have followed it, at least one
// byte), which the page shows as one U+FFFD.
struct Utf8Sequence {
  std::size_t length;
  bool well_formed;
};
Utf8Sequence utf8_sequence(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return {1, true};
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  if (c >= 0xE0 && c <= 0xEF) n = 3;
  if (c >= 0xF0 && c <= 0xF4) n = 4;
  if (c == 0xE0) low = 0xA0;   // no overlong form
  if (c == 0xED) high = 0x9F;  // no surrogate
  if (c == 0xF0) low = 0x90;   // no overlong form
  if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  if (n == 0) return {1, false};
  std::size_t k = 1;
  for (; k < n && i + k < s.size(); ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + k]);
    if (d < low || d > high) break;
    low = 0x80;
    high = 0xBF;
  }
  return {k, k == n};
}

// The \u escape of a code point below 0x10000.
std::string u_escape(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", v);
  return buf;
}

// Whether text is a decimal number: a sign, digits with a point, an exponent.
bool decimal_number(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == t.size();
}

// What a summary column holds.
enum class ColumnKind { number, truth, text };

// The kind of column c: true/false when every field that is not empty is
// one of them, a number when every such field is one, a text otherwise.
ColumnKind column_kind(const SummaryTable& t, std::size_t c) {
  bool number = true, truth = true;
  for (const auto& row : t.rows) {
    const std::string& f = row[c];
    if (f.empty()) continue;
    truth = truth && (f == "true" || f == "false");
    number = number && !json_number(f).empty();
  }
  if (truth) return ColumnKind::truth;
  return number ? ColumnKind::number : ColumnKind::text;
}

// Whether a file of that name exists.
bool present(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}

// The column of name, or -1.
int column_of(const std::vector<std::string>& columns, std::string_view name) {
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (columns[c] == name) return int(c);
  return -1;
}

// Reads f as a whole decimal number of at most 10 characters; false when it is none.
bool whole_number(const std::string& f, long& v) {
  if (f.empty() || f.size() > 10) return false;
  auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  return ec == std::errc() && end == f.data() + f.size();
}

}  // namespace

std::string json_text(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const auto [n, well_formed] = utf8_sequence(s, i);
    if (!well_formed) {  // bytes that are not UTF-8: the replacement character
      out += u_escape(0xFFFD);
      i += n;
      continue;
    }
    if (n == 1) {
      if (c == '"') {
        out += "\\\"";
      } else if (c == '\\') {
        out += "\\\\";
      } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&' || c == '\'') {
        out += u_escape(c);
      } else {
        out += char(c);
      }
    } else if (n == 3 && c == 0xE2 && s[i + 1] == '\x80' &&
               (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) {
      out += u_escape(s[i + 2] == '\xA8' ? 0x2028 : 0x2029);
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out + "\"";
}

std::string json_number(std::string_view field) {
  if (field.empty() || field == "nan" || field == "-nan") return "null";
  if (field == "inf" || field == "+inf") return "1e999";
  if (field == "-inf") return "-1e999";
  if (!decimal_number(field)) return "";
  const double v = std::strtod(std::string(field).c_str(), nullptr);
  if (std::isinf(v)) return v > 0 ? "1e999" : "-1e999";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, end);
}

std::string url_path(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : path) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

SummaryTable read_summary(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) fail("cannot read the summary file \"" + name + "\": " + std::strerror(errno));
  std::string text;
  char buf[65536];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) fail("cannot read the summary file \"" + name + "\"");
  CsvTable csv = read_csv(text);
  if (csv.records.empty()) fail("the summary file \"" + name + "\" has no header line");
  SummaryTable t;
  t.columns = std::move(csv.records.front());
  for (std::size_t r = 1; r < csv.records.size(); ++r) {
    std::vector<std::string>& row = csv.records[r];
    row.resize(t.columns.size());
    t.rows.push_back(std::move(row));
  }
  return t;
}

std::string significance_column(const std::vector<std::string>& columns) {
  if (column_of(columns, "ar1_max_q_value") >= 0) return "ar1_max_p_value";
  for (const char* name : {"mc_max_p_value", "ar1_max_p_value", "fisher_p_value"})
    if (column_of(columns, name) >= 0) return name;
  return "";
}

std::string q_value_column(const std::vector<std::string>& columns) {
  const std::string p = significance_column(columns);
  const std::size_t stem = p.rfind("_p_value");
  if (stem == std::string::npos) return "";
  const std::string q = p.substr(0, stem) + "_q_value";
  return column_of(columns, q) >= 0 ? q : "";
}

std::string report_name_of(const SummaryTable& t, std::size_t row) {
  const int v = column_of(t.columns, "variable");
  const int m = column_of(t.columns, "month");
  const int s = column_of(t.columns, "station");
  if (v < 0 || m < 0 || s < 0 || row >= t.rows.size()) return "";
  const std::vector<std::string>& r = t.rows[row];
  INT IVAR = 0;
  for (INT k = 1; k <= 7; ++k)
    if (!r[std::size_t(v)].empty() && variable_label(k).trimmed() == r[std::size_t(v)]) IVAR = k;
  long month = 0, station = 0;
  if (IVAR == 0 || !whole_number(r[std::size_t(m)], month) ||
      !whole_number(r[std::size_t(s)], station) || month < 1 || month > 12)
    return "";
  const INT MONTH = INT(month), IDNUM = INT(station);
  Text<12> FNAME;
  MKFNAM(IVAR, 2, MONTH, IDNUM, 3, FNAME);
  return std::string(FNAME.trimmed());
}

std::string page_json(const SummaryTable& t, const PageData& d) {
  std::vector<ColumnKind> kinds;
  for (std::size_t c = 0; c < t.columns.size(); ++c) kinds.push_back(column_kind(t, c));
  std::string j = "{\"summary\":" + json_text(d.summary_name) +
                  ",\"peaks\":" + json_text(d.peaks_name) +
                  ",\"folder\":" + json_text(d.folder_url) +
                  ",\"significance\":" + json_text(significance_column(t.columns)) +
                  ",\"q_value\":" + json_text(q_value_column(t.columns)) + ",\n\"columns\":[";
  for (std::size_t c = 0; c < t.columns.size(); ++c) j += (c ? "," : "") + json_text(t.columns[c]);
  j += "],\n\"rows\":[";
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    j += r ? ",\n[" : "\n[";
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
      const std::string& f = t.rows[r][c];
      if (c) j += ',';
      if (kinds[c] == ColumnKind::text) {
        j += json_text(f);
      } else if (f.empty()) {
        j += "null";
      } else if (kinds[c] == ColumnKind::truth) {
        j += f;
      } else {
        j += json_number(f);
      }
    }
    j += ']';
  }
  j += "],\n\"files\":[";
  const std::string folder = d.reports_folder.empty() ? "" : d.reports_folder + "/";
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    std::string report = r < d.report_names.size() ? d.report_names[r] : "";
    if (report.empty()) report = report_name_of(t, r);
    const std::string stem = report.empty() ? "" : beside_report(report, "");
    int mask = 0;
    if (!report.empty()) {
      if (present(folder + report)) mask |= 1;
      if (present(folder + stem + ".csv")) mask |= 2;
      if (present(folder + stem + ".svg")) mask |= 4;
    }
    j += (r ? ",\n[" : "\n[") + json_text(url_path(stem)) + "," + std::to_string(mask) + "]";
  }
  return j + "]}";
}

}  // namespace tarven
