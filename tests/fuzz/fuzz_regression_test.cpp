// The inputs that the fuzz targets found (tests/fuzz_cases/<target>/) and
// their seeds (fuzz/seeds/<target>/), run through the same checks as the
// fuzzers; and the limits that the findings led to, case by case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fuzz/harness.h"
#include "records/layout.h"

namespace tarven {
namespace {

// The bytes of a file.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Target {
  const char* name;
  std::function<void(std::string_view)> run;
};

const Target kTargets[] = {
    {"layout_parse", fuzz::layout_parse},
    {"field_input", fuzz::field_input},
    {"parameter_file", fuzz::parameter_file},
    {"series_reader", fuzz::series_reader},
    {"whole_run", fuzz::whole_run},
    {"csv_wide", fuzz::csv_wide},
    {"csv_long", fuzz::csv_long},
    {"ghcnm", fuzz::ghcnm},
    {"cf_time_unit", fuzz::cf_time_unit},
    {"netcdf_import", fuzz::netcdf_import},
};

// A failed check of the harness aborts the process, which fails the test.
TEST(FuzzRegression, EverySavedInputAndSeedPassesTheTargetsChecks) {
  const std::filesystem::path root = TARVEN_SOURCE_DIR;
  int count = 0;
  for (const Target& t : kTargets) {
    for (const char* folder : {"tests/fuzz_cases", "fuzz/seeds"}) {
      const std::filesystem::path dir = root / folder / t.name;
      if (!std::filesystem::is_directory(dir)) continue;
      for (const auto& f : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(f.path().string());
        t.run(slurp(f.path()));
        ++count;
      }
    }
  }
  EXPECT_GT(count, 0);
}

// n groups, one inside the other, around I1.
std::string nested(int n, const std::string& count = "") {
  std::string s = "(";
  for (int k = 0; k < n; ++k) s += count + "(";
  s += "I1";
  for (int k = 0; k < n; ++k) s += ")";
  return s + ")";
}

TEST(LayoutLimits, DeepOrHugeLayoutsAreRefusedAndTheSystemsOnesParse) {
  // Eight groups deep parse; nine are refused before the stack can run out.
  EXPECT_EQ(Layout(nested(8)).steps().size(), 1u);
  EXPECT_THROW(Layout{nested(9)}, std::logic_error);
  EXPECT_THROW(Layout{nested(20000)}, std::logic_error);
  // Repeats multiply: 10^4 items are the most, 9^5 = 59049 are refused
  // before they are built, and so are seven nested repeats of 1000.
  EXPECT_EQ(Layout("(10(10(10(10(I1)))))").steps().size(), 10000u);
  EXPECT_THROW(Layout{"(10(10(10(10(I1,I1)))))"}, std::logic_error);
  EXPECT_THROW(Layout{nested(5, "9")}, std::logic_error);
  EXPECT_THROW(Layout{nested(7, "1000")}, std::logic_error);
  // Counts and widths up to 1000.
  EXPECT_EQ(Layout("(1000X,I1000)").steps().size(), 2u);
  EXPECT_THROW(Layout{"(1001X)"}, std::logic_error);
  EXPECT_THROW(Layout{"(A1001)"}, std::logic_error);
  EXPECT_THROW(Layout{"(F9.1001)"}, std::logic_error);
  // The longest and most nested of the system's layouts.
  EXPECT_EQ(Layout("(I1//////////////////////////////////////////////////////)").steps().size(),
            55u);
  EXPECT_EQ(Layout("(I8,12(2X,I7))").steps().size(), 25u);
  EXPECT_EQ(Layout("(F14.4,2F13.7,4(F13.5))").steps().size(), 7u);
}

}  // namespace
}  // namespace tarven
