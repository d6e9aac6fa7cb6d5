// One input of each fuzz target.  The record layer's stops (RunStop) and the
// layout parser's refusals are the expected ends of a bad input; anything
// else that escapes, and every failed check, ends the process.
#include "harness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/run_stop.h"
#include "classic_netcdf.h"
#include "harness_support.h"
#include "import/folder/run_folder.h"
#include "import/netcdf/netcdf_source.h"
#include "input/series_reader.h"
#include "records/fields.h"
#include "records/free_form.h"
#include "records/layout.h"
#include "records/statements.h"
#include "records/units.h"
#include "run/parameter_file.h"
#include "run/run_driver.h"
#include "tarven/constants.h"
#include "tarven/types.h"

namespace tarven::fuzz {
namespace {

// The console sent to memory (with the given line input) for the lifetime of
// the object.
class Console {
 public:
  explicit Console(std::string_view input = {}) {
    out_ = open_memstream(&buf_, &len_);
    in_ = std::tmpfile();
    if (out_ == nullptr || in_ == nullptr) fault("cannot make the console streams");
    if (!input.empty()) std::fwrite(input.data(), 1, input.size(), in_);
    std::rewind(in_);
    set_console(out_, in_);
  }
  // Points the console back at the standard streams.
  ~Console() {
    end_console();
    set_console(stdout, stdin);
    std::fclose(out_);
    std::fclose(in_);
    std::free(buf_);
  }
  // The bytes the console has shown so far.
  std::string text() {
    std::fflush(out_);
    return std::string(buf_, len_);
  }

 private:
  char* buf_ = nullptr;
  std::size_t len_ = 0;
  std::FILE* out_;
  std::FILE* in_;
};

// The last console line: the text after the last line break, not counting
// a final one.
std::string last_line(std::string console) {
  if (console.size() >= 2 && console.compare(console.size() - 2, 2, "\r\n") == 0)
    console.resize(console.size() - 2);
  std::size_t k = console.rfind("\r\n");
  return k == std::string::npos ? console : console.substr(k + 2);
}

// Checks the end of a statement that stopped: a record-layer report that
// names the file and a record, or a plain stop after an error line.
void check_stop(const RunStop& s, const std::string& console, const std::string& file) {
  FUZZ_CHECK(!s.with_text, "an error ended the run as a normal end");
  if (s.report.empty()) {
    FUZZ_CHECK(last_line(console).rfind(" ***** ERROR ***** (", 0) == 0,
               "a plain stop without an error line: " + last_line(console));
    return;
  }
  FUZZ_CHECK(s.report.rfind("tarven: ", 0) == 0, s.report);
  FUZZ_CHECK(s.report.find("file \"" + file + "\"") != std::string::npos, s.report);
  FUZZ_CHECK(s.report.find("record") != std::string::npos, s.report);
}

// ---------------------------------------------------------------------------
// Field input

// One descriptor of a generated layout.
struct Desc {
  Layout::Op op;
  int w = 1;
  int d = 0;
  int text = 0;  // A: index into kTextLengths of the destination's length
};

constexpr int kTextLengths[] = {1, 3, 4, 8, 10, 12, 18, 30};
constexpr int kMaxDests = 24;

// The destinations of one statement: a pool of every kind.
struct Pool {
  INT i[kMaxDests];
  REAL r[kMaxDests];
  LOGICAL l[kMaxDests];
  Text<1> t1[kMaxDests];
  Text<3> t3[kMaxDests];
  Text<4> t4[kMaxDests];
  Text<8> t8[kMaxDests];
  Text<10> t10[kMaxDests];
  Text<12> t12[kMaxDests];
  Text<18> t18[kMaxDests];
  Text<30> t30[kMaxDests];

