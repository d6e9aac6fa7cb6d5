// Classic NetCDF files written byte by byte.
#include "classic_netcdf.h"

#include <bit>
#include <cmath>
#include <limits>

namespace tarven::fuzz {
namespace {

// v in n bytes, most significant first.
std::string big_endian(std::uint64_t v, int n) {
  // Filled from the last byte backwards, so 0x0102 in 4 bytes gives 00 00 01 02. Bits above n
  // bytes are dropped: 2^32 in 4 bytes comes out as 0.
  std::string s(std::size_t(n), '\0');
  for (int k = n - 1; k >= 0; --k, v >>= 8) s[std::size_t(k)] = char(v & 0xFF);
  return s;
}

// The zeros that pad n bytes to a multiple of four.
std::string padding(std::uint64_t n) { return std::string(std::size_t((4 - n % 4) % 4), '\0'); }

// n rounded up to a multiple of four, 5 to 8. Near the top of the range n + 3 would wrap to a
// small number, so the result stays at the largest number instead.
std::uint64_t padded(std::uint64_t n) { return n > ~0ull - 3 ? ~0ull : (n + 3) / 4 * 4; }

// a * b and a + b, at most the largest number.
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
  std::uint64_t p = 0;
  return __builtin_mul_overflow(a, b, &p) ? ~0ull : p;
}
std::uint64_t plus(std::uint64_t a, std::uint64_t b) {
  std::uint64_t s = 0;
  return __builtin_add_overflow(a, b, &s) ? ~0ull : s;
}

// v as an integer of the range lo..hi, NaN as 0.
template <class T>
T clamped(double v) {
  // Tested first because NaN fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(v)) return T(0);
  const double lo = double(std::numeric_limits<T>::lowest());
  // For the 64-bit types this rounds up to 2^63 or 2^64, so the test must be >= to keep that value
  // itself from the cast.
  const double hi = double(std::numeric_limits<T>::max());
  if (v <= lo) return std::numeric_limits<T>::lowest();
  if (v >= hi) return std::numeric_limits<T>::max();
  return T(v);
}

}  // namespace

std::uint64_t classic_type_size(std::uint32_t type) {
  switch (type) {
    case kByte:
    case kChar:
    case kUbyte: return 1;
    case kShort:
    case kUshort: return 2;
    case kInt:
    case kFloat:
    case kUint: return 4;
    case kDouble:
    case kInt64:
    case kUint64: return 8;
    default: return 1;
  }
}

// Integers are clamped to their type and lose their fraction, so 300 as kUbyte is FF and -1 as
// kShort is FF FF. No padding is added here; the callers' layout does that.
std::string classic_values(std::uint32_t type, const std::vector<double>& values) {
  std::string s;
  for (double v : values) {
    switch (type) {
      case kByte: s += big_endian(std::uint8_t(clamped<std::int8_t>(v)), 1); break;
      case kChar:
      case kUbyte: s += big_endian(clamped<std::uint8_t>(v), 1); break;
      case kShort: s += big_endian(std::uint16_t(clamped<std::int16_t>(v)), 2); break;
      case kUshort: s += big_endian(clamped<std::uint16_t>(v), 2); break;
      case kInt: s += big_endian(std::uint32_t(clamped<std::int32_t>(v)), 4); break;
      case kUint: s += big_endian(clamped<std::uint32_t>(v), 4); break;
      case kFloat: s += big_endian(std::bit_cast<std::uint32_t>(float(v)), 4); break;
      case kInt64: s += big_endian(std::uint64_t(clamped<std::int64_t>(v)), 8); break;
      case kUint64: s += big_endian(clamped<std::uint64_t>(v), 8); break;
      default: s += big_endian(std::bit_cast<std::uint64_t>(v), 8); break;
    }
  }
  return s;
}

ClassicAttribute classic_text(const std::string& name, const std::string& text) {
  return {name, kChar, text.size(), text};
}

ClassicAttribute classic_numbers(const std::string& name, std::uint32_t type,
                                 const std::vector<double>& values) {
  // The count is of values, not bytes: three kShort values give count 3 and 6 bytes, which the
  // header later pads to 8.
  return {name, type, values.size(), classic_values(type, values)};
}

