// The long check of the fast decimal conversions against the big-integer
// expansion, run by hand (minutes on a few cores):
//   build/tarven_decimal_check [every|fields|all] [--threads N]
// every:  each of the 2^31 - 2^23 finite floats of positive sign (zero
//         included): to_decimal gives the big integer's digits, exponent and
//         dropped-digits flag, and fixed_decimal the units of its rounding
//         for every d from 0 to 13.
// fields: a dense set of both signs through every descriptor of the layouts
//         (write_F, write_G) and the free-form writer (free_form_record),
//         byte for byte against the same writers on the big integer: every
//         16th float of [2^-20, 2^30], every float of at most 10 significant
//         bits, 10 million random bit patterns, and every exact half at d
//         decimals (j / 2^(d+1), j odd below 2^16, and 20000 random j below
//         2^24 for each d) and at 8 and 9 significant digits.
// The exit status is 1 when any value differs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "decimal_reference.h"
#include "records/free_form.h"

namespace tarven {
namespace {

using tests::bits_of;
using tests::float_of;

// The mismatches found so far, the first few of them shown.
struct Findings {
  std::atomic<long long> count{0};
  std::mutex lock;
  void add(const std::string& what) {
    if (++count <= 20) {
      std::lock_guard<std::mutex> g(lock);
      std::fprintf(stderr, "MISMATCH %s\n", what.c_str());
    }
  }
};

// Runs body(i) for i in [0, n) on threads workers, in blocks of 2^16.
void parallel_for(std::uint64_t n, int threads, const std::function<void(std::uint64_t)>& body) {
  std::atomic<std::uint64_t> next{0};
  const std::uint64_t block = 1 << 16;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (;;) {
        const std::uint64_t start = next.fetch_add(block);
        if (start >= n) return;
        const std::uint64_t end = std::min(n, start + block);
        for (std::uint64_t i = start; i < end; ++i) body(i);
      }
    });
  }
  for (std::thread& t : pool) t.join();
}

// Whether two decimal forms are the same digits, exponent and flags.
bool same(const Decimal& a, const Decimal& b) {
  return a.n == b.n && a.exp10 == b.exp10 && a.dropped_nonzero == b.dropped_nonzero &&
         a.negative == b.negative && std::memcmp(a.digit, b.digit, std::size_t(a.n)) == 0;
}

// Hexadecimal bits of v, for reports.
std::string hex(REAL v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", bits_of(v));
  return buf;
}

// Every finite float of positive sign: the decimal form and the fixed units.
long long check_every(int threads, Findings& found) {
  const std::uint64_t n = 0x7f800000u;
  parallel_for(n, threads, [&](std::uint64_t i) {
    const REAL v = float_of(std::uint32_t(i));
    const Decimal big = big_integer_decimal(v);
    if (!same(to_decimal(v), big)) found.add("to_decimal " + hex(v));
    for (int d = 0; d <= kFixedMaxDecimals; ++d) {
      const FixedDecimal f = fixed_decimal(v, d);
      const std::optional<std::uint64_t> want = tests::reference_units(big, d);
      if (f.beyond != !want.has_value() || (want && f.units != *want))
        found.add("fixed_decimal " + hex(v) + " d " + std::to_string(d));
    }
  });
  return (long long)n;
}

// The floats the fields part walks, positive; each is checked with both signs.
std::vector<std::uint32_t> dense_set() {
  std::vector<std::uint32_t> bits;
  for (std::uint32_t b = bits_of(0x1p-20f); b <= bits_of(0x1p30f); b += 16) bits.push_back(b);
  for (std::uint32_t e = 0; e < 255; ++e)
    for (std::uint32_t top = 0; top < 512; ++top) bits.push_back((e << 23) | (top << 14));
  std::mt19937 gen(2024);
  for (int i = 0; i < 10000000; ++i) {
    const std::uint32_t b = std::uint32_t(gen()) & 0x7fffffffu;
    if (b < 0x7f800000u) bits.push_back(b);
  }
  // Exact halves at d decimals: j / 2^(d+1) with j odd.
  for (int d = 0; d <= kFixedMaxDecimals; ++d) {
    for (std::uint32_t j = 1; j < (1u << 16); j += 2)
      bits.push_back(bits_of(std::ldexp(REAL(j), -(d + 1))));
    for (int i = 0; i < 20000; ++i)
      bits.push_back(bits_of(std::ldexp(REAL((gen() & 0xffffffu) | 1u), -(d + 1))));
  }
  // Exact halves at p significant digits: j / 2^(p+1-K) with the value's
  // decimal exponent K, every odd j below 2^24 that gives one.
  for (int p : {8, 9}) {
    for (int K = -8; K <= 9; ++K) {
      const int q = p + 1 - K;
      const long double lo = std::pow(10.0L, K - 1), hi = std::pow(10.0L, K);
      std::uint32_t j = std::uint32_t(std::max(1.0L, std::floor(std::ldexp(lo, q)))) | 1u;
      for (; j < (1u << 24); j += 2) {
        const REAL v = std::ldexp(REAL(j), -q);
        if (v >= hi) break;
        if (v >= lo) bits.push_back(bits_of(v));
      }
    }
  }
  return bits;
}

// The dense set through every writer of the layouts, both signs.
long long check_fields(int threads, Findings& found) {
  const std::vector<std::uint32_t> bits = dense_set();
  std::printf("fields: %zu floats of each sign\n", bits.size());
  std::fflush(stdout);
  parallel_for(2 * bits.size(), threads, [&](std::uint64_t i) {
    const REAL v = float_of(bits[i / 2] | (i % 2 ? 0x80000000u : 0u));
    const Decimal big = big_integer_decimal(v);
    for (const tests::Descriptor& c : tests::kLayoutDescriptors) {
      std::string want;
      if (c.op == 'F') {
        put_F_decimal(want, big, c.w, c.d);
      } else {
        put_G_decimal(want, big, c.w, c.d);
      }
      if (tests::written(c, v) != want)
        found.add(std::string(1, c.op) + std::to_string(c.w) + "." + std::to_string(c.d) + " " +
                  hex(v) + ": \"" + tests::written(c, v) + "\" against \"" + want + "\"");
    }
    if (free_form_record({v}) != tests::reference_free_record(v))
      found.add("free-form " + hex(v) + ": \"" + free_form_record({v}) + "\" against \"" +
                tests::reference_free_record(v) + "\"");
  });
  return 2 * (long long)bits.size();
}

// Runs one part and reports its count, findings and time.
bool run(const char* name, long long (*part)(int, Findings&), int threads) {
  Findings found;
  const auto start = std::chrono::steady_clock::now();
  const long long n = part(threads, found);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s: %lld floats checked, %lld differ, %.0f s on %d threads\n", name, n,
              found.count.load(), seconds, threads);
  std::fflush(stdout);
  return found.count == 0;
}

}  // namespace
}  // namespace tarven

int main(int argc, char** argv) {
  std::string what = "all";
  int threads = std::max(1, std::min(8, int(std::thread::hardware_concurrency())));
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--threads" && i + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++i]));
    } else if (a == "every" || a == "fields" || a == "all") {
      what = a;
    } else {
      std::fprintf(stderr, "usage: %s [every|fields|all] [--threads N]\n", argv[0]);
      return 2;
    }
  }
  bool ok = true;
  if (what != "fields") ok = tarven::run("every", tarven::check_every, threads) && ok;
  if (what != "every") ok = tarven::run("fields", tarven::check_fields, threads) && ok;
  return ok ? 0 : 1;
}
