// Helpers shared by the tests: console capture and temporary folders.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "records/units.h"

namespace tarven::tests {

// Sends the console to memory for the lifetime of the object; text() returns
// the bytes written so far (line breaks as the console frames them).
class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& input = "") {
    out_ = open_memstream(&buf_, &len_);
    in_ = fmemopen(nullptr, input.size() + 1, "w+");
    std::fwrite(input.data(), 1, input.size(), in_);
    std::rewind(in_);
    set_console(out_, in_);
  }
  ~ConsoleCapture() {
    set_console(stdout, stdin);
    std::fclose(out_);
    std::fclose(in_);
    std::free(buf_);
    close_all_units();
  }
  std::string text() {
    std::fflush(out_);
    return std::string(buf_, len_);
  }

 private:
  char* buf_ = nullptr;
  std::size_t len_ = 0;
  std::FILE* out_;
  std::FILE* in_;
};

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarven-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream f(path_ / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tarven::tests
