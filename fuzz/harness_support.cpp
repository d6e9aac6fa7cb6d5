// What the fuzz targets' inputs share.
#include "harness_support.h"

#include <cstdio>
#include <cstdlib>

namespace tarven::fuzz {

void fault(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The path is never destroyed, so the exit handler can still use it.
const std::filesystem::path& scratch() {
  static const std::filesystem::path* const dir = [] {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/tarven-fuzz-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) fault("cannot make a scratch folder");
    return new std::filesystem::path(tmpl);
  }();
  static const bool removed_at_exit = std::atexit([] {
                                        std::error_code ec;
                                        std::filesystem::remove_all(*dir, ec);
                                      }) == 0;
  (void)removed_at_exit;
  return *dir;
}

void put_file(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fault("cannot write " + path.string());
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace tarven::fuzz
