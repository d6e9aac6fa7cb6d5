// The run folders of the input check's tests: a good run of one station
// that the check passes clean, the records of its files, and a table of
// mistakes each written into that folder and the finding that names it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace tarven::tests {

// The inputs of a run: the parameter file and the other files.
struct Folder {
  Params p;
  std::map<std::string, std::string> files;
};

// January of year y: a spread of values from 9.0 to 16.0, far from the
// missing limit 99.0.
inline double january(int y) { return 10 + (y % 7) - 0.5 * (y % 3); }

// Data records of the years first..last: January from january(), the other
// months 1 to 11.
inline std::string data_years(int first, int last) {
  std::string s;
  for (int y = first; y <= last; ++y)
    s += data_record(y, {january(y), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  return s;
}

// Twenty Januaries 1951-1970 of station 12345, nothing missing, a grid of
// ten bands: a run that the check passes clean.
inline Folder good_folder() {
  Folder f;
  f.p.NFIRST = "1951";
  f.p.NLAST = "1970";
  f.p.NYEARS = "20";
  f.p.IBDEND = "10";
  f.files["STATIONS.LST"] = station_record(12345, 1951, 1970, 52.1, 5.2, 2, "DE BILT");
  f.files["D1.DAT"] = data_years(1951, 1970);
  return f;
}

// Writes the folder into dir and runs the program there with args.
inline RunResult run_folder(const TempDir& dir, const Folder& f, const std::string& args) {
  if (!f.files.count("TARVEN.NL")) dir.write("TARVEN.NL", f.p.text());
  for (const auto& [name, bytes] : f.files) dir.write(name, bytes);
  return run_tarven(dir, args);
}

// The lines of the check's output, without their line ends.
inline std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream s(out);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// Replaces record n (from 1) of text, line end kept, by with.
inline std::string replace_record(const std::string& text, int n, const std::string& with) {
  std::size_t start = 0;
  for (int k = 1; k < n; ++k) start = text.find('\n', start) + 1;
  std::size_t end = text.find("\r\n", start);
  return text.substr(0, start) + with + text.substr(end);
}

// Record n (from 1) of text without its line end.
inline std::string record_of(const std::string& text, int n) {
  std::size_t start = 0;
  for (int k = 1; k < n; ++k) start = text.find('\n', start) + 1;
  return text.substr(start, text.find("\r\n", start) - start);
}

// The first n records of text.
inline std::string first_records(const std::string& text, int n) {
  std::size_t end = 0;
  for (int k = 0; k < n; ++k) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// Sets January of year y (record y - 1950 of the good folder's data file).
inline void set_january(Folder& f, int y, double v) {
  f.files["D1.DAT"] =
      replace_record(f.files["D1.DAT"], y - 1950,
                     record_of(data_record(y, {v, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 1));
}

inline const std::string kClean = "tarven --check: no findings in the inputs of TARVEN.NL\n";

// One mistake of the inputs and the finding that names it.
struct Mistake {
  int line;
  const char* what;
  std::function<void(Folder&)> spoil;
  std::string file;                    // the finding's file
  std::string place;                   // its record and subject
  std::vector<std::string> fragments;  // what the finding's text says
  std::size_t findings;                // the number of findings of the folder
};

// Writes each mistake into the good folder, checks it and expects the
// folder's number of findings, among them a line of the mistake's file and
// place that says all its fragments, and the count on standard error.
inline void expect_found(std::span<const Mistake> mistakes) {
  for (const Mistake& m : mistakes) {
    SCOPED_TRACE(std::to_string(m.line) + ": " + m.what);
    Folder f = good_folder();
    m.spoil(f);
    TempDir dir;
    RunResult r = run_folder(dir, f, "--check TARVEN.NL");
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = lines_of(r.out);
    EXPECT_EQ(lines.size(), m.findings) << r.out;
    const std::string head = m.file + ", " + m.place + ": ";
    bool found = false;
    for (const std::string& line : lines) {
      if (line.rfind(head, 0) != 0) continue;
      bool all = true;
      for (const std::string& want : m.fragments) all = all && line.find(want) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << "no line " << head << "... in\n" << r.out;
    EXPECT_EQ(r.err, "tarven --check: " + std::to_string(m.findings) +
                         (m.findings == 1 ? " finding" : " findings") +
                         " in the inputs of TARVEN.NL\n");
  }
}

}  // namespace tarven::tests
