// The length a NetCDF file must have by its own header.
//
// The classic header (CDF-1, CDF-2 with 64-bit offsets, CDF-5 with 64-bit
// sizes) is walked as the format lays it out: magic, record count, the
// dimension list, the file's attributes and the variable list with each
// variable's dimensions, attributes, type, size and begin offset, all
// big-endian.  A fixed-size variable ends at its begin plus its size; a
// record variable's last record begins record-count - 1 record sizes after
// its first.  HDF5 keeps the file's end address in its superblock.
#include "import/netcdf/netcdf_extent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "import/source/source_series.h"

namespace tarven::import {
namespace {

// The file's bytes, read on demand from an open descriptor.
class FileBytes {
 public:
  FileBytes(int fd, std::string path, std::uint64_t size)
      : fd_(fd), path_(std::move(path)), size_(size) {}

  std::uint64_t size() const { return size_; }
  std::uint64_t offset() const { return at_; }
  std::uint64_t left() const { return size_ - at_; }
  void seek(std::uint64_t at) { at_ = at; }

  // The next byte; the end of the file is an ImportError naming where.
  std::uint8_t byte(const std::string& where) {
    if (at_ >= size_)
      throw ImportError("file \"" + path_ + "\": cut short: its header ends at byte " +
                        std::to_string(size_) + ", in " + where + "; expected more");
    if (at_ < start_ || at_ >= start_ + buffer_.size()) fill();
    return buffer_[at_++ - start_];
  }
  // n bytes as a big-endian (or little-endian) unsigned number.
  std::uint64_t number(int n, const std::string& where, bool big_endian = true) {
    std::uint64_t v = 0;
    for (int k = 0; k < n; ++k) {
      const std::uint64_t b = byte(where);
      v = big_endian ? (v << 8) | b : v | (b << (8 * k));
    }
    return v;
  }
  // Passes over n bytes, which must all be there.
  void skip(std::uint64_t n, const std::string& where) {
    if (n > left()) {
      at_ = size_;
      byte(where);
    }
    at_ += n;
  }
  // n bytes as a text (n no more than what is left).
  std::string text(std::uint64_t n, const std::string& where) {
    std::string s;
    if (n > left()) skip(n, where);
    for (std::uint64_t k = 0; k < n; ++k) s += char(byte(where));
    return s;
  }
  const std::string& path() const { return path_; }

 private:
  void fill() {
    buffer_.resize(65536);
    const ssize_t n = ::pread(fd_, buffer_.data(), buffer_.size(), off_t(at_));
    if (n <= 0)
      throw ImportError("file \"" + path_ + "\": cannot be read at byte " + std::to_string(at_) +
                        ": " + (n < 0 ? std::strerror(errno) : "the file ended early"));
    buffer_.resize(std::size_t(n));
    start_ = at_;
  }

  int fd_;
  std::string path_;
  std::uint64_t size_, at_ = 0, start_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// a * b, or nothing when it overflows.
std::optional<std::uint64_t> times(std::uint64_t a, std::uint64_t b) {
  std::uint64_t p = 0;
  if (__builtin_mul_overflow(a, b, &p)) return std::nullopt;
  return p;
}

// a + b, or nothing when it overflows.
std::optional<std::uint64_t> plus(std::uint64_t a, std::uint64_t b) {
  std::uint64_t s = 0;
  if (__builtin_add_overflow(a, b, &s)) return std::nullopt;
  return s;
}

// The size in bytes of one value of a classic type; 0 for a code that is
// not one.
std::uint64_t type_size(std::uint64_t type) {
  switch (type) {
    case 1:
    case 2:
    case 7: return 1;  // byte, char, ubyte
    case 3:
    case 8: return 2;  // short, ushort
    case 4:
    case 5:
    case 9: return 4;  // int, float, uint
    case 6:
    case 10:
    case 11: return 8;  // double, int64, uint64
    default: return 0;
  }
}

constexpr std::uint64_t kDimensionTag = 0x0A, kVariableTag = 0x0B, kAttributeTag = 0x0C;

// One variable of a classic header.
struct ClassicVariable {
  std::string name;
  bool record = false;
  std::uint64_t bytes = 0;  // of the whole variable, or of one record of it
  std::uint64_t begin = 0;
};

// The walk of a classic header of version 1, 2 or 5.
class ClassicHeader {
 public:
  ClassicHeader(FileBytes& in, int version)
      : in_(in), version_(version), count_bytes_(version == 5 ? 8 : 4) {}

