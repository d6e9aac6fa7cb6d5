// The number of threads over which the periodogram spreads its frequencies.
#pragma once

#include <string_view>

#include "tarven/kinds.h"

namespace tarven {

// The thread count a setting asks for: a positive whole number as written,
// or cores when the setting is absent (null), empty or not such a number.
INT thread_setting(const char* setting, INT cores);

// The thread count of the periodogram: the count a ThreadCountOverride
// sets on the calling thread, else the environment variable TARVEN_THREADS
// by thread_setting, all cores of the machine by default.
INT thread_count();

// While it lives, thread_count gives count (at least 1) on the calling
// thread, whatever TARVEN_THREADS says; the count before comes back after.
class ThreadCountOverride {
 public:
  explicit ThreadCountOverride(INT count);
  ~ThreadCountOverride();
  ThreadCountOverride(const ThreadCountOverride&) = delete;
  ThreadCountOverride& operator=(const ThreadCountOverride&) = delete;

 private:
  INT previous_;
};

}  // namespace tarven
