// The run date and the console scrolling block.
#include "run/run_date.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "input/file_names.h"
#include "records/layout.h"
#include "records/units.h"

namespace tarven {
namespace {

// The instant given by SOURCE_DATE_EPOCH: true, with the seconds in T, when
// the variable holds an integer (an optional sign and digits, nothing else).
bool fixed_instant(std::time_t& T) {
  const char* s = std::getenv("SOURCE_DATE_EPOCH");
  if (s == nullptr || *s == '\0') return false;
  const char* p = s;
  if (*p == '+' || *p == '-') ++p;
  if (*p == '\0') return false;
  for (const char* q = p; *q != '\0'; ++q) {
    if (*q < '0' || *q > '9') return false;
  }
  errno = 0;
  long long v = std::strtoll(s, nullptr, 10);
  if (errno == ERANGE || std::time_t(v) != v) return false;
  T = std::time_t(v);
  return true;
}

// The system clock, read once: every date and time of the run belong to
// this one instant, so the date and the time of day never straddle midnight.
const std::timespec& clock_instant() {
  static const std::timespec now = [] {
    std::timespec ts{};
    std::timespec_get(&ts, TIME_UTC);
    return ts;
  }();
  return now;
}

// The local calendar fields of the run's instant and its hundredths of a
// second: the SOURCE_DATE_EPOCH instant when it holds an integer whose local
// year fits 16 bits, otherwise the clock's.
void local_instant(std::tm& TM, std::int16_t& I100) {
  tzset();
  std::time_t T = 0;
  if (fixed_instant(T) && localtime_r(&T, &TM) != nullptr && TM.tm_year <= 32767 - 1900 &&
      TM.tm_year >= -32768 - 1900) {
    I100 = 0;
    return;
  }
  const std::timespec& ts = clock_instant();
  T = ts.tv_sec;
  localtime_r(&T, &TM);
  I100 = std::int16_t(ts.tv_nsec / 10000000);
}

}  // namespace

// Stores the local year (four digits), month (1 to 12) and day (1 to 31).
void GETDAT(std::int16_t& IYR, std::int16_t& IMON, std::int16_t& IDAY) {
  std::tm TM{};
  std::int16_t I100 = 0;
  local_instant(TM, I100);
  IYR = std::int16_t(TM.tm_year + 1900);
  IMON = std::int16_t(TM.tm_mon + 1);
  IDAY = std::int16_t(TM.tm_mday);
}

// Stores the local hour (0 to 23), minute, second (0 to 59) and hundredths
// of a second (0 to 99) of the same instant as GETDAT.
void GETTIM(std::int16_t& IHR, std::int16_t& IMIN, std::int16_t& ISEC, std::int16_t& I100) {
  std::tm TM{};
  local_instant(TM, I100);
  IHR = std::int16_t(TM.tm_hour);
  IMIN = std::int16_t(TM.tm_min);
  // A leap second shows as the last second of its minute.
  ISEC = std::int16_t(TM.tm_sec > 59 ? 59 : TM.tm_sec);
}

// Fills RUNDAT with two digits each of year - 1900, month, day, hour and
// minute of the local date and time.
void GETDATE(Text<10>& RUNDAT) {
  std::int16_t IYR = 0, IMON = 0, IDAY = 0;
  std::int16_t IHR = 0, IMIN = 0, ISEC = 0, I100 = 0;
  GETDAT(IYR, IMON, IDAY);
  GETTIM(IHR, IMIN, ISEC, I100);

  const Vec<INT, 5> IFIELD = {{INT(IYR) - 1900, INT(IMON), INT(IDAY), INT(IHR), INT(IMIN)}};
  Text<20> SCRTCH;
  for (INT J = 1; J <= 5; ++J) {
    INT NDIG = 2;
    UICHAR(IFIELD(J), NDIG, SCRTCH);
    RUNDAT(2 * J - 1) = SCRTCH(1);
    RUNDAT(2 * J) = SCRTCH(2);
  }
}

// Scrolls the console: the digit 0 (a carriage-control empty line) and 54
// empty records.
void SCREEN() {
  static const Layout kScreen("(I1//////////////////////////////////////////////////////)");
  write(CONSOLE, kScreen, {INT(0)});
}

}  // namespace tarven