  // The extent, or nothing when the header holds what only the library
  // can judge (an unknown tag or type, a dimension id out of range).
  std::optional<DeclaredExtent> extent() {
    in_.seek(4);
    numrecs_ = in_.number(count_bytes_, "the record count");
    const bool streaming = numrecs_ == (version_ == 5 ? ~0ull : 0xFFFFFFFFull);
    if (!dimensions() || !attributes("the file's attributes") || !variables()) return std::nullopt;

    DeclaredExtent e;
    std::uint64_t record_bytes = 0, record_variables = 0;
    for (const ClassicVariable& v : vars_) {
      if (!v.record) continue;
      ++record_variables;
      record_bytes = overflow_checked(plus(record_bytes, (v.bytes + 3) / 4 * 4), "the records");
    }
    for (const ClassicVariable& v : vars_) {
      if (v.record && record_variables == 1) record_bytes = v.bytes;  // unpadded when alone
    }
    for (const ClassicVariable& v : vars_) {
      if (v.bytes == 0 || (v.record && (streaming || numrecs_ == 0))) continue;
      const std::string what = "variable \"" + v.name + "\"";
      std::uint64_t end = 0;
      if (v.record) {
        end = overflow_checked(
            plus(v.begin, overflow_checked(times(numrecs_ - 1, record_bytes), what)), what);
        end = overflow_checked(plus(end, v.bytes), what);
      } else {
        end = overflow_checked(plus(v.begin, v.bytes), what);
      }
      if (end > e.bytes) {
        e.bytes = end;
        e.what = "the end of " + what +
                 (v.record ? " in record " + std::to_string(numrecs_) : std::string());
      }
    }
    return e;
  }

 private:
  // A list's tag and length; false for a tag that is not the expected one
  // (ABSENT, a zero tag with a zero length, is an empty list).
  bool list(std::uint64_t tag, std::uint64_t min_item_bytes, const std::string& what,
            std::uint64_t& count) {
    const std::uint64_t t = in_.number(4, what);
    count = in_.number(count_bytes_, what);
    if (t == 0 && count == 0) return true;
    if (t != tag) return false;
    if (count > in_.left() / min_item_bytes)
      throw ImportError("file \"" + in_.path() + "\": cut short or damaged: " + what +
                        " declares " + std::to_string(count) + " entries at byte " +
                        std::to_string(in_.offset()) + ", more than the " +
                        std::to_string(in_.left()) + " bytes after it hold");
    return true;
  }

  std::string name(const std::string& what) {
    const std::uint64_t n = in_.number(count_bytes_, what);
    std::string s = in_.text(n, what);
    in_.skip((4 - n % 4) % 4, what);
    return s;
  }

  bool dimensions() {
    std::uint64_t n = 0;
    if (!list(kDimensionTag, 2 * count_bytes_, "the list of dimensions", n)) return false;
    for (std::uint64_t k = 0; k < n; ++k) {
      const std::string where = "dimension " + std::to_string(k);
      name(where);
      lengths_.push_back(in_.number(count_bytes_, where));
    }
    return true;
  }

  bool attributes(const std::string& owner) {
    std::uint64_t n = 0;
    if (!list(kAttributeTag, 4 + 2 * count_bytes_, owner, n)) return false;
    for (std::uint64_t k = 0; k < n; ++k) {
      const std::string where = owner + ", attribute " + std::to_string(k);
      name(where);
      const std::uint64_t size = type_size(in_.number(4, where));
      const std::uint64_t count = in_.number(count_bytes_, where);
      if (size == 0) return false;
      const std::uint64_t bytes = overflow_checked(times(count, size), where);
      in_.skip(overflow_checked(plus(bytes, (4 - bytes % 4) % 4), where), where);
    }
    return true;
  }

