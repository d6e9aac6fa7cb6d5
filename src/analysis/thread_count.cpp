// The number of threads over which the periodogram spreads its frequencies.
#include "analysis/thread_count.h"

#include <cstdlib>
#include <thread>

namespace tarven {

// The thread count a setting asks for: a positive whole number as written,
// or CORES when the setting is absent (null), empty or not such a number.
INT thread_setting(const char* SETTING, INT CORES) {
  if (SETTING == nullptr) return CORES;
  const std::string_view text(SETTING);
  if (text.empty() || text.size() > 6) return CORES;
  INT N = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return CORES;
    N = N * 10 + (ch - '0');
  }
  return N >= 1 ? N : CORES;
}

// The thread count of the periodogram: the environment variable
// TARVEN_THREADS by thread_setting, all cores of the machine by default.
INT thread_count() {
  const unsigned HW = std::thread::hardware_concurrency();
  const INT CORES = HW >= 1 && HW <= 4096 ? static_cast<INT>(HW) : 1;
  return thread_setting(std::getenv("TARVEN_THREADS"), CORES);
}

}  // namespace tarven
