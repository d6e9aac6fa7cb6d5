// Source files read whole, and the pieces of the readers' messages.
#include "import/source/source_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "import/source/source_series.h"

namespace tarven::import {

// Reads source files as raw bytes, whole or in 1 MiB parts, and builds the quoted text of error
// messages. Open and read failures become an ImportError that starts with the path and ends with
// the system's reason. For messages, shown puts quotes around the result of escaped, which walks
// the text with utf8_character and is_c1_control to decide what is copied and what is escaped. The
// string_view helpers return views into the caller's bytes, so those bytes must outlive the
// result.
std::string read_source_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw ImportError(path + ": cannot open the file: " + std::strerror(errno));
  std::string bytes;
  char buf[1 << 16];
  std::size_t n;
  // The size only reserves memory. When seeking fails, the loop below still reads to the end,
  // growing the string as needed.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long size = std::ftell(f);
    if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
    std::rewind(f);
  }
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool failed = std::ferror(f);
  // Saved before fclose, which may change errno, so the message gives the reason for the read
  // failure.
  const int error = errno;
  std::fclose(f);
  if (failed) throw ImportError(path + ": cannot read the file: " + std::strerror(error));
  return bytes;
}

std::shared_ptr<std::FILE> open_source_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw ImportError(path + ": cannot open the file: " + std::strerror(errno));
  // The deleter closes the file when the last owner lets go, so callers must not call fclose
  // themselves.
  return std::shared_ptr<std::FILE>(f, [](std::FILE* p) { std::fclose(p); });
}

bool read_source_part(std::FILE* f, const std::string& path, std::string& bytes) {
  constexpr std::size_t kPart = std::size_t(1) << 20;
  const std::size_t before = bytes.size();
  // Grows the string first so that fread writes straight behind the bytes already held, then cuts
  // it to what arrived: 10 bytes held and 5 read leave 15.
  bytes.resize(before + kPart);
  const std::size_t n = std::fread(bytes.data() + before, 1, kPart, f);
  bytes.resize(before + n);
  if (std::ferror(f)) throw ImportError(path + ": cannot read the file: " + std::strerror(errno));
  // A short last part still returns true; the call after it reads nothing and returns false.
  return n > 0;
}

std::string_view without_byte_order_mark(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

std::string file_line(const std::string& file, int line) {
  return file + ", line " + std::to_string(line);
}

std::size_t utf8_character(std::string_view text, std::size_t at) {
  // A position past the end gives 0, which is outside every continuation range, so a sequence cut
  // short is rejected without a separate length check.
  const auto byte = [&](std::size_t k) {
    return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
  };
  if (at >= text.size()) return 0;
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  // The continuation bytes' count and the range of the second byte, which
  // rules out overlong forms, surrogates and code points beyond U+10FFFF.
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // E0 80 fails here because E0 raises low to A0; ED A0, the start of a surrogate, fails because
  // ED lowers high to 9F.
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return length;
}

bool is_c1_control(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xC2 &&
         static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
         static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

std::string escaped(std::string_view text) {
  std::string s;
  for (std::size_t k = 0; k < text.size();) {
    const char c = text[k];
    const unsigned char u = static_cast<unsigned char>(c);
    const std::size_t length = utf8_character(text, k);
    if (is_c1_control(text, k)) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(text[k + 1]));
      s += code;
      k += 2;
      continue;
    }
    // Length 0 falls through and advances one byte, so a broken sequence is escaped byte by byte:
    // a final E3 81 becomes \xE3\x81.
    if (length > 1) {
      s.append(text.substr(k, length));
      k += length;
      continue;
    }
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (c == '\t') {
      s += "\\t";
    } else if (c == '\r') {
      s += "\\r";
    } else if (c == '\n') {
      s += "\\n";
    } else if (u < 0x20 || u >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      s += hex;
    } else {
      s += c;
    }
    ++k;
  }
  return s;
}

std::string shown(std::string_view text) { return "\"" + escaped(text) + "\""; }

const char* month_name(int month) {
  static const char* const kNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
  return kNames[month - 1];
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace tarven::import