  bool variables() {
    std::uint64_t n = 0;
    if (!list(kVariableTag, 4 * count_bytes_ + 8, "the list of variables", n)) return false;
    for (std::uint64_t k = 0; k < n; ++k) {
      ClassicVariable v;
      v.name = name("variable " + std::to_string(k));
      const std::string where = "variable \"" + v.name + "\"";
      const std::uint64_t rank = in_.number(count_bytes_, where);
      if (rank > in_.left() / count_bytes_) in_.skip(in_.left() + 1, where);
      std::uint64_t values = 1;
      std::string shape;
      for (std::uint64_t d = 0; d < rank; ++d) {
        const std::uint64_t id = in_.number(count_bytes_, where);
        if (id >= lengths_.size()) return false;
        const std::uint64_t length = lengths_[id];
        if (length == 0 && d == 0) {
          v.record = true;
          continue;
        }
        if (length == 0) return false;  // the record dimension only comes first
        shape += (shape.empty() ? "" : " x ") + std::to_string(length);
        values = overflow_checked(times(values, length), where + " (" + shape + " values)");
      }
      if (!attributes(where + "'s attributes")) return false;
      const std::uint64_t size = type_size(in_.number(4, where));
      if (size == 0) return false;
      in_.number(count_bytes_, where);  // vsize: computed here, as the library does
      v.begin = in_.number(version_ == 1 ? 4 : 8, where);
      v.bytes = overflow_checked(times(values, size), where + " (" + shape + " values)");
      vars_.push_back(std::move(v));
    }
    return true;
  }

  std::uint64_t overflow_checked(std::optional<std::uint64_t> v, const std::string& what) const {
    if (v) return *v;
    throw ImportError("file \"" + in_.path() + "\": its header declares sizes that overflow: " +
                      what + (numrecs_ ? " with " + std::to_string(numrecs_) + " records" : ""));
  }

  FileBytes& in_;
  int version_;
  int count_bytes_;
  std::uint64_t numrecs_ = 0;
  std::vector<std::uint64_t> lengths_;
  std::vector<ClassicVariable> vars_;
};

// The end-of-file address of an HDF5 superblock at byte at (the signature
// read), or nothing when it is not one this walk knows.
std::optional<DeclaredExtent> hdf5_extent(FileBytes& in, std::uint64_t at) {
  const std::string where = "its HDF5 superblock";
  in.seek(at + 8);
  const std::uint64_t version = in.byte(where);
  int offsets = 0;
  if (version <= 1) {
    in.skip(4, where);
    offsets = in.byte(where);
    in.skip(1 + 1 + 2 + 2 + 4 + (version == 1 ? 4 : 0), where);
  } else if (version <= 3) {
    offsets = in.byte(where);
    in.skip(2, where);
  } else {
    return std::nullopt;
  }
  if (offsets != 2 && offsets != 4 && offsets != 8) return std::nullopt;
  const std::uint64_t base = in.number(offsets, where, false);
  in.number(offsets, where, false);  // free space or superblock extension
  const std::uint64_t eof = in.number(offsets, where, false);
  const std::uint64_t undefined = offsets == 8 ? ~0ull : (1ull << (8 * offsets)) - 1;
  if (eof == undefined || base == undefined) return std::nullopt;
  std::optional<std::uint64_t> end = plus(base, eof);
  if (!end) return std::nullopt;
  return DeclaredExtent{*end, "the end-of-file address of its HDF5 superblock"};
}

}  // namespace

DeclaredExtent declared_extent(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};  // the library's open names the failure
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {};
  }
  FileBytes in(fd, path, std::uint64_t(st.st_size));
  try {
    std::optional<DeclaredExtent> e;
    if (in.size() >= 4 && in.number(3, "the magic number") == 0x434446) {  // "CDF"
      const int version = in.byte("the magic number");
      if (version == 1 || version == 2 || version == 5) e = ClassicHeader(in, version).extent();
    } else {
      static const char kSignature[] = "\x89HDF\r\n\x1a\n";
      for (std::uint64_t at = 0; at + 8 <= in.size() && !e; at = at ? 2 * at : 512) {
        in.seek(at);
        if (in.text(8, "the HDF5 signature") == std::string(kSignature, 8)) e = hdf5_extent(in, at);
        if (at >= (1u << 20)) break;
      }
    }
    ::close(fd);
    return e.value_or(DeclaredExtent{});
  } catch (...) {
    ::close(fd);
    throw;
  }
}

void check_netcdf_extent(const std::string& path) {
  const DeclaredExtent e = declared_extent(path);
  struct stat st {};
  if (e.bytes == 0 || ::stat(path.c_str(), &st) != 0) return;
  const std::uint64_t size = std::uint64_t(st.st_size);
  if (size >= e.bytes) return;
  throw ImportError("file \"" + path + "\": cut short: its header declares " +
                    std::to_string(e.bytes) + " bytes (" + e.what + "), the file has " +
                    std::to_string(size) + "; " + std::to_string(e.bytes - size) +
                    " bytes are missing");
}

}  // namespace tarven::import
