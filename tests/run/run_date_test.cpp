// The run date and the console scrolling block.
#include "run/run_date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "records/units.h"
#include "test_support.h"

namespace tarven {
namespace {

// Sets SOURCE_DATE_EPOCH and TZ for one test and puts them back afterwards.
class Environment {
 public:
  Environment() : epoch_(get("SOURCE_DATE_EPOCH")), tz_(get("TZ")) {}
  ~Environment() {
    put("SOURCE_DATE_EPOCH", epoch_);
    put("TZ", tz_);
    tzset();
  }
  void epoch(const char* v) {
    put("SOURCE_DATE_EPOCH", v ? std::optional<std::string>(v) : std::nullopt);
  }
  void tz(const char* v) {
    put("TZ", std::string(v));
    tzset();
  }

 private:
  static std::optional<std::string> get(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void put(const char* name, const std::optional<std::string>& v) {
    if (v) {
      setenv(name, v->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> epoch_, tz_;
};

std::string run_date() {
  Text<10> RUNDAT("##########");
  GETDATE(RUNDAT);
  return std::string(RUNDAT.view());
}

TEST(RunDate, FixedInstantsInTheLocalTimeZone) {
  struct Case {
    int line;
    const char* tz;
    const char* epoch;  // seconds since 1970-01-01 00:00 UTC
    const char* want;
  } const kCases[] = {
      {__LINE__, "UTC0", "826034853", "9603051407"},    // 1996-03-05 14:07:33
      {__LINE__, "UTC0", "946717500", "0001010905"},    // 2000-01-01 09:05:00
      {__LINE__, "UTC0", "1089360239", "0407090803"},   // 2004-07-09 08:03:59
      {__LINE__, "UTC0", "-2077660860", "0402292359"},  // 1904-02-29 23:59:00, same as 2004
      {__LINE__, "UTC0", "4102358400", "9912310000"},   // 2099-12-31: 199, two digits kept
      {__LINE__, "UTC0", "-2208988860", "0112312359"},  // 1899-12-31: -1, no sign
      {__LINE__, "UTC0", "0", "7001010000"},
      {__LINE__, "UTC0", "+946684799", "9912312359"},
      // 2000-01-01 03:00 UTC seen five hours behind and nine hours ahead.
      {__LINE__, "EST5", "946695600", "9912312200"},
      {__LINE__, "JST-9", "946695600", "0001011200"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Environment env;
    env.tz(c.tz);
    env.epoch(c.epoch);
    EXPECT_EQ(run_date(), c.want);
  }
}

TEST(RunDate, DateAndTimeFieldsOfOneInstant) {
  Environment env;
  env.tz("UTC0");
  env.epoch("826034853");  // 1996-03-05 14:07:33
  std::int16_t IYR = 0, IMON = 0, IDAY = 0, IHR = 0, IMIN = 0, ISEC = 0, I100 = -1;
  GETDAT(IYR, IMON, IDAY);
  GETTIM(IHR, IMIN, ISEC, I100);
  EXPECT_EQ(IYR, 1996);
  EXPECT_EQ(IMON, 3);
  EXPECT_EQ(IDAY, 5);
  EXPECT_EQ(IHR, 14);
  EXPECT_EQ(IMIN, 7);
  EXPECT_EQ(ISEC, 33);
  EXPECT_EQ(I100, 0);
}

// Without a usable SOURCE_DATE_EPOCH the clock gives the date: the local
// time of now, read once, so every reading of the run is the same instant.
TEST(RunDate, ClockWhenNoIntegerInstantIsGiven) {
  Environment env;
  env.tz("UTC0");
  auto format = [](std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d", (tm.tm_year) % 100, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min);
    return std::string(buf);
  };
  std::time_t before = std::time(nullptr);
  std::string first;
  for (const char* v : {static_cast<const char*>(nullptr), "", "abc", "12x", "1.5", "+", " 12",
                        "99999999999999999999999"}) {
    SCOPED_TRACE(v ? v : "(unset)");
    env.epoch(v);
    std::string d = run_date();
    if (first.empty()) first = d;
    EXPECT_EQ(d, first);
  }
  std::time_t after = std::time(nullptr);
  EXPECT_TRUE(first == format(before) || first == format(after)) << first;

  env.epoch(nullptr);
  std::int16_t h1, m1, s1, c1, h2, m2, s2, c2;
  GETTIM(h1, m1, s1, c1);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  GETTIM(h2, m2, s2, c2);
  EXPECT_EQ(h1, h2);
  EXPECT_EQ(m1, m2);
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(c1, c2);
  EXPECT_GE(c1, 0);
  EXPECT_LE(c1, 99);
  EXPECT_GE(s1, 0);
  EXPECT_LE(s1, 59);
}

TEST(Screen, FiftyFiveRecordsShowingNoCharacter) {
  // The record holding 0 gives an empty line through its carriage control
  // (two line breaks); each of the 54 empty records gives one more.
  std::string block = "\r\n\r\n";
  for (int k = 0; k < 54; ++k) block += "\r\n";
  tests::ConsoleCapture con;
  free_write({"BEFORE"});
  SCREEN();
  SCREEN();
  free_write({"AFTER"});
  end_console();
  EXPECT_EQ(con.text(), "\r\nBEFORE" + block + block + "\r\nAFTER\r\n");
}

}  // namespace
}  // namespace tarven
