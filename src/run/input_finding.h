// A finding of the input check: one likely mistake in one place of one
// input file, and its line of the check's output.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_stop.h"

namespace tarven {

// One likely mistake: where it is, what the run makes of it, what to do.
struct Finding {
  std::string file;   // the file as the run names it
  std::string place;  // "record 9 (NFIRST)", "records 1-100 (station 12345)"
  std::string what;   // what looks wrong and what the run makes of it
  std::string fix;    // what to do about it
};

using Findings = std::vector<Finding>;

// The place of a record: "record 9 (NFIRST)", or "record 9" without a subject.
std::string record_place(int record, std::string_view subject = "");

// The place of a range of records: "records 3-7 (station 12345)", or the
// place of one record when first and last are the same.
std::string records_place(int first, int last, std::string_view subject = "");

// A count with its noun, singular for one: "1 record", "0 records", "2 records".
std::string counted(std::size_t n, std::string_view noun);

// The report of a record layer's stop without the program's prefix: what the
// run says when it cannot read a file or a field.
std::string stop_reason(const RunStop& s);

// The finding as one line without a line end: "FILE, PLACE: WHAT; fix: FIX".
std::string finding_line(const Finding& f);

// Writes every finding on its own line to out, each after prefix; returns 0
// when out took them all, or the error of the write that failed.
int print_findings(std::FILE* out, const Findings& findings, std::string_view prefix = "");

}  // namespace tarven
