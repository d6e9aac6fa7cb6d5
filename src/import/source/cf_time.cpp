// Time coordinates of the CF conventions: calendars and time units.
#include "import/source/cf_time.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace tarven::import {
namespace {

// The first day of the Gregorian part of the standard calendar, 1582-10-15,
// as a Julian day number; the day before it is Julian 1582-10-04.
constexpr std::int64_t kGregorianStart = 2299161;

// The Julian day number of 1970-01-01 (Gregorian).
constexpr std::int64_t kJulianDayOf1970 = 2440588;

// Days before month m (1-12) in a year of 365 days and in one of 366.
constexpr std::array<int, 13> kDaysBefore = {0,   31,  59,  90,  120, 151, 181,
                                             212, 243, 273, 304, 334, 365};
constexpr std::array<int, 13> kDaysBeforeLeap = {0,   31,  60,  91,  121, 152, 182,
                                                 213, 244, 274, 305, 335, 366};

// a / b rounded down, for b > 0.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // C++ division drops the fraction towards zero, so a negative a with a remainder needs one less:
  // -1 / 400 gives 0 and becomes -1. This keeps the remainders taken by the callers non-negative
  // for years and days before the epoch.
  return a / b - ((a % b != 0) && (a < 0));
}

// Days from 1970-01-01 of a proleptic Gregorian date (any year; year 0 is
// the year before 1): a 400-year era of 146097 days, years counted from March.
constexpr std::int64_t gregorian_days(std::int64_t y, int m, int d) {
  // January and February count as the end of the year before, which puts a leap day last in its
  // counted year, where it shifts no later month.
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  // Month lengths from March follow (153 * mp + 2) / 5: April (mp 1) starts at day 31, May (mp 2)
  // at day 61, February (mp 11) at day 337.
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the count from 0000-03-01 to 1970-01-01: era 4 gives 584388 days and day-of-era
  // 135080 makes up the rest, so 1970-01-01 itself is 0.
  return era * 146097 + doe - 719468;
}

