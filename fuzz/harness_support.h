// What the fuzz targets' inputs share: the end of a failed check, the bytes
// of an input taken from its front, and a scratch folder for their files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarven::fuzz {

// Reports a failed check with the input's context and ends the process.
[[noreturn]] void fault(const std::string& what);

#define FUZZ_CHECK(cond, what)                                              \
  do {                                                                      \
    if (!(cond)) ::tarven::fuzz::fault(std::string(#cond) + ": " + (what)); \
  } while (0)

// Takes values from the front of the input; past its end every byte is 0.
class Bytes {
 public:
  explicit Bytes(std::string_view s) : s_(s) {}
  // The next byte.
  std::uint8_t byte() { return i_ < s_.size() ? std::uint8_t(s_[i_++]) : 0; }
  // The next four bytes, least significant first.
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t(byte()) << (8 * k);
    return v;
  }
  // The bytes not taken yet.
  std::string_view rest() const { return i_ < s_.size() ? s_.substr(i_) : std::string_view(); }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

// A folder of this process for the files of the targets, removed at exit.
const std::filesystem::path& scratch();

// Writes bytes to the file path, replacing what it held.
void put_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tarven::fuzz
