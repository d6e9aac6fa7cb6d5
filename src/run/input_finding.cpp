// A finding of the input check and its line of the check's output.
#include "run/input_finding.h"

#include <cerrno>

namespace tarven {

std::string record_place(int record, std::string_view subject) {
  std::string place = "record " + std::to_string(record);
  if (!subject.empty()) place += " (" + std::string(subject) + ")";
  return place;
}

std::string records_place(int first, int last, std::string_view subject) {
  // A range of one record takes the singular form, so callers need not test for it.
  if (first == last) return record_place(first, subject);
  std::string place = "records " + std::to_string(first) + "-" + std::to_string(last);
  if (!subject.empty()) place += " (" + std::string(subject) + ")";
  return place;
}

std::string counted(std::size_t n, std::string_view noun) {
  // The plural is formed by adding an "s", so noun must be a word that takes one.
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

std::string stop_reason(const RunStop& s) {
  std::string r = s.report;
  // Searching backwards from position 0 can match only at the start, so the prefix is cut there
  // and nowhere else. Its length is the 8 erased.
  if (r.rfind("tarven: ", 0) == 0) r.erase(0, 8);
  return r;
}

std::string finding_line(const Finding& f) {
  return f.file + ", " + f.place + ": " + f.what + "; fix: " + f.fix;
}

int print_findings(std::FILE* out, const Findings& findings, std::string_view prefix) {
  // Cleared first so that an old error is not reported as the cause of a failed write.
  errno = 0;
  for (const Finding& f : findings) {
    std::string line = std::string(prefix) + finding_line(f) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    // Falls back to EIO when the failure set no errno, as a return of 0 would mean success.
    if (std::ferror(out)) return errno != 0 ? errno : EIO;
  }
  // Output may still sit in the stream's buffer, so a full disk may show up only at this flush.
  if (std::fflush(out) != 0 || std::ferror(out)) return errno != 0 ? errno : EIO;
  return 0;
}

}  // namespace tarven