// The proleptic Gregorian date of a day counted from 1970-01-01.
constexpr CalendarDate gregorian_date(std::int64_t z) {
  z += 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // The terms take out the leap days before dividing by 365. The last one matters only on the
  // era's final day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula of gregorian_days: day 30 gives 152 / 153 = 0 (March), day 31 gives
  // 157 / 153 = 1 (April).
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

// Days of a Julian-calendar date counted from its year 0 March 1: a
// four-year cycle of 1461 days, years counted from March.
constexpr std::int64_t julian_raw_days(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t cycle = floor_div(y, 4);
  const std::int64_t yoc = y - cycle * 4;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  // No leap term is needed: the one leap day ends the fourth counted year, after all the other
  // days of the cycle.
  return cycle * 1461 + yoc * 365 + doy;
}

// Julian 1582-10-04 is Julian day number 2299160.
constexpr std::int64_t kJulianOffset = (kGregorianStart - 1) - julian_raw_days(1582, 10, 4);

// The Julian-calendar date of a Julian day number.
constexpr CalendarDate julian_date(std::int64_t jdn) {
  const std::int64_t z = jdn - kJulianOffset;
  const std::int64_t cycle = floor_div(z, 1461);
  const std::int64_t doc = z - cycle * 1461;
  // Day 1460 / 365 would give a fifth year, 4; taking one off leaves year 3 and day 365, which is
  // February 29.
  const std::int64_t yoc = doc / 365 - (doc == 1460);  // the cycle's last day is its leap day
  const std::int64_t doy = doc - yoc * 365;
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {cycle * 4 + yoc + (m <= 2), m, d};
}

bool gregorian_leap(std::int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// The number of days of month m of year y in the calendar.
int month_length(std::int64_t y, int m, Calendar c) {
  if (c == Calendar::day_360) return 30;
  bool leap = false;
  switch (c) {
    case Calendar::all_leap: leap = true; break;
    case Calendar::noleap: leap = false; break;
    case Calendar::julian: leap = y % 4 == 0; break;
    case Calendar::proleptic_gregorian: leap = gregorian_leap(y); break;
    // Only the standard calendar gets here, as day_360 has returned above. The change of rule
    // inside 1582 does no harm because 1582 is a leap year under neither rule; 1500 is a leap year
    // here but not in the proleptic calendar.
    default: leap = y < 1583 ? y % 4 == 0 : gregorian_leap(y); break;
  }
  // The thirteenth table entry is the year's length, so December needs no special case. m must
  // already be 1 to 12, since it is used as an index unchecked.
  return (leap ? kDaysBeforeLeap : kDaysBefore)[std::size_t(m)] -
         (leap ? kDaysBeforeLeap : kDaysBefore)[std::size_t(m - 1)];
}

// The date of day z of a calendar whose years all have the same months.
CalendarDate fixed_year_date(std::int64_t z, Calendar c) {
  // Day 0 is January 1 of year 0, matching the fixed-length cases of day_number; the two must keep
  // the same origin.
  const int length = c == Calendar::day_360 ? 360 : c == Calendar::all_leap ? 366 : 365;
  const std::int64_t y = floor_div(z, length);
  const int doy = int(z - y * length);
  if (c == Calendar::day_360) return {y, doy / 30 + 1, doy % 30 + 1};
  const auto& before = c == Calendar::all_leap ? kDaysBeforeLeap : kDaysBefore;
  // The search ends by December because doy is below the year's length, the last entry. Day 59 of
  // a noleap year passes 31 and 59, stops at 90, and gives March 1.
  int m = 1;
  while (doy >= before[std::size_t(m)]) ++m;
  return {y, m, doy - before[std::size_t(m - 1)] + 1};
}

bool years_from_one(Calendar c) { return c == Calendar::standard || c == Calendar::julian; }

// A reader of the characters of a time unit.
struct Scanner {
  std::string_view s;
  std::size_t at = 0;

  bool done() const { return at >= s.size(); }
  // The end reads as a NUL, so take() of an ordinary character simply fails there and callers need
  // no separate test for the end.
  char peek() const { return done() ? '\0' : s[at]; }
  void skip_blanks() {
    while (!done() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
  }
  bool take(char c) {
    // A failed take leaves the position alone, so optional parts can be tried one after another.
    if (peek() != c) return false;
    ++at;
    return true;
  }
  // A run of digits as a number; nothing when there is no digit.
  std::optional<std::int64_t> digits(std::size_t* count = nullptr) {
    // A run stops after 12 digits, which always fits in 64 bits. Further digits stay unread for
    // the caller to meet, and count is set even when there are none.
    std::size_t from = at;
    while (!done() && std::isdigit(static_cast<unsigned char>(s[at])) && at - from < 12) ++at;
    if (count) *count = at - from;
    if (at == from) return std::nullopt;
    std::int64_t v = 0;
    std::from_chars(s.data() + from, s.data() + at, v);
    return v;
  }
  // Seconds with an optional fraction ("05", "0.0", "30.25").
  std::optional<long double> seconds() {
    std::size_t from = at;
    // This call only moves the position past the digits; the number is then converted from the
    // whole span, fraction included.
    if (!digits()) return std::nullopt;
    if (take('.')) digits();
    double v = 0;
    std::from_chars(s.data() + from, s.data() + at, v);
    return v;
  }
  // A word of letters and underscores, lower-cased.
  std::string word() {
    std::string w;
    while (!done() && (std::isalpha(static_cast<unsigned char>(s[at])) || s[at] == '_'))
      w += char(std::tolower(static_cast<unsigned char>(s[at++])));
    return w;
  }
};

[[noreturn]] void bad_unit(std::string_view text, const std::string& why) {
  throw std::invalid_argument("time unit \"" + std::string(text) + "\": " + why);
}

// The seconds east of UTC of a zone written after a reference time: Z,
// UTC, GMT, +H, -H:MM, +HHMM; nothing written means UTC.
long double zone_offset(Scanner& in, std::string_view text) {
  in.skip_blanks();
  if (in.done()) return 0;
  if (std::isalpha(static_cast<unsigned char>(in.peek()))) {
    std::string z = in.word();
    if (z == "z" || z == "utc" || z == "gmt") return 0;
    bad_unit(text, "the time zone \"" + z + "\" is not Z, UTC or an offset such as +5:30");
  }
  int sign = 1;
  // Noted before the sign is consumed, because a bare number is accepted as an offset only with a
  // sign or with a colon after it.
  const bool signed_offset = in.peek() == '-' || in.peek() == '+';
  if (in.take('-')) sign = -1;
  in.take('+');
  std::size_t n = 0;
  std::optional<std::int64_t> h = in.digits(&n);
  if (!h) bad_unit(text, "expected a time zone offset after the reference time");
  std::int64_t hours = *h, minutes = 0;
  if (in.take(':')) {
    std::optional<std::int64_t> m = in.digits();
    if (!m) bad_unit(text, "expected the minutes of the time zone offset");
    minutes = *m;
  } else if (!signed_offset) {
    bad_unit(text, "expected a time of day HH:MM[:SS] or a time zone such as +5:30 after the date");
  } else if (n == 4) {
    // Only four digits split into hours and minutes: +0530 becomes 5 and 30, while +530 stays 530
    // hours and fails the range check below.
    hours = *h / 100;
    minutes = *h % 100;
  }
  if (hours > 23 || minutes > 59) bad_unit(text, "the time zone offset is out of range");
  // The sign covers hours and minutes together: -3:30 is -(10800 + 1800) = -12600 seconds.
  return sign * (hours * 3600.0L + minutes * 60.0L);
}

}  // namespace

std::optional<Calendar> calendar_named(std::string_view name) {
  std::string n;
  for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
  if (n == "standard" || n == "gregorian") return Calendar::standard;
  if (n == "proleptic_gregorian") return Calendar::proleptic_gregorian;
  if (n == "julian") return Calendar::julian;
  if (n == "noleap" || n == "365_day") return Calendar::noleap;
  if (n == "all_leap" || n == "366_day") return Calendar::all_leap;
  if (n == "360_day") return Calendar::day_360;
  return std::nullopt;
}

std::int64_t day_number(const CalendarDate& date, Calendar c) {
  const auto [y, m, d] = date;
  // The month test must come first, because month_length indexes its tables with m.
  if (m < 1 || m > 12 || d < 1 || d > month_length(y, m, c))
    throw std::invalid_argument("there is no day " + std::to_string(y) + "-" + std::to_string(m) +
                                "-" + std::to_string(d) + " in this calendar");
  if (years_from_one(c) && y < 1)
    throw std::invalid_argument("the years of this calendar start at 1, not " + std::to_string(y));
  switch (c) {
    case Calendar::proleptic_gregorian: return gregorian_days(y, m, d) + kJulianDayOf1970;
    case Calendar::julian: return julian_raw_days(y, m, d) + kJulianOffset;
    case Calendar::standard: {
      // Both flags are false only for 5 to 14 October 1582, which month_length lets through
      // because it gives October 31 days.
      const bool gregorian = y > 1582 || (y == 1582 && (m > 10 || (m == 10 && d >= 15)));
      const bool julian = y < 1582 || (y == 1582 && (m < 10 || (m == 10 && d <= 4)));
      if (!gregorian && !julian)
        throw std::invalid_argument(
            "1582-10-05 to 1582-10-14 are not days of the standard calendar");
      return gregorian ? gregorian_days(y, m, d) + kJulianDayOf1970
                       : julian_raw_days(y, m, d) + kJulianOffset;
    }
    // These calendars count from January 1 of year 0 as day 0, so years below 0 give negative
    // numbers: noleap December 31 of year -1 is -365 + 334 + 30 = -1.
    case Calendar::noleap: return y * 365 + kDaysBefore[std::size_t(m - 1)] + d - 1;
    case Calendar::all_leap: return y * 366 + kDaysBeforeLeap[std::size_t(m - 1)] + d - 1;
    case Calendar::day_360: return y * 360 + (m - 1) * 30 + d - 1;
  }
  return 0;
}

CalendarDate date_of_day(std::int64_t day, Calendar c) {
  CalendarDate date;
  switch (c) {
    case Calendar::proleptic_gregorian: date = gregorian_date(day - kJulianDayOf1970); break;
    case Calendar::julian: date = julian_date(day); break;
    case Calendar::standard:
      // The numbers run on across the skipped dates: 2299160 is Julian October 4 and 2299161 is
      // Gregorian October 15.
      date = day >= kGregorianStart ? gregorian_date(day - kJulianDayOf1970) : julian_date(day);
      break;
    default: date = fixed_year_date(day, c); break;
  }
  if (years_from_one(c) && date.year < 1)
    throw std::invalid_argument("the time falls before year 1 of the calendar");
  return date;
}

TimeUnit parse_time_unit(std::string_view text, Calendar calendar) {
  Scanner in{text};
  TimeUnit u;
  in.skip_blanks();
  const std::string unit = in.word();
  if (unit == "second" || unit == "seconds" || unit == "sec" || unit == "secs" || unit == "s")
    u.seconds_per_unit = 1;
  else if (unit == "minute" || unit == "minutes" || unit == "min" || unit == "mins")
    u.seconds_per_unit = 60;
  else if (unit == "hour" || unit == "hours" || unit == "hr" || unit == "hrs" || unit == "h")
    u.seconds_per_unit = 3600;
  else if (unit == "day" || unit == "days" || unit == "d")
    u.seconds_per_unit = 86400;
  else if (unit == "month" || unit == "months")
    u.months_per_unit = 1;
  else if (unit == "year" || unit == "years")
    u.months_per_unit = 12;
  else
    bad_unit(text,
             "expected \"UNIT since DATE\" with UNIT one of seconds, minutes, hours, days, "
             "months, years");
  u.calendar_months = u.months_per_unit > 0;
  in.skip_blanks();
  if (in.word() != "since") bad_unit(text, "expected \"since\" after the unit \"" + unit + "\"");
  in.skip_blanks();

  const bool negative = in.take('-');
  std::optional<std::int64_t> y = in.digits();
  // Each part is read only after its hyphen, and with any number of digits, so 1901-1-1 works
  // while 1901-01 leaves the day empty and is refused.
  std::optional<std::int64_t> m = in.take('-') ? in.digits() : std::nullopt;
  std::optional<std::int64_t> d = m && in.take('-') ? in.digits() : std::nullopt;
  if (!y || !m || !d) bad_unit(text, "expected a reference date YEAR-MONTH-DAY after \"since\"");
  // Checked while still 64-bit, so the casts to int below cannot cut a long number down to a valid
  // one. Zeros and days past the month's end are left to day_number.
  if (*m > 12 || *d > 31) bad_unit(text, "the reference date is not a date");
  u.reference = {negative ? -*y : *y, int(*m), int(*d)};
  try {
    u.reference_day = day_number(u.reference, calendar);
  } catch (const std::invalid_argument& e) {
    bad_unit(text, e.what());
  }

  long double time_of_day = 0;
  // Remembered because the digits read next may turn out not to be a time; without a colon the
  // scan returns here and zone_offset judges the text.
  const std::size_t after_date = in.at;
  if (!in.take('T')) in.skip_blanks();
  std::size_t hour_digits = 0;
  if (std::optional<std::int64_t> h = in.digits(&hour_digits); h && in.take(':')) {
    std::optional<std::int64_t> mi = in.digits();
    if (!mi) bad_unit(text, "expected the minutes of the reference time");
    long double s = 0;
    if (in.take(':')) {
      std::optional<long double> sec = in.seconds();
      if (!sec) bad_unit(text, "expected the seconds of the reference time");
      s = *sec;
    }
    // Second 60 is let through for leap seconds.
    if (*h > 24 || *mi > 59 || s >= 61) bad_unit(text, "the reference time is out of range");
    time_of_day = *h * 3600.0L + *mi * 60.0L + s;
  } else {
    in.at = after_date;  // no time of day: what follows is a zone or nothing
  }
  // Local time less the offset gives UTC: 00:00 -6:00 becomes 21600 seconds, and 00:00 +5:30
  // becomes -19800, on the day before.
  u.reference_seconds = time_of_day - zone_offset(in, text);
  in.skip_blanks();
  if (!in.done())
    bad_unit(text, "unexpected \"" + std::string(text.substr(in.at)) + "\" after the reference");
  return u;
}

YearMonth month_of(double t, const TimeUnit& u, Calendar c) {
  if (!std::isfinite(t))
    throw std::invalid_argument("the time value " + std::to_string(t) + " is not a number");
  // Times reach at most some millions of years from the reference.
  constexpr long double kMaxMonths = 1e11L;
  std::int64_t month_index = 0;
  if (u.calendar_months) {
    const auto& r = u.reference;
    // The reference's position as a fraction of its own month: the 16th of a 31-day month is
    // 15/31, about 0.48, so 0.6 months later falls in the next month. A zone offset can make it
    // negative.
    const long double into_month =
        (r.day - 1 + u.reference_seconds / 86400.0L) / month_length(r.year, r.month, c);
    // Months are counted from January of year 0, so April 1901 is 1901 * 12 + 3 = 22815.
    const long double months =
        (long double)t * u.months_per_unit + into_month + (r.month - 1) + r.year * 12.0L;
    // Must precede the cast below, since converting a floating value that does not fit in an
    // integer is undefined.
    if (std::fabs(months) > kMaxMonths)
      throw std::invalid_argument("the time value " + std::to_string(t) + " is out of range");
    month_index = std::int64_t(std::floor(months));
    // Tested here because this branch never calls date_of_day, which makes the same check for the
    // other units.
    if (years_from_one(c) && floor_div(month_index, 12) < 1)
      throw std::invalid_argument("the time falls before year 1 of the calendar");
  } else {
    // Rounding down, not towards zero, puts one hour before a midnight reference on the previous
    // day.
    const long double days =
        std::floor(((long double)t * u.seconds_per_unit + u.reference_seconds) / 86400.0L);
    if (std::fabs(days) > kMaxMonths * 31)
      throw std::invalid_argument("the time value " + std::to_string(t) + " is out of range");
    const CalendarDate date = date_of_day(u.reference_day + std::int64_t(days), c);
    month_index = date.year * 12 + (date.month - 1);
  }
  const std::int64_t year = floor_div(month_index, 12);
  // The month limit still allows years of about 8.3e9, more than YearMonth's 32-bit year can hold.
  if (year < std::numeric_limits<std::int32_t>::min() ||
      year > std::numeric_limits<std::int32_t>::max())
    throw std::invalid_argument("the time value " + std::to_string(t) + " is out of range");
  // The remainder is 0 to 11 even for negative years, thanks to floor_div: index -1 is month 12 of
  // year -1.
  return {std::int32_t(year), int(month_index - year * 12) + 1};
}

std::string year_month_text(const YearMonth& m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d", int(m.year), m.month);
  return buf;
}

}  // namespace tarven::import
