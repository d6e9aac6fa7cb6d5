// Value kinds of the system: 32-bit integers and floats, logical flags,
// fixed-length blank-padded texts, one-based fixed-capacity arrays, and the
// extended type in which every expression is evaluated.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarven {

using INT = std::int32_t;
using REAL = float;
using LOGICAL = bool;

// Every expression is evaluated with a 64-bit significand and rounded to
// REAL where it is stored.
using XREAL = long double;
static_assert(LDBL_MANT_DIG == 64, "extended precision needs the x87 long double");
static_assert(sizeof(REAL) == 4 && FLT_MANT_DIG == 24, "REAL must be IEEE single");

// A text of exactly N characters, blank-filled on the right.
template <int N>
struct Text {
  char c[N];

  Text() { std::memset(c, ' ', N); }
  Text(std::string_view s) { assign(s); }

  // Copies s into the text, cutting it to N characters or padding with blanks.
  void assign(std::string_view s) {
    std::size_t n = s.size() < std::size_t(N) ? s.size() : std::size_t(N);
    std::memcpy(c, s.data(), n);
    std::memset(c + n, ' ', N - n);
  }
  // Character i, counted from 1.
  char& operator()(int i) { return c[i - 1]; }
  char operator()(int i) const { return c[i - 1]; }
  std::string_view view() const { return std::string_view(c, N); }
  // The text without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && c[n - 1] == ' ') --n;
    return std::string_view(c, n);
  }
  bool operator==(std::string_view s) const { return view() == s; }
  static constexpr int size() { return N; }
};

// A one-based array of fixed capacity N: A(1) is the first element.
template <class T, int N>
struct Vec {
  T v[N];

  T& operator()(int i) { return v[i - 1]; }
  const T& operator()(int i) const { return v[i - 1]; }
  // The storage from element i on, for routines that take an array argument.
  T* from(int i) { return v + (i - 1); }
  const T* from(int i) const { return v + (i - 1); }
  static constexpr int size() { return N; }
};

// A one-based view of caller-owned storage (an array argument).
template <class T>
struct Ref1 {
  T* p;
  Ref1(T* first) : p(first) {}
  template <int N>
  Ref1(Vec<T, N>& a) : p(a.v) {}
  T& operator()(int i) const { return p[i - 1]; }
};

}  // namespace tarven
