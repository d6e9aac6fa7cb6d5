// The CF calendars' day numbers against published Julian day numbers, the
// year lengths of each calendar's leap-year rule, and every day of 2400
// years back and forth between date and day number.
#include "import/source/cf_time.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarven::tests {
namespace {

using import::Calendar;
using import::CalendarDate;

// Each row is tried in both directions, so a calendar that converts wrongly one way cannot pass on
// the strength of the other.
TEST(CfTime, DayNumbersAreJulianDayNumbers) {
  const struct {
    // Holds __LINE__ of the row, which SCOPED_TRACE prints, so a failure points at the table row
    // and not at the shared loop.
    int line;
    Calendar calendar;
    CalendarDate date;
    // A whole number stands for the day whose noon has that Julian date, so a day that starts at
    // JD 2400000.5 has the number 2400001.
    std::int64_t day;
  } kExpect[] = {
      // JD 2451545.0 is noon of 2000-01-01 (Gregorian).
      {__LINE__, Calendar::proleptic_gregorian, {2000, 1, 1}, 2451545},
      {__LINE__, Calendar::standard, {2000, 1, 1}, 2451545},
      // The Julian calendar runs 13 days behind in 2000.
      {__LINE__, Calendar::julian, {2000, 1, 1}, 2451558},
      // The Gregorian reform: Julian Thursday 4 October 1582 was followed by
      // Gregorian Friday 15 October 1582.
      {__LINE__, Calendar::standard, {1582, 10, 4}, 2299160},
      {__LINE__, Calendar::julian, {1582, 10, 4}, 2299160},
      {__LINE__, Calendar::standard, {1582, 10, 15}, 2299161},
      {__LINE__, Calendar::proleptic_gregorian, {1582, 10, 15}, 2299161},
      {__LINE__, Calendar::proleptic_gregorian, {1582, 10, 4}, 2299150},
      // Modified Julian Day 0 (JD 2400000.5) is the start of 1858-11-17.
      {__LINE__, Calendar::proleptic_gregorian, {1858, 11, 17}, 2400001},
      // 1 January of year 1: JD 1721423.5 (Julian), 1721425.5 (Gregorian).
      {__LINE__, Calendar::julian, {1, 1, 1}, 1721424},
      {__LINE__, Calendar::standard, {1, 1, 1}, 1721424},
      {__LINE__, Calendar::proleptic_gregorian, {1, 1, 1}, 1721426},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    EXPECT_EQ(import::day_number(e.date, e.calendar), e.day);
    // Starts from the expected number, not from the result above, so an error in day_number cannot
    // carry over into this check.
    const CalendarDate back = import::date_of_day(e.day, e.calendar);
    EXPECT_EQ(back.year, e.date.year);
    EXPECT_EQ(back.month, e.date.month);
    EXPECT_EQ(back.day, e.date.day);
  }
}

TEST(CfTime, YearLengthsFollowEachCalendarsRuleAndEveryDayGoesBothWays) {
  // The conditional binds more loosely than ||, so the whole leap rule is its condition: 1900
  // gives 365, 2000 gives 366.
  auto gregorian = [](std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 366 : 365;
  };
  auto julian = [](std::int64_t y) { return y % 4 == 0 ? 366 : 365; };
  const struct {
    int line;
    Calendar calendar;
    // A std::function because each row's lambda has its own type. The standard row captures the
    // two lambdas above by reference, so they must outlive the table.
    std::function<int(std::int64_t)> length;
  } kExpect[] = {
      {__LINE__, Calendar::proleptic_gregorian, gregorian},
      {__LINE__, Calendar::julian, julian},
      // Ten days (5-14 October) left out of 1582.
      {__LINE__, Calendar::standard,
       [&](std::int64_t y) { return y < 1582    ? julian(y)
                                    : y == 1582 ? 355
                                                : gregorian(y); }},
      {__LINE__, Calendar::noleap, [](std::int64_t) { return 365; }},
      {__LINE__, Calendar::all_leap, [](std::int64_t) { return 366; }},
      {__LINE__, Calendar::day_360, [](std::int64_t) { return 360; }},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    // Failures are counted and checked once per calendar: with some 870,000 days in each, an
    // expectation per day would flood the output.
    int wrong_lengths = 0, wrong_days = 0;
    // Starts at year 1 because the standard calendar refuses year 0, as the next test shows.
    for (std::int64_t y = 1; y <= 2400; ++y) {
      const std::int64_t first = import::day_number({y, 1, 1}, e.calendar);
      const std::int64_t next = import::day_number({y + 1, 1, 1}, e.calendar);
      // The comparison adds 0 or 1. Measuring from one 1 January to the next also makes the years
      // join without gap or overlap.
      wrong_lengths += next - first != e.length(y);
      for (std::int64_t d = first; d < next; ++d)
        wrong_days += import::day_number(import::date_of_day(d, e.calendar), e.calendar) != d;
    }
    EXPECT_EQ(wrong_lengths, 0);
    EXPECT_EQ(wrong_days, 0);
  }
}

TEST(CfTime, DatesACalendarLacksAreRejected) {
  const struct {
    int line;
    Calendar calendar;
    CalendarDate date;
  } kExpect[] = {
      {__LINE__, Calendar::standard, {1582, 10, 10}},
      {__LINE__, Calendar::standard, {0, 6, 1}},
      {__LINE__, Calendar::julian, {-5, 6, 1}},
      {__LINE__, Calendar::noleap, {2000, 2, 29}},
      {__LINE__, Calendar::proleptic_gregorian, {1900, 2, 29}},
      {__LINE__, Calendar::day_360, {2000, 1, 31}},
      {__LINE__, Calendar::all_leap, {2001, 13, 1}},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.line);
    EXPECT_THROW(import::day_number(e.date, e.calendar), std::invalid_argument);
  }
  // The Julian calendar has the 29 February 1900 that the Gregorian row above refuses; being
  // followed directly by 1 March shows that it is a day of its own.
  EXPECT_EQ(import::day_number({1900, 2, 29}, Calendar::julian) + 1,
            import::day_number({1900, 3, 1}, Calendar::julian));
  // With twelve months of 30 days, 30 February exists here while 31 January does not.
  EXPECT_EQ(import::day_number({2001, 2, 30}, Calendar::day_360) + 1,
            import::day_number({2001, 3, 1}, Calendar::day_360));
}

}  // namespace
}  // namespace tarven::tests