  // Every destination holds a value that no field of the targets reads.
  Pool() {
    for (int j = 0; j < kMaxDests; ++j) {
      i[j] = -123456789;
      r[j] = -1.25e-30f;
      l[j] = false;
      t1[j].assign("#");
      t3[j].assign("###");
      t4[j].assign("####");
      t8[j].assign("########");
      t10[j].assign("##########");
      t12[j].assign("############");
      t18[j].assign("##################");
      t30[j].assign("##############################");
    }
  }
  // The destination of data descriptor j (an integer when there is none).
  Dest dest(const std::vector<Desc>& data, int j) {
    if (j >= int(data.size())) return Dest(i[j]);
    switch (data[j].op) {
      case Layout::F: return Dest(r[j]);
      case Layout::L: return Dest(l[j]);
      case Layout::A:
        switch (kTextLengths[data[j].text]) {
          case 1: return Dest(t1[j]);
          case 3: return Dest(t3[j]);
          case 4: return Dest(t4[j]);
          case 8: return Dest(t8[j]);
          case 10: return Dest(t10[j]);
          case 12: return Dest(t12[j]);
          case 18: return Dest(t18[j]);
          default: return Dest(t30[j]);
        }
      default: return Dest(i[j]);
    }
  }
  // The text held by destination j of the given length.
  std::string_view text(int j, int n) const {
    switch (n) {
      case 1: return t1[j].view();
      case 3: return t3[j].view();
      case 4: return t4[j].view();
      case 8: return t8[j].view();
      case 10: return t10[j].view();
      case 12: return t12[j].view();
      case 18: return t18[j].view();
      default: return t30[j].view();
    }
  }
};

// The layout text of one descriptor.
std::string desc_text(const Desc& d) {
  switch (d.op) {
    case Layout::I: return "I" + std::to_string(d.w);
    case Layout::F: return "F" + std::to_string(d.w) + "." + std::to_string(d.d);
    case Layout::A: return "A" + std::to_string(d.w);
    case Layout::L: return "L" + std::to_string(d.w);
    case Layout::Skip: return std::to_string(d.w) + "X";
    default: return "/";
  }
}

// True for the characters that count as blanks in a numeric field.
bool blank(char c) { return c == ' ' || c == '\t'; }
// True for a decimal digit.
bool digit(char c) { return c >= '0' && c <= '9'; }

// An integer field read by the rules of Iw: blanks dropped, an optional sign,
// digits; nothing when the field is not an integer of 32 bits.
std::optional<INT> ref_int(const std::string& field) {
  std::string s;
  for (char c : field)
    if (!blank(c)) s.push_back(c);
  if (s.empty()) return 0;
  std::size_t k = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') neg = s[k++] == '-';
  if (k == s.size()) return std::nullopt;
  // Leading zeros first, so that long runs of them do not overflow.
  while (k + 1 < s.size() && s[k] == '0') ++k;
  if (s.size() - k > 10) return std::nullopt;  // not an integer, or beyond 32 bits
  long long v = 0;
  for (; k < s.size(); ++k) {
    if (!digit(s[k])) return std::nullopt;
    v = v * 10 + (s[k] - '0');
  }
  if (neg) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return INT(v);
}

// A real field read by the rules of Fw.d, through the C library's correctly
// rounded conversion of the whole decimal string; nothing when the field is
// not a real number.  known is false when the field has more significant
// digits than are kept or an exponent too large to compare.
std::optional<REAL> ref_real(const std::string& field, int d, bool& known) {
  known = true;
  std::string s;
  for (char c : field)
    if (!blank(c)) s.push_back(c);
  if (s.empty()) return 0.0f;
  std::size_t k = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') neg = s[k++] == '-';
  std::string digits;
  bool point = false;
  long long after = 0;  // digits after the point
  for (; k < s.size(); ++k) {
    if (s[k] == '.') {
      if (point) return std::nullopt;
      point = true;
    } else if (digit(s[k])) {
      digits.push_back(s[k]);
      if (point) ++after;
    } else {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  long long exponent = 0;
  if (k < s.size()) {
    char c = s[k];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++k;
    } else if (c != '+' && c != '-') {
      return std::nullopt;
    }
    bool eneg = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) eneg = s[k++] == '-';
    if (k == s.size()) return std::nullopt;
    for (; k < s.size(); ++k) {
      if (!digit(s[k])) return std::nullopt;
      exponent = exponent * 10 + (s[k] - '0');
      if (exponent > 1000) known = false;
      if (exponent > 100000000) exponent = 100000000;
    }
    if (eneg) exponent = -exponent;
  }
  std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos && digits.size() - first > 18) known = false;
  long long scale = exponent - (point ? after : d);
  std::string text = std::string(neg ? "-" : "") + digits + "e" + std::to_string(scale);
  return std::strtof(text.c_str(), nullptr);
}

// A logical field read by the rules of Lw.
std::optional<LOGICAL> ref_logical(const std::string& field) {
  std::size_t k = 0;
  while (k < field.size() && blank(field[k])) ++k;
  if (k < field.size() && field[k] == '.') ++k;
  if (k == field.size()) return std::nullopt;
  if (field[k] == 'T' || field[k] == 't') return true;
  if (field[k] == 'F' || field[k] == 'f') return false;
  return std::nullopt;
}

// A text field read into n characters by the rules of Aw.
std::string ref_text(const std::string& field, int n) {
  int w = int(field.size());
  if (w < n) return field + std::string(n - w, ' ');
  return field.substr(w - n);
}

// Writes each value read back with its descriptor (and with G for reals),
// checking the width of every field and reading the fixed forms back.
void write_back(const Desc& d, const Pool& p, int j) {
  std::string rec;
  std::string why;
  switch (d.op) {
    case Layout::I: {
      put_I(rec, p.i[j], d.w);
      FUZZ_CHECK(int(rec.size()) == d.w, "I output width");
      INT back = 0;
      if (rec.find('*') == std::string::npos)
        FUZZ_CHECK(get_I(rec, back, why) && back == p.i[j], "I written and read back: " + rec);
      break;
    }
    case Layout::F: {
      REAL v = p.r[j];
      put_F(rec, v, d.w, d.d);
      FUZZ_CHECK(int(rec.size()) == d.w, "F output width");
      // A field with a digit reads back to within half a unit of its last
      // decimal (a field of a point alone, F1.0 of a zero, has no digit).
      if (std::isfinite(v) && rec.find_first_of("0123456789") != std::string::npos &&
          rec.find('*') == std::string::npos) {
        REAL back = 0;
        FUZZ_CHECK(get_F(rec, d.d, back, why), "F written cannot be read back: " + rec);
        double tol = 0.5 * std::pow(10.0, -d.d) * (1 + 1e-9) + std::fabs(double(v)) * 1.2e-7;
        FUZZ_CHECK(std::fabs(double(back) - double(v)) <= tol, "F written and read back: " + rec);
      }
      std::string g;
      int gw = d.w + 6;
      put_G(g, v, gw, d.d);
      FUZZ_CHECK(int(g.size()) == gw, "G output width");
      std::string free;
      put_free_real(free, v);
      FUZZ_CHECK(free.size() == 16, "free-form real width");
      break;
    }
    case Layout::A:
      put_A(rec, p.text(j, kTextLengths[d.text]), d.w);
      FUZZ_CHECK(int(rec.size()) == d.w, "A output width");
      break;
    case Layout::L:
      put_L(rec, p.l[j], d.w);
      FUZZ_CHECK(int(rec.size()) == d.w, "L output width");
      break;
    default: break;
  }
}

}  // namespace

