// Helpers of the import readers' tests: values compared bit for bit with
// std::strtof of their texts, and the message of a read that must fail.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "import/source/source_series.h"
#include "test_support.h"

namespace tarven::tests {

// The float std::strtof reads from text, a decimal comma taken as a point.
inline float strtof_of(std::string text) {
  for (char& c : text)
    if (c == ',') c = '.';
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  EXPECT_EQ(*end, '\0') << "the test's own text " << text << " is not a number";
  return v;
}

// Checks a year: its number, and each month missing (nullptr) or holding
// exactly the bits of std::strtof of the text.
inline void expect_year(const import::SourceYear& y, int year,
                        const std::array<const char*, 12>& texts) {
  SCOPED_TRACE("year " + std::to_string(year) + " from " + y.origin);
  EXPECT_EQ(y.year, year);
  for (int m = 0; m < 12; ++m) {
    SCOPED_TRACE("month " + std::to_string(m + 1));
    if (!texts[m]) {
      EXPECT_FALSE(y.value[m].has_value());
      continue;
    }
    ASSERT_TRUE(y.value[m].has_value());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*y.value[m]),
              std::bit_cast<std::uint32_t>(strtof_of(texts[m])))
        << *y.value[m] << " for " << texts[m];
  }
}

// The message of the ImportError that read throws, with the folder's path
// taken out of it; "no error" when it throws none.
inline std::string import_error(const TempDir& dir, const std::function<void()>& read) {
  try {
    read();
  } catch (const import::ImportError& e) {
    std::string m = e.what();
    const std::string prefix = dir.path().string() + "/";
    for (std::size_t k; (k = m.find(prefix)) != std::string::npos;) m.erase(k, prefix.size());
    return m;
  }
  return "no error";
}

}  // namespace tarven::tests
