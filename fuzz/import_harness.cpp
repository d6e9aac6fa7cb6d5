// One input of each fuzz target of the import: the CSV reader (wide and
// long files with their station metadata), the GHCN-M reader with its
// inventory, each followed by the run folder of what it read, and the CF
// time units.  An ImportError (std::invalid_argument for a time unit) is
// the expected end of a bad input; its message must be printable text.
// Anything else that escapes, and every failed check, ends the process.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/run_stop.h"
#include "harness.h"
#include "harness_support.h"
#include "import/csv/csv_source.h"
#include "import/folder/run_folder.h"
#include "import/ghcnm/ghcnm_source.h"
#include "import/source/cf_time.h"
#include "records/free_form.h"
#include "run/report.h"
#include "tarven/constants.h"
#include "tarven/types.h"

namespace tarven::fuzz {
namespace {

namespace fs = std::filesystem;

// The length of the UTF-8 character at text[at], decoded to its code point
// and checked against the ranges of Unicode (no overlong form, no
// surrogate, nothing beyond U+10FFFF); 0 when it is not one.
std::size_t utf8_length(std::string_view text, std::size_t at, char32_t& code) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const std::size_t n = lead < 0x80       ? 1
                        : lead >> 5 == 6  ? 2
                        : lead >> 4 == 14 ? 3
                        : lead >> 3 == 30 ? 4
                                          : 0;
  if (n == 0 || at + n > text.size()) return 0;
  code = n == 1 ? lead : lead & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[at + k]);
    if (c >> 6 != 2) return 0;
    code = code << 6 | (c & 0x3F);
  }
  const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// Checks that text is UTF-8 without control characters (C0, DEL, C1)
// besides those allowed.
void check_printable(std::string_view text, std::string_view allowed, const std::string& what) {
  for (std::size_t k = 0; k < text.size();) {
    char32_t code = 0;
    const std::size_t n = utf8_length(text, k, code);
    FUZZ_CHECK(n > 0, what + ": not UTF-8 at byte " + std::to_string(k) + ": " + std::string(text));
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    FUZZ_CHECK(
        !control || (code < 0x80 && allowed.find(char(code)) != std::string_view::npos),
        what + ": a control character at byte " + std::to_string(k) + ": " + std::string(text));
    k += n;
  }
}

// Checks the message of an import that stopped.
void check_message(const std::string& message) {
  FUZZ_CHECK(!message.empty(), "an ImportError without a message");
  check_printable(message, "\n", "the message");
}

// The stations' checks that hold for every source read: years rising, each
// once, from 1 to 9999; values finite.
void check_source(const import::SourceSet& set) {
  for (const import::SourceStation& s : set.stations) {
    for (std::size_t k = 0; k < s.years.size(); ++k) {
      const std::int32_t y = s.years[k].year;
      FUZZ_CHECK(y >= 1 && y <= 9999, "year " + std::to_string(y) + " of " + s.id);
      FUZZ_CHECK(k == 0 || y > s.years[k - 1].year, "years not rising at " + s.id);
      for (const auto& v : s.years[k].value)
        FUZZ_CHECK(!v || std::isfinite(*v), "a value that is not finite at " + s.id);
    }
  }
}

// The station list's records as the run reads them: 69 columns each, every
// field read by the station layout, the positions within what the Earth
// allows and the name printable.
void check_station_list(const std::string& list) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < list.size(); ++count) {
    const std::size_t end = list.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos, "a station record without its line end");
    const std::string record = list.substr(at, end - at);
    at = end + 2;
    FUZZ_CHECK(record.size() == 69,
               "a station record of " + std::to_string(record.size()) + " columns: " + record);
    FUZZ_CHECK(record.substr(27, 24).find_first_of("*+?") == std::string::npos,
               "a position field that does not hold its value: " + record);
    STATION S;
    try {
      read_records({record}, station_record_layout(),
                   {S.IDNUM, S.NYFST, S.NYLST, S.LAT, S.LON, S.ELV, S.STNAME});
    } catch (const RunStop& stop) {
      fault("the station list does not read back: " + stop.report);
    }
    // A latitude or longitude is a place on the Earth or the marker of an
    // unknown one.
    FUZZ_CHECK((!known_position(S.LAT) || (S.LAT >= -90 && S.LAT <= 90)) &&
                   (!known_position(S.LON) || (S.LON >= -180 && S.LON <= 360)) && S.ELV >= -500 &&
                   S.ELV <= 9000,
               "a position off the Earth: " + record);
    check_printable(S.STNAME.view(), "", "the station name");
  }
  FUZZ_CHECK(count > 0, "a station list without a station");
}

// The records of the years of a source: the size of its data files.
std::size_t record_count(const import::SourceSet& set) {
  std::size_t n = 0;
  for (const import::SourceStation& s : set.stations)
    if (!s.years.empty()) n += std::size_t(s.years.back().year - s.years.front().year + 1);
  return n;
}

