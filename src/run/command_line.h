// The command line of the program: the parameter file and the options.
#pragma once

#include <string>

#include "base/option_table.h"
#include "run/extra_outputs.h"
#include "run/run_driver.h"

namespace tarven {

// What the command line asks of a run.
struct CommandLine {
  std::string parameter_file;  // the parameter file, or the default name
  ExtraOutputs extras;         // the files asked for besides the reports
  StationLimits limits;        // the most values and frequencies of a station
  bool check = false;          // --check: read the inputs, run nothing
};

// A command line that does not make a run: what is wrong with it, and
// whether the usage text goes with the message.
struct CommandLineFault {
  std::string message;  // without the program's name
  bool with_usage = true;
};

// The options of the command line, read into c; --check's parameter file
// given as --check=FILE into check_file.
OptionTable command_line_options(CommandLine& c, std::string& check_file);

// The usage text, as --help prints it and a bad use shows it.
const std::string& usage_text();

// Reads the command line into c as read_command_line does, but writes no
// message: a bad use returns kBadCommandLine with what is wrong in fault;
// a picture format this machine cannot draw returns 1.
int parse_command_line(int argc, char** argv, CommandLine& c, CommandLineFault& fault);

// Reads the command line into c; returns -1 when the run is to go on, or
// the exit status after --help, --version or a bad use (whose message and
// the usage text it writes to the standard error stream).
int read_command_line(int argc, char** argv, CommandLine& c);

}  // namespace tarven
