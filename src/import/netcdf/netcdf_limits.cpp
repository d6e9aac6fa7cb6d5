// What the reading of one NetCDF source may take.
#include "import/netcdf/netcdf_limits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "import/source/source_series.h"

namespace tarven::import {
namespace {

// Settles how much memory and time reading a source may take, and holds a variable's declared size
// against the memory limit. A setting in the environment wins over the default, even above what
// the machine has. Nothing is cached: each call reads the environment again, and a malformed
// setting throws from whichever function asks first.
constexpr std::uint64_t kMiB = 1024 * 1024;

// The whole number above 0 of the environment variable name, or 0 when it
// is not set.
std::uint64_t positive_setting(const char* name, const char* unit) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // Text without digits leaves end at its start, so *end catches it. strtoull wraps a negative
  // number around without an error, hence the test for a minus. The cap of 2^40 keeps the MiB
  // value times 2^20 at 2^60 at most, within 64 bits.
  if (*end != '\0' || v == 0 || errno != 0 || text[0] == '-' || v > (1ull << 40))
    throw ImportError(std::string(name) + "=" + text + ": expected a whole number of " + unit +
                      " above 0");
  return v;
}

}  // namespace

std::uint64_t reader_memory_limit() {
  if (const std::uint64_t mib = positive_setting("TARVEN_IMPORT_MEMORY", "MiB")) return mib * kMiB;
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  std::uint64_t half =
      pages > 0 && page > 0 ? std::uint64_t(pages) * std::uint64_t(page) / 2 : 4096 * kMiB;
  rlimit r{};
  // A soft address space limit counts like the machine's memory: 8 GiB on a 64 GiB machine gives 4
  // GiB, not 32.
  if (getrlimit(RLIMIT_AS, &r) == 0 && r.rlim_cur != RLIM_INFINITY && r.rlim_cur / 2 < half)
    half = r.rlim_cur / 2;
  return half;
}

std::uint64_t reader_time_limit(std::uint64_t file_bytes) {
  if (const std::uint64_t s = positive_setting("TARVEN_IMPORT_SECONDS", "seconds")) return s;
  // The division rounds down: 1 GiB gives 120 + 256 = 376 s, and a size of 0 gives 120 s.
  return 120 + file_bytes / (4 * kMiB);
}

std::string lengths_text(const std::vector<std::size_t>& lengths) {
  std::string s;
  for (std::size_t n : lengths) s += (s.empty() ? "" : " x ") + std::to_string(n);
  return s.empty() ? "a single value" : s;
}

std::size_t checked_value_count(const std::vector<std::size_t>& lengths, std::size_t value_bytes,
                                const std::string& file, const std::string& what) {
  const std::string where = "file \"" + file + "\": " + what + " (" + lengths_text(lengths) + ")";
  // Starting at 1 makes a scalar, which has no lengths, count as one value.
  std::size_t count = 1, bytes = 0;
  for (std::size_t n : lengths)
    if (__builtin_mul_overflow(count, n, &count))
      throw ImportError(where + ": the product of its dimension lengths overflows");
  const std::uint64_t limit = reader_memory_limit();
  const bool overflows = __builtin_mul_overflow(count, value_bytes, &bytes);
  // After an overflow bytes holds only the wrapped product, so overflows is tested first here and
  // in the message. The need is rounded up to whole MiB, so that one byte too many still shows as
  // more than a limit of whole MiB. 4 x 180 x 360 values of 12 bytes need 3110400 bytes, shown as
  // 3 MiB.
  if (overflows || bytes > limit)
    throw ImportError(where + ": its " + std::to_string(count) + " values need " +
                      (overflows ? std::string("more than 16 EiB")
                                 : std::to_string((bytes + kMiB - 1) / kMiB) + " MiB") +
                      ", more than the " + std::to_string(limit / kMiB) +
                      " MiB a NetCDF source may take (TARVEN_IMPORT_MEMORY=MiB gives more)");
  return count;
}

}  // namespace tarven::import
