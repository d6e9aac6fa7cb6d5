// The texts and lines of a picture's SVG document as PLplot's SVG device
// writes them (each text a <text> element holding character references,
// each line a <polyline>), in page coordinates (points from the page's
// upper left corner, y downwards), for the tests that look at where the
// picture puts its parts.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tarven::tests {

// One <text> element: its colour, its text, its anchor on the page, and
// where the element (with its closing tag) stands in the document.
struct SvgText {
  std::string fill, text;
  double x = 0, y = 0;
  std::size_t begin = 0, end = 0;
};

// One <polyline>: its stroke and fill colours and its points on the page.
struct SvgPolyline {
  std::string stroke, fill;
  std::vector<std::pair<double, double>> points;
  std::size_t begin = 0;
};

// The value of attribute name in the element text (each attribute stands
// after a blank), or "".
inline std::string svg_attribute(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t at = element.find(key);
  if (at == std::string::npos) return "";
  const std::size_t open = at + key.size();
  return element.substr(open, element.find('"', open) - open);
}

// The page's height in points (the document's viewBox), to turn PLplot's
// upward y into the page's downward y.
inline double svg_page_height(const std::string& svg) {
  const std::string box = svg_attribute(svg.substr(0, svg.find('>', svg.find("<svg"))), "viewBox");
  double v[4] = {0, 0, 0, 0};
  const char* s = box.c_str();
  for (double& x : v) x = std::strtod(s, const_cast<char**>(&s));
  return v[3];
}

// The document's <text> elements in order, character references undone
// (ASCII ones as such, others as UTF-8).
inline std::vector<SvgText> svg_text_elements(const std::string& svg) {
  const double page = svg_page_height(svg);
  std::vector<SvgText> out;
  for (std::size_t at = 0; (at = svg.find("<text", at)) != std::string::npos;) {
    const std::size_t open = svg.find('>', at), close = svg.find("</text>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    SvgText t;
    t.begin = at;
    t.end = close + 7;
    const std::string head = svg.substr(at, open - at);
    t.fill = svg_attribute(head, "fill");
    // transform="matrix(1 0 0 -1 X Y)" inside the page's flipped group.
    const std::string m = svg_attribute(head, "transform");
    const char* s = m.c_str() + m.find('(') + 1;
    double v[6] = {0, 0, 0, 0, 0, 0};
    for (double& x : v) x = std::strtod(s, const_cast<char**>(&s));
    t.x = v[4];
    t.y = page - v[5];
    const std::string body = svg.substr(open + 1, close - open - 1);
    bool tag = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '<') tag = true;
      if (!tag && body.compare(i, 3, "&#x") == 0) {
        const std::size_t semi = body.find(';', i);
        const unsigned long c = std::strtoul(body.substr(i + 3, semi - i - 3).c_str(), nullptr, 16);
        if (c < 0x80) {
          t.text += char(c);
        } else if (c < 0x800) {
          t.text += char(0xC0 | (c >> 6));
          t.text += char(0x80 | (c & 0x3F));
        } else {
          t.text += char(0xE0 | (c >> 12));
          t.text += char(0x80 | ((c >> 6) & 0x3F));
          t.text += char(0x80 | (c & 0x3F));
        }
        i = semi;
      } else if (!tag) {
        t.text += body[i];
      }
      if (body[i] == '>') tag = false;
    }
    out.push_back(t);
    at = close;
  }
  return out;
}

// The document's <polyline> elements in order.
inline std::vector<SvgPolyline> svg_polylines(const std::string& svg) {
  const double page = svg_page_height(svg);
  std::vector<SvgPolyline> out;
  for (std::size_t at = 0; (at = svg.find("<polyline", at)) != std::string::npos;) {
    const std::size_t end = svg.find("/>", at);
    const std::string element = svg.substr(at, end - at);
    SvgPolyline l;
    l.begin = at;
    l.stroke = svg_attribute(element, "stroke");
    l.fill = svg_attribute(element, "fill");
    const std::string points = svg_attribute(element, "points");
    const char* s = points.c_str();
    for (char* next = nullptr;; s = next) {
      const double x = std::strtod(s, &next);
      if (next == s || *next != ',') break;
      const double y = std::strtod(next + 1, &next);
      l.points.push_back({x, page - y});
    }
    out.push_back(l);
    at = end;
  }
  return out;
}

}  // namespace tarven::tests