void layout_parse(std::string_view bytes) {
  try {
    Layout layout(bytes);
    for (const Layout::Step& s : layout.steps()) FUZZ_CHECK(s.w >= 0 && s.d >= 0, "a step's size");
  } catch (const std::logic_error&) {
  }
}

void field_input(std::string_view bytes) {
  Bytes in(bytes);
  // The descriptors, then an optional repeated group around some of them.
  int n = in.byte() % 12 + 1;
  std::vector<Desc> descs;
  for (int k = 0; k < n; ++k) {
    std::uint8_t a = in.byte(), b = in.byte(), c = in.byte();
    Desc d;
    const Layout::Op ops[] = {Layout::I, Layout::F,    Layout::A,
                              Layout::L, Layout::Skip, Layout::Slash};
    d.op = ops[a % 6];
    d.w = b % 32 + 1;
    d.d = c % 12;
    d.text = (a / 6) % 8;
    descs.push_back(d);
  }
  int repeat = in.byte() % 13;
  int lo = in.byte() % n;
  int hi = lo + in.byte() % (n - lo);
  if (repeat < 2) lo = hi = -1;

  std::string text = "(";
  for (int k = 0; k < n; ++k) {
    if (k > 0) text += ",";
    if (k == lo) text += std::to_string(repeat) + "(";
    text += desc_text(descs[k]);
    if (k == hi) text += ")";
  }
  text += ")";
  // The steps as the layout expands them: the group repeated in place.
  std::vector<Desc> expanded;
  for (int k = 0; k < n; ++k) {
    if (k == lo) {
      for (int r = 0; r < repeat; ++r)
        expanded.insert(expanded.end(), descs.begin() + lo, descs.begin() + hi + 1);
      k = hi;
      continue;
    }
    expanded.push_back(descs[k]);
  }

  std::vector<Desc> data;
  for (const Desc& d : expanded)
    if (d.op != Layout::Skip && d.op != Layout::Slash) data.push_back(d);

  // The records: the rest of the input, split at line feeds.
  std::vector<std::string> records;
  std::string_view rest = in.rest();
  while (!rest.empty()) {
    std::size_t nl = rest.find('\n');
    records.emplace_back(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }

  std::unique_ptr<Pool> pool = std::make_unique<Pool>();
  Pool& p = *pool;
  const Pool untouched;
  bool read_all = false;
  bool stopped = false;
  std::string report;
  try {
    Layout layout(text);
#define D(j) p.dest(data, j)
    read_all = read_records(
        records, layout,
        {D(0),  D(1),  D(2),  D(3),  D(4),  D(5),  D(6),  D(7),  D(8),  D(9),  D(10), D(11),
         D(12), D(13), D(14), D(15), D(16), D(17), D(18), D(19), D(20), D(21), D(22), D(23)},
        "fuzz.dat", 1);
#undef D
  } catch (const RunStop& s) {
    check_stop(s, "", "fuzz.dat");
    FUZZ_CHECK(!s.report.empty(), "a field failure without a report");
    stopped = true;
    report = s.report;
  } catch (const std::logic_error& e) {
    fault(std::string("a generated layout refused: ") + text + ": " + e.what());
  }
  if (records.empty()) {
    FUZZ_CHECK(!read_all && !stopped, "no records, but the statement did not end");
    return;
  }

  // The statement walked again by the rules: every value read must be the
  // one its columns give, the first field that the rules refuse (or the
  // first record past the end) must be where the statement stopped, and no
  // destination from there on may have changed.
  std::size_t rec = 0, pos = 0;
  int j = 0;
  std::string expect_stop;  // what the report must contain; empty: no stop
  for (const Desc& d : expanded) {
    if (d.op == Layout::Skip) {
      pos += d.w;
      continue;
    }
    if (d.op == Layout::Slash) {
      ++rec;
      pos = 0;
      if (rec >= records.size()) {
        expect_stop = "end of file: file \"fuzz.dat\" has no record " + std::to_string(rec + 1);
        break;
      }
      continue;
    }
    if (j >= kMaxDests) break;  // the values are used up: the statement ends here
    std::string field(d.w, ' ');
    if (pos < records[rec].size()) {
      std::string have = records[rec].substr(pos, d.w);
      field.replace(0, have.size(), have);
    }
    const std::string where = "columns " + std::to_string(pos + 1) + "-" +
                              std::to_string(pos + d.w) + " of record " + std::to_string(rec + 1) +
                              " of file \"fuzz.dat\"";
    pos += d.w;
    bool valid = true;
    switch (d.op) {
      case Layout::I: {
        std::optional<INT> v = ref_int(field);
        valid = v.has_value();
        if (valid) FUZZ_CHECK(*v == p.i[j], text + " I field \"" + field + "\"");
        break;
      }
      case Layout::F: {
        bool known = true;
        std::optional<REAL> v = ref_real(field, d.d, known);
        valid = v.has_value();
        if (valid && known)
          FUZZ_CHECK(*v == p.r[j],
                     text + " F field \"" + field + "\" read as " + std::to_string(p.r[j]));
        break;
      }
      case Layout::L: {
        std::optional<LOGICAL> v = ref_logical(field);
        valid = v.has_value();
        if (valid) FUZZ_CHECK(*v == p.l[j], text + " L field \"" + field + "\"");
        break;
      }
      case Layout::A: {
        int len = kTextLengths[d.text];
        FUZZ_CHECK(ref_text(field, len) == p.text(j, len), text + " A field \"" + field + "\"");
        break;
      }
      default: break;
    }
    if (!valid) {
      expect_stop = ", " + desc_text(d) + ", " + where;
      break;
    }
    write_back(d, p, j);
    ++j;
  }
  if (expect_stop.empty()) {
    FUZZ_CHECK(read_all && !stopped, text + " stopped: " + report);
    return;
  }
  FUZZ_CHECK(stopped && report.find(expect_stop) != std::string::npos,
             text + " should stop with \"" + expect_stop + "\", gave \"" + report + "\"");
  // Nothing is stored from the failing field or any after it.
  for (int k = j; k < kMaxDests; ++k) {
    FUZZ_CHECK(p.i[k] == untouched.i[k] && std::memcmp(&p.r[k], &untouched.r[k], 4) == 0,
               text + " destination " + std::to_string(k) + " changed after the stop");
    if (k < int(data.size()) && data[k].op == Layout::A) {
      int len = kTextLengths[data[k].text];
      FUZZ_CHECK(p.text(k, len) == untouched.text(k, len),
                 text + " text " + std::to_string(k) + " changed after the stop");
    }
  }
}

void parameter_file(std::string_view bytes) {
  const std::filesystem::path path = scratch() / "TARVEN.NL";
  put_file(path, bytes);
  Console console;
  std::unique_ptr<RUNPARMS> P = std::make_unique<RUNPARMS>();
  const INT LUNNL = 11;
  try {
    open_old(LUNNL, path.string());
    read_parameters(LUNNL, *P);
  } catch (const RunStop& s) {
    check_stop(s, console.text(), path.string());
    FUZZ_CHECK(!s.report.empty(), "the parameter file reader stopped without a report");
  }
  close_all_units();
}

void series_reader(std::string_view bytes) {
  Bytes in(bytes);
  const INT codes[] = {1, 2, 3, 4, 5, 6, 7, 0, 8};
  INT IVAR = codes[in.byte() % 9];
  LOGICAL LONG = in.byte() & 1;
  INT MBEG = INT(in.byte() % 15) - 1;
  INT MEND = INT(in.byte() % 15) - 1;
  // A few plain factors and powers, or any 32-bit pattern.
  auto real = [&](std::initializer_list<REAL> plain) {
    std::uint8_t k = in.byte();
    if (k < plain.size()) return plain.begin()[k];
    std::uint32_t bits = in.u32();
    REAL v;
    std::memcpy(&v, &bits, 4);
    return v;
  };
  REAL FACTOR = real({1.0f, 0.1f, -1.0f, 0.0f, 2.5f, 1e30f});
  REAL EXPON = real({0.0f, 0.001f, 0.5f, 2.0f, 3.0f, 0.0010001f});
  // Years near 1950, or any 32-bit value.
  auto year = [&]() {
    std::uint8_t k = in.byte();
    if (k < 250) return INT(1900 + k);
    return INT(in.u32());
  };
  INT NYFST = year(), NYLST = year(), NFIRST = year(), NLAST = year();
  std::uint8_t r = in.byte();
  int repeat = r < 200 ? 1 : (r - 199) * 25;
  std::string data;
  std::string_view rest = in.rest();
  for (int k = 0; k < repeat && data.size() < (4u << 20); ++k) data += rest;

  const std::filesystem::path path = scratch() / "STATION.DAT";
  put_file(path, data);
  Console console;
  const INT LUNIN = 12, LUNOUT = 13, NMAXC = NMAX;
  const REAL XMISSC = XMISS;
  // Exactly NMAX elements each, so that a store past the end is caught.
  SERIES D(NMAX);
  D.NDATA = -1;
  SeriesRequest Q{.IVAR = IVAR,
                  .LONG = LONG,
                  .FACTOR = FACTOR,
                  .EXPON = EXPON,
                  .NYFST = NYFST,
                  .NYLST = NYLST,
                  .NFIRST = NFIRST,
                  .NLAST = NLAST,
                  .MBEG = MBEG,
                  .MEND = MEND};
  try {
    open_old(LUNIN, path.string());
    RDDAT(LUNOUT, NMAXC, LUNIN, XMISSC, Q, D);
  } catch (const RunStop& s) {
    check_stop(s, console.text(), path.string());
    close_all_units();
    return;
  }
  close_all_units();
  FUZZ_CHECK(IVAR >= 1 && IVAR <= 7, "a bad variable code was accepted");
  FUZZ_CHECK(Q.MEND == std::max(MEND, MBEG) && MBEG >= 1 && Q.MEND <= 12, "month range");
  FUZZ_CHECK(Q.NFIRST == std::max(NYFST, NFIRST) && Q.NLAST == std::min(NYLST, NLAST),
             "year range");
  FUZZ_CHECK(D.NDATA >= 1 && D.NDATA <= NMAX, "NDATA = " + std::to_string(D.NDATA));
  FUZZ_CHECK(!LONG || D.NDATA % 12 == 0, "all-months NDATA = " + std::to_string(D.NDATA));
}

void whole_run(std::string_view bytes) {
  // The parts, in order; missing ones are empty files.
  const char* const names[] = {"TARVEN.NL", "STATIONS.LST", "D1.DAT", "D2.DAT"};
  std::vector<std::string_view> parts;
  std::string_view rest = bytes;
  for (int k = 0; k < 4; ++k) {
    std::size_t z = rest.find('\0');
    parts.push_back(rest.substr(0, z));
    rest = z == std::string_view::npos ? std::string_view() : rest.substr(z + 1);
  }
  const std::filesystem::path dir = scratch() / "run";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directory(dir);
  for (int k = 0; k < 4; ++k) put_file(dir / names[k], parts[k]);

  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  int status = -1;
  std::string console_text, err_text;
  {
    Console console(rest);
    // The stop's lines go to the standard error stream; take them in by
    // pointing the C library's stderr (a variable in glibc) at memory.  The
    // sanitizers write to descriptor 2 itself, so their reports still show.
    char* ebuf = nullptr;
    std::size_t elen = 0;
    std::FILE* err = open_memstream(&ebuf, &elen);
    std::FILE* saved = stderr;
    stderr = err;
    char arg0[] = "tarven", arg1[] = "TARVEN.NL";
    char* argv[] = {arg0, arg1, nullptr};
    status = run_main(2, argv);
    stderr = saved;
    std::fclose(err);
    err_text.assign(ebuf, elen);
    std::free(ebuf);
    console_text = console.text();
  }
  std::filesystem::current_path(home);

  const std::string normal = "\r\nExecution terminated : END TARVEN2 PROGRAM\r\n";
  const std::string error = "\r\nExecution terminated : 0\r\n";
  auto ends_with = [](const std::string& s, const std::string& t) {
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
  };
  if (status == 0) {
    FUZZ_CHECK(err_text == normal, "normal end: " + err_text);
    return;
  }
  FUZZ_CHECK(status == 1, "exit status " + std::to_string(status));
  FUZZ_CHECK(ends_with(err_text, error), "error stop: " + err_text);
  if (err_text == error) {
    // A plain stop: the console's last line is the error line.
    std::string last = last_line(console_text);
    FUZZ_CHECK(last.rfind(" ***** ERROR *****", 0) == 0, "a plain stop after: " + last);
  } else {
    FUZZ_CHECK(err_text.rfind("tarven: ", 0) == 0, err_text);
  }
}

namespace {

// The time units the builder chooses from and a month's step in each.
struct TimeUnitChoice {
  const char* unit;
  double month, first;
};
const TimeUnitChoice kUnits[] = {
    {"days", 30.4375, 15},  {"months", 1, 0},       {"years", 1.0 / 12, 0},
    {"hours", 730.5, 360},  {"minutes", 43830, 60}, {"seconds", 2629800, 3600},
    {"fortnights", 2.2, 1}, {"", 30, 15},
};
const char* const kCalendars[] = {"standard", "gregorian", "proleptic_gregorian",
                                  "julian",   "noleap",    "365_day",
                                  "all_leap", "366_day",   "360_day",
                                  "none",     nullptr};
const std::uint32_t kTypes[] = {kByte,  kShort,  kInt,  kFloat, kDouble,
                                kUbyte, kUshort, kUint, kInt64, kUint64};

// The file's bytes.
std::string slurp(const std::filesystem::path& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

}  // namespace

void netcdf_import(std::string_view bytes) {
  Bytes in(bytes);
  const std::uint8_t shape = in.byte();
  ClassicFile f;
  f.version = shape % 3 == 0 ? 1 : shape % 3 == 1 ? 2 : 5;
  const bool record_time = shape & 4, extra_dimension = shape & 8, huge = shape & 16,
             cut = shape & 32, records_given = shape & 64;
  std::uint64_t nt = in.byte() % 49, ny = in.byte() % 4, nx = in.byte() % 4;
  const std::uint32_t type = kTypes[in.byte() % (f.version == 5 ? 10 : 5)];
  const TimeUnitChoice& unit = kUnits[in.byte() % 8];
  const char* calendar = kCalendars[in.byte() % 11];
  const int reference_year = 1 + 8 * in.byte();
  const std::uint8_t attributes = in.byte(), modes = in.byte();
  std::string units;
  for (int n = in.byte() % 20; n > 0; --n) units += char(in.byte());

  // The dimensions: time (the record one when asked), lat, lon, and a
  // level of length 1 first when asked.
  std::uint64_t lengths[3] = {nt, ny, nx};
  if (huge) {
    const std::size_t which = in.byte() % 3;
    lengths[which] = f.version == 5 ? std::uint64_t(in.u32()) << 8 : in.u32();
  }
  f.records = records_given ? in.u32() : record_time ? lengths[0] : 0;
  const std::uint64_t level = extra_dimension ? 3 : ~0ull;
  f.dimensions = {{"time", record_time ? 0 : lengths[0]}, {"lat", lengths[1]}, {"lon", lengths[2]}};
  if (extra_dimension) f.dimensions.push_back({"level", 1});
  nt = record_time ? f.records : lengths[0];
  ny = lengths[1];
  nx = lengths[2];
  std::uint64_t cells = 0;
  if (__builtin_mul_overflow(nt, ny, &cells) || __builtin_mul_overflow(cells, nx, &cells))
    cells = ~0ull;
  const std::uint64_t written = std::min<std::uint64_t>(cells, 4096);

  // The coordinates: regular months and positions, or numbers from the input.
  std::vector<double> time, lat, lon;
  for (std::uint64_t k = 0; k < nt && k < 4096; ++k)
    time.push_back(modes & 1 ? double(std::int32_t(in.u32())) : unit.first + unit.month * k);
  for (std::uint64_t k = 0; k < ny && k < 4096; ++k)
    lat.push_back(modes & 2 ? double(std::int8_t(in.byte())) : -60.0 + 30.0 * double(k));
  for (std::uint64_t k = 0; k < nx && k < 4096; ++k)
    lon.push_back(modes & 4 ? double(std::int16_t(in.u32())) : 10.0 * double(k));
  std::vector<ClassicAttribute> time_attributes;
  if (!(modes & 8)) time_attributes.push_back(classic_text("standard_name", "time"));
  time_attributes.push_back(classic_text("units", std::string(unit.unit) +
                                                      (*unit.unit ? " since " : "") +
                                                      std::to_string(reference_year) + "-01-01"));
  if (calendar) time_attributes.push_back(classic_text("calendar", calendar));
  f.variables.push_back({"time", {0}, kDouble, time_attributes, classic_values(kDouble, time)});
  f.variables.push_back(
      {"lat", {1}, kFloat, {classic_text("units", "degrees_north")}, classic_values(kFloat, lat)});
  f.variables.push_back(
      {"lon", {2}, kDouble, {classic_text("units", "degrees_east")}, classic_values(kDouble, lon)});

  // The data variable, its attributes and values.
  ClassicVariable data{"tas", {0, 1, 2}, type, {}, {}};
  if (extra_dimension) data.dimensions = {0, level, 1, 2};
  auto number = [&] { return double(std::int8_t(in.byte())); };
  if (attributes & 1) data.attributes.push_back(classic_numbers("_FillValue", type, {number()}));
  if (attributes & 2) data.attributes.push_back(classic_numbers("missing_value", type, {number()}));
  if (attributes & 4)
    data.attributes.push_back(classic_numbers("scale_factor", kDouble, {number() / 16}));
  if (attributes & 8) data.attributes.push_back(classic_numbers("add_offset", kFloat, {number()}));
  if (attributes & 16)
    data.attributes.push_back(classic_numbers("valid_range", type, {number(), number()}));
  if (attributes & 32) data.attributes.push_back(classic_numbers("valid_min", type, {number()}));
  if (attributes & 64) data.attributes.push_back(classic_text("units", units));
  std::vector<double> values;
  for (std::uint64_t k = 0; k < written; ++k) values.push_back(number() / 2);
  data.data = classic_values(type, values);
  f.variables.push_back(data);

  ClassicBytes file = classic_bytes(f, 1 << 20);
  if (cut) {
    const std::size_t n = std::size_t(in.byte()) | std::size_t(in.byte()) << 8;
    file.bytes.resize(file.bytes.size() - std::min(n, file.bytes.size()));
  }
  static int serial = 0;
  const std::filesystem::path path = scratch() / ("f" + std::to_string(serial++) + ".nc");
  put_file(path, file.bytes);
  import::NetcdfOptions options;
  options.variable = "tas";
  import::SourceSet set;
  try {
    set = import::read_netcdf(path.string(), options);
  } catch (const import::ImportError&) {
    std::filesystem::remove(path);
    return;
  }
  // A file shorter than its header says never gives values (a streaming
  // record count takes the records the file holds).
  const bool streaming = f.version != 5 && f.records == 0xFFFFFFFFull;
  FUZZ_CHECK(streaming || file.bytes.size() >= file.data_end,
             "a file cut short read: " + std::to_string(file.bytes.size()) + " of " +
                 std::to_string(file.data_end) + " bytes");
  FUZZ_CHECK(set.grid.has_value(), "no grid");
  FUZZ_CHECK(set.stations.size() + set.cells_all_missing ==
                 set.grid->latitude.size() * set.grid->longitude.size(),
             "cells lost");
  for (const import::SourceStation& s : set.stations) {
    FUZZ_CHECK(!s.years.empty(), s.id);
    for (std::size_t k = 0; k < s.years.size(); ++k) {
      FUZZ_CHECK(k == 0 || s.years[k - 1].year < s.years[k].year, s.id);
      for (const std::optional<float>& v : s.years[k].value)
        FUZZ_CHECK(!v || std::isfinite(*v), s.id);
    }
  }
  FUZZ_CHECK(set.units.size() <= 8, set.units);
  for (char c : set.units)
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, set.units);

  // The run folder: the parameter file keeps one setting a line.
  import::RunFolderRequest request;
  request.out = (scratch() / ("run" + std::to_string(serial))).string();
  request.source = path.string();
  try {
    import::write_run_folder(set, request);
    const std::string nl = slurp(std::filesystem::path(request.out) / "TARVEN.NL");
    for (std::size_t k = 0; k < nl.size(); ++k) {
      if (nl[k] == '\n') FUZZ_CHECK(k > 0 && nl[k - 1] == '\r', "a bare line feed in TARVEN.NL");
      if (nl[k] == '\r') FUZZ_CHECK(k + 1 < nl.size() && nl[k + 1] == '\n', "a bare CR");
    }
    FUZZ_CHECK(nl.find("\r\nVUNITS=") == nl.find("\r\n") && nl.find("\r\nVTIME= ") != nl.npos,
               "the settings moved");
  } catch (const import::ImportError& e) {
    // Years beyond the station list's columns are told with the file.
    const std::string message = e.what();
    if (message.find("four columns") != std::string::npos)
      FUZZ_CHECK(message.find(path.string()) != std::string::npos, message);
  }
  std::error_code ec;
  std::filesystem::remove_all(request.out, ec);
  std::filesystem::remove(path, ec);
}

}  // namespace tarven::fuzz
