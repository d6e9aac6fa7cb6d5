// The main program: parameter file, station loop and end of the run.
#pragma once

namespace tarven {

// Runs the program with its command line; returns the exit status.
int run_main(int argc, char** argv);

}  // namespace tarven
