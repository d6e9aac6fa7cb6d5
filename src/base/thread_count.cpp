// The number of threads over which the periodogram spreads its frequencies.
#include "base/thread_count.h"

#include <cstdlib>
#include <thread>

namespace tarven {
namespace {

// The count a ThreadCountOverride sets on this thread; 0 for none.
thread_local INT override_count = 0;

}  // namespace

// The thread count a setting asks for: a positive whole number as written,
// or cores when the setting is absent (null), empty or not such a number.
INT thread_setting(const char* setting, INT cores) {
  if (setting == nullptr) return cores;
  const std::string_view text(setting);
  if (text.empty() || text.size() > 6) return cores;
  INT n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return cores;
    n = n * 10 + (ch - '0');
  }
  return n >= 1 ? n : cores;
}

// The thread count of the periodogram: the count a ThreadCountOverride
// sets on the calling thread, else the environment variable TARVEN_THREADS
// by thread_setting, all cores of the machine by default.
INT thread_count() {
  if (override_count >= 1) return override_count;
  const unsigned hardware = std::thread::hardware_concurrency();
  const INT cores = hardware >= 1 && hardware <= 4096 ? static_cast<INT>(hardware) : 1;
  return thread_setting(std::getenv("TARVEN_THREADS"), cores);
}

// Sets the calling thread's count to count (at least 1), keeping the one before.
ThreadCountOverride::ThreadCountOverride(INT count) : previous_(override_count) {
  override_count = count >= 1 ? count : 1;
}

// Gives the calling thread back the count it had before.
ThreadCountOverride::~ThreadCountOverride() { override_count = previous_; }

}  // namespace tarven
