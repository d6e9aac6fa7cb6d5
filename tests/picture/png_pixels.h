// The pixels of a PNG file (8-bit RGB or RGBA, not interlaced, as
// rsvg-convert writes them), composed over white paper, for the tests that
// look at renderings of the pictures.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarven::tests {

struct Rgb {
  int r = 255, g = 255, b = 255;
  bool operator==(const Rgb&) const = default;
};

struct Pixels {
  int width = 0, height = 0;
  std::vector<Rgb> px;
  const Rgb& at(int x, int y) const {
    return px[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

// Reads the PNG file path; throws on what it cannot read.
inline Pixels read_png(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 8 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
    throw std::runtime_error("not a PNG file: " + path);
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t((unsigned char)data[at]) << 24 |
           std::uint32_t((unsigned char)data[at + 1]) << 16 |
           std::uint32_t((unsigned char)data[at + 2]) << 8 |
           std::uint32_t((unsigned char)data[at + 3]);
  };
  Pixels p;
  int step = 0;
  std::string idat;
  for (std::size_t at = 8; at + 8 <= data.size();) {
    const std::uint32_t length = be32(at);
    const std::string tag = data.substr(at + 4, 4);
    if (tag == "IHDR") {
      p.width = int(be32(at + 8));
      p.height = int(be32(at + 12));
      const int depth = (unsigned char)data[at + 16], kind = (unsigned char)data[at + 17];
      if (depth != 8 || (kind != 2 && kind != 6) || data[at + 20] != 0)
        throw std::runtime_error("a PNG kind not read here: " + path);
      step = kind == 6 ? 4 : 3;
    } else if (tag == "IDAT") {
      idat += data.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const std::size_t stride = std::size_t(p.width) * std::size_t(step);
  std::vector<unsigned char> raw((stride + 1) * std::size_t(p.height));
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) !=
          Z_OK ||
      size != raw.size())
    throw std::runtime_error("bad image data in " + path);
  std::vector<unsigned char> prev(stride, 0), line(stride);
  p.px.resize(std::size_t(p.width) * std::size_t(p.height));
  for (int y = 0; y < p.height; ++y) {
    const unsigned char* row = raw.data() + std::size_t(y) * (stride + 1);
    const int filter = row[0];
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= std::size_t(step) ? line[i - std::size_t(step)] : 0;
      const int b = prev[i];
      const int c = i >= std::size_t(step) ? prev[i - std::size_t(step)] : 0;
      int v = row[1 + i];
      if (filter == 1) v += a;
      if (filter == 2) v += b;
      if (filter == 3) v += (a + b) / 2;
      if (filter == 4) {
        const int q = a + b - c, pa = std::abs(q - a), pb = std::abs(q - b), pc = std::abs(q - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = static_cast<unsigned char>(v & 255);
    }
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* q = line.data() + std::size_t(x) * std::size_t(step);
      const double alpha = step == 4 ? q[3] / 255.0 : 1.0;
      auto over = [&](int v) { return int(v * alpha + 255 * (1 - alpha) + 0.5); };
      p.px[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = {over(q[0]), over(q[1]),
                                                                      over(q[2])};
    }
    prev = line;
  }
  return p;
}

}  // namespace tarven::tests
