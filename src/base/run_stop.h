// The stop of the run: what every part of a run throws to end it, with or
// without a text, and with the report of an error.
#pragma once

#include <string>
#include <string_view>

namespace tarven {

// A stop of the run: with a text (the normal end) or without one (after an
// error).  A failure of the record layer carries its report.
struct RunStop {
  bool with_text = false;
  std::string text;
  std::string report;
};

// Stop of the run without a text (after an error message).
[[noreturn]] void stop();
// Stop of the run with a text (the normal end).
[[noreturn]] void stop(std::string_view text);
// A run-time error of the record layer: the report, then the plain stop.
[[noreturn]] void fail(std::string report);

// Creates the file name, which must not exist yet, and writes bytes into
// it; an existing name or a failure to write stops the run with an error.
void write_new_file(std::string_view name, std::string_view bytes);

}  // namespace tarven
