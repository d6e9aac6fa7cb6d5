// Source files read whole, and the pieces of the readers' messages.
#include "import/source_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "import/source_series.h"

namespace tarven::import {

// Reads a source file whole as raw bytes and supplies the pieces of the import messages: position,
// quoted text and month name. A file that cannot be opened or read ends in an ImportError carrying
// the path and the system's reason. The trimming and byte-order-mark helpers copy nothing; their
// views are valid only while the caller's text is.
std::string read_source_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw ImportError(path + ": cannot open the file: " + std::strerror(errno));
  std::string bytes;
  char buf[1 << 16];
  std::size_t n;
  // The size found here only reserves memory; the read loop decides how much is taken, so a failed
  // seek does no harm.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long size = std::ftell(f);
    if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
    std::rewind(f);
  }
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool failed = std::ferror(f);
  // Kept before fclose, which may overwrite errno.
  const int error = errno;
  std::fclose(f);
  if (failed) throw ImportError(path + ": cannot read the file: " + std::strerror(error));
  return bytes;
}

std::string_view without_byte_order_mark(std::string_view text) {
  // For text shorter than three bytes substr gives what there is, so the comparison simply fails.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

std::string file_line(const std::string& file, int line) {
  return file + ", line " + std::to_string(line);
}

std::string shown(std::string_view text) {
  std::string s = "\"";
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (c == '\t') {
      s += "\\t";
    } else if (c == '\r') {
      s += "\\r";
    } else if (c == '\n') {
      // Bytes from 0x80 up take the last branch and are copied unchanged, so UTF-8 text stays
      // readable; 0x01 becomes \x01.
      s += "\\n";
    } else if (u < 0x20 || u == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      s += hex;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

const char* month_name(int month) {
  static const char* const kNames[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
  return kNames[month - 1];
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace tarven::import
