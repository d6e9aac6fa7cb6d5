// Time coordinates of the CF conventions: the calendars and the
// "UNIT since REFERENCE" units, down to the year and month of a time value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarven::import {

// The calendars of the CF conventions that a time axis can be read in.
enum class Calendar {
  standard,             // Julian up to 1582-10-04, Gregorian from 1582-10-15 (also "gregorian")
  proleptic_gregorian,  // Gregorian leap years in every year, a year 0 and years before it
  julian,               // a leap year every four years
  noleap,               // 365 days every year (also "365_day")
  all_leap,             // 366 days every year (also "366_day")
  day_360,              // twelve months of 30 days ("360_day")
};

// The calendar of a CF calendar name (the case of its letters ignored);
// nothing for a name that is not one of them.
std::optional<Calendar> calendar_named(std::string_view name);

// A date of a calendar; years as the calendar numbers them.
struct CalendarDate {
  std::int64_t year = 0;
  int month = 1, day = 1;
};

// The day number of a date in the calendar: consecutive days count up by
// one (the Julian day number in the standard, Gregorian and Julian
// calendars); throws std::invalid_argument for a date the calendar lacks.
std::int64_t day_number(const CalendarDate& date, Calendar calendar);

// The date of a day number in the calendar (the inverse of day_number);
// throws std::invalid_argument for a day before year 1 of the standard or
// Julian calendar.
CalendarDate date_of_day(std::int64_t day, Calendar calendar);

// A time unit "UNIT since REFERENCE": a fixed number of seconds per unit
// (second, minute, hour, day), or calendar months (month, year).
struct TimeUnit {
  bool calendar_months = false;
  long double seconds_per_unit = 0;  // when not calendar months
  int months_per_unit = 0;           // 1 for months, 12 for years
  CalendarDate reference;
  std::int64_t reference_day = 0;  // day_number of the reference date
  // The reference's time of day less its zone's offset from UTC, in
  // seconds (can be negative or reach past a day).
  long double reference_seconds = 0;
};

// Reads a time unit such as "days since 1901-01-01", "hours since
// 1950-01-01T06:00:00Z" or "months since 1901-1-1 00:00 -6:00" for the
// calendar; throws std::invalid_argument with the reason when it is not one.
TimeUnit parse_time_unit(std::string_view text, Calendar calendar);

// The year and month (1-12, in UTC) of time value t in the unit and
// calendar; throws std::invalid_argument for a value that is not a finite
// number or falls outside the calendar's years.
struct YearMonth {
  std::int32_t year = 0;
  int month = 1;
  bool operator==(const YearMonth&) const = default;
  auto operator<=>(const YearMonth&) const = default;
};
YearMonth month_of(double t, const TimeUnit& unit, Calendar calendar);

// "1901-04" for messages.
std::string year_month_text(const YearMonth& m);

}  // namespace tarven::import
