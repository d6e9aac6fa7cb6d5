// The inputs that the fuzz targets found (tests/fuzz_cases/<target>/) and
// their seeds (fuzz/seeds/<target>/), run through the same checks as the
// fuzzers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "fuzz/harness.h"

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
    {"layout_parse", fuzz::layout_parse},     {"field_input", fuzz::field_input},
    {"parameter_file", fuzz::parameter_file}, {"series_reader", fuzz::series_reader},
    {"whole_run", fuzz::whole_run},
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

}  // namespace
}  // namespace tarven