// The header is built twice: its length does not depend on the begins, so a first one with zero
// begins tells where the values start. max_bytes limits only the values; the header is written
// whole.
ClassicBytes classic_bytes(const ClassicFile& f, std::uint64_t max_bytes) {
  const int count_bytes = f.version == 5 ? 8 : 4, offset_bytes = f.version == 1 ? 4 : 8;
  auto count = [&](std::uint64_t v) { return big_endian(v, count_bytes); };
  auto name = [&](const std::string& s) { return count(s.size()) + s + padding(s.size()); };
  auto attributes = [&](const std::vector<ClassicAttribute>& list) {
    if (list.empty()) return big_endian(0, 4) + count(0);
    std::string s = big_endian(0x0C, 4) + count(list.size());
    for (const ClassicAttribute& a : list)
      s +=
          name(a.name) + big_endian(a.type, 4) + count(a.count) + a.bytes + padding(a.bytes.size());
    return s;
  };

  // Each variable's size: the whole of a fixed one, one record's slice of
  // a record one.
  std::vector<std::uint64_t> size;
  std::vector<bool> record;
  for (const ClassicVariable& v : f.variables) {
    std::uint64_t n = classic_type_size(v.type);
    bool is_record = false;
    for (std::size_t k = 0; k < v.dimensions.size(); ++k) {
      const std::uint64_t id = v.dimensions[k];
      // An id that names no dimension counts as length 1 here, while the header still writes the
      // id as given.
      const std::uint64_t length = id < f.dimensions.size() ? f.dimensions[id].length : 1;
      // Length 0 marks the record dimension only in first place; further on it makes the size 0. A
      // kShort variable over (record, 3) has a slice of 6 bytes.
      if (length == 0 && k == 0)
        is_record = true;
      else
        n = times(n, length);
    }
    size.push_back(n);
    record.push_back(is_record);
  }
  std::size_t record_variables = 0;
  for (bool r : record) record_variables += r;

  auto header = [&](const std::vector<std::uint64_t>& begin) {
    std::string h = "CDF" + std::string(1, char(f.version)) + count(f.records);
    if (f.dimensions.empty()) {
      h += big_endian(0, 4) + count(0);
    } else {
      h += big_endian(0x0A, 4) + count(f.dimensions.size());
      for (const ClassicDimension& d : f.dimensions) h += name(d.name) + count(d.length);
    }
    h += attributes(f.attributes);
    if (f.variables.empty()) return h + big_endian(0, 4) + count(0);
    h += big_endian(0x0B, 4) + count(f.variables.size());
    for (std::size_t k = 0; k < f.variables.size(); ++k) {
      const ClassicVariable& v = f.variables[k];
      h += name(v.name) + count(v.dimensions.size());
      for (std::uint64_t id : v.dimensions) h += count(id);
      h += attributes(v.attributes) + big_endian(v.type, 4) + count(padded(size[k])) +
           big_endian(begin[k], offset_bytes);
    }
    return h;
  };

  // The begins: the fixed variables from the header's end, then the
  // records.
  std::vector<std::uint64_t> begin(f.variables.size(), 0);
  std::uint64_t at = header(begin).size();
  for (std::size_t k = 0; k < f.variables.size(); ++k)
    if (!record[k]) {
      begin[k] = at;
      at = plus(at, padded(size[k]));
    }
  const std::uint64_t records_start = at;
  std::uint64_t record_size = 0;
  for (std::size_t k = 0; k < f.variables.size(); ++k)
    if (record[k]) {
      // A record variable begins at its slice in the first record, and record_size grows into the
      // stride between records. Slices of 6 and 8 bytes begin at 0 and 8 from records_start, with
      // stride 16.
      begin[k] = plus(records_start, record_size);
      // A sole record variable is packed without padding, so a 6-byte slice has stride 6, not 8.
      record_size = plus(record_size, record_variables == 1 ? size[k] : padded(size[k]));
    }

  ClassicBytes out;
  out.bytes = header(begin);
  for (std::size_t k = 0; k < f.variables.size(); ++k) {
    // The end of the last record's slice, without padding: begin 100, 3 records, stride 16 and
    // size 6 give 100 + 32 + 6 = 138. It can lie beyond the bytes written.
    const std::uint64_t end =
        !record[k]       ? plus(begin[k], size[k])
        : f.records == 0 ? 0
                         : plus(plus(begin[k], times(f.records - 1, record_size)), size[k]);
    if (end > out.data_end) out.data_end = end;
  }
  // The values, as far as max_bytes.
  auto put = [&](const std::string& data, std::uint64_t from, std::uint64_t n, bool pad) {
    const std::uint64_t total = pad ? padded(n) : n;
    for (std::uint64_t k = 0; k < total && out.bytes.size() < max_bytes; ++k) {
      // Saturating, so an offset past the data yields zeros rather than wrapping round to its
      // start.
      const std::uint64_t i = plus(from, k);
      out.bytes += k < n && i < data.size() ? data[std::size_t(i)] : '\0';
    }
  };
  // put only appends, so this order must match the one in which the begins were given out.
  for (std::size_t k = 0; k < f.variables.size(); ++k)
    if (!record[k]) put(f.variables[k].data, 0, size[k], true);
  // With record_size 0 no bytes would be added, and a huge record count would keep the loop
  // running. Each variable's data holds its slices unpadded, so record 2 of a 6-byte slice is read
  // from byte 12.
  for (std::uint64_t r = 0; r < f.records && record_size > 0 && out.bytes.size() < max_bytes; ++r)
    for (std::size_t k = 0; k < f.variables.size(); ++k)
      if (record[k]) put(f.variables[k].data, times(r, size[k]), size[k], record_variables > 1);
  return out;
}

}  // namespace tarven::fuzz
