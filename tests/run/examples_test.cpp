// End to end: every shipped example, run afresh, gives exactly its expected
// reports and console trail.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// Each parameter names a folder under examples. The test runs the program on a temporary copy of
// that folder's inputs, then compares the exit status, both console streams and the .DFT reports
// with the expected subfolder.
class Example : public ::testing::TestWithParam<const char*> {};

TEST_P(Example, MatchesItsExpectedOutput) {
  fs::path src = fs::path(TARVEN_SOURCE_DIR) / "examples" / GetParam();
  TempDir dir;
  // Only regular files are copied, so the expected subfolder stays behind and cannot pass for
  // output of the run.
  for (const auto& e : fs::directory_iterator(src))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir.path() / e.path().filename());
  RunResult r = run_tarven(dir, "TARVEN.NL");
  EXPECT_EQ(r.status, 0) << r.err;
  // Binary mode keeps line ends as stored, so the comparison is byte for byte.
  auto read = [](const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  EXPECT_EQ(r.out, read(src / "expected" / "console.txt"));
  EXPECT_EQ(r.err, read(src / "expected" / "stderr.txt"));
  int reports = 0;
  for (const auto& e : fs::directory_iterator(src / "expected")) {
    if (e.path().extension() != ".DFT") continue;
    ++reports;
    SCOPED_TRACE(e.path().filename().string());
    EXPECT_EQ(dir.read(e.path().filename().string()), read(e.path()));
  }
  // Without this, an expected folder holding no .DFT file would pass with no report compared.
  EXPECT_GT(reports, 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, Example,
                         ::testing::Values("temperature", "precipitation", "all_months"));

}  // namespace
}  // namespace tarven::tests