// Reads a source and, when it reads, writes its run folder and checks it;
// an ImportError of either is checked and ends the input.
void import_and_check(const std::function<import::SourceSet()>& read) {
  import::SourceSet set;
  try {
    set = read();
  } catch (const import::ImportError& e) {
    check_message(e.what());
    return;
  }
  check_source(set);
  // Sources of more than some thousands of years of data take longer to
  // write than an input is worth.
  if (record_count(set) > 20000) return;
  const fs::path out = scratch() / "import";
  std::error_code ec;
  fs::remove_all(out, ec);
  import::RunFolderRequest request;
  request.out = out.string();
  request.source = "the fuzz input";
  try {
    import::write_run_folder(set, request);
  } catch (const import::ImportError& e) {
    check_message(e.what());
    FUZZ_CHECK(!fs::exists(out), "a stopped import left its folder");
    return;
  }
  std::FILE* f = std::fopen((out / "STATIONS.LST").c_str(), "rb");
  FUZZ_CHECK(f != nullptr, "no station list");
  std::string list;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) list.append(buf, n);
  std::fclose(f);
  check_station_list(list);
  fs::remove_all(out, ec);
}

// Writes a CSV input: the options byte, then the data file and, after a
// NUL, the station metadata file; reads them in the layout.
void csv_input(std::string_view bytes, import::CsvLayout layout) {
  Bytes in(bytes);
  const std::uint8_t options = in.byte();
  const std::string_view rest = in.rest();
  const std::size_t nul = rest.find('\0');
  put_file(scratch() / "w.csv", rest.substr(0, nul));
  import::CsvOptions o;
  o.layout = layout;
  o.separator = "\0,;\t"[options & 3];
  if (options & 4) o.station_id = 6260;
  if (options & 8) o.missing_codes = {"-99.9"};
  if (nul != std::string_view::npos) {
    put_file(scratch() / "m.csv", rest.substr(nul + 1));
    o.stations_file = (scratch() / "m.csv").string();
  }
  import_and_check([&] { return import::read_csv_sources({(scratch() / "w.csv").string()}, o); });
}

}  // namespace

void csv_wide(std::string_view bytes) { csv_input(bytes, import::CsvLayout::wide); }

void csv_long(std::string_view bytes) { csv_input(bytes, import::CsvLayout::long_form); }

void ghcnm(std::string_view bytes) {
  Bytes in(bytes);
  const std::uint8_t options = in.byte();
  const std::string_view rest = in.rest();
  const std::size_t nul = rest.find('\0');
  put_file(scratch() / "g.dat", rest.substr(0, nul));
  import::GhcnmOptions o;
  o.keep_flagged = options & 1;
  if (options & 2) o.element = "TAVG";
  if (options & 4) o.missing_codes = {"-9998"};
  if (nul != std::string_view::npos) {
    put_file(scratch() / "g.inv", rest.substr(nul + 1));
    o.inventory = (scratch() / "g.inv").string();
  }
  import_and_check([&] { return import::read_ghcnm((scratch() / "g.dat").string(), o); });
}

void cf_time_unit(std::string_view bytes) {
  using import::Calendar;
  constexpr Calendar kCalendars[] = {Calendar::standard, Calendar::proleptic_gregorian,
                                     Calendar::julian,   Calendar::noleap,
                                     Calendar::all_leap, Calendar::day_360};
  Bytes in(bytes);
  const Calendar calendar = kCalendars[in.byte() % 6];
  const std::string_view rest = in.rest();
  const std::size_t nul = rest.find('\0');
  const std::string_view text = rest.substr(0, nul);
  import::TimeUnit unit;
  try {
    unit = import::parse_time_unit(text, calendar);
  } catch (const std::invalid_argument& e) {
    FUZZ_CHECK(std::string(e.what()).rfind("time unit \"", 0) == 0, e.what());
    return;
  }
  // The reference date is a day of the calendar and comes back from its
  // day number.
  const import::CalendarDate back = import::date_of_day(unit.reference_day, calendar);
  FUZZ_CHECK(back.year == unit.reference.year && back.month == unit.reference.month &&
                 back.day == unit.reference.day,
             "the reference date does not come back from its day number: " + std::string(text));
  // The time values after the NUL, eight bytes each: their months lie in
  // 1-12 and rise with the values.
  std::vector<std::pair<double, import::YearMonth>> months;
  const std::string_view values = nul == std::string_view::npos ? "" : rest.substr(nul + 1);
  for (std::size_t at = 0; at + 8 <= values.size() && months.size() < 16; at += 8) {
    double t;
    std::memcpy(&t, values.data() + at, 8);
    try {
      const import::YearMonth m = import::month_of(t, unit, calendar);
      FUZZ_CHECK(m.month >= 1 && m.month <= 12, "month " + std::to_string(m.month));
      months.emplace_back(t, m);
    } catch (const std::invalid_argument&) {
    }
  }
  for (const auto& [t1, m1] : months)
    for (const auto& [t2, m2] : months)
      FUZZ_CHECK(!(t1 < t2) || !(m2 < m1),
                 "months fall as the time values rise: " + std::to_string(t1) + " and " +
                     std::to_string(t2) + " in " + std::string(text));
}

}  // namespace tarven::fuzz
