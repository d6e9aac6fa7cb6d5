// The signals that ask the network command to stop (SIGINT, SIGTERM,
// SIGHUP): noted when they come, acted on where the command can stop
// cleanly.
#pragma once

#include <signal.h>

namespace tarven::network {

// Makes SIGINT, SIGTERM and SIGHUP note themselves instead of ending the
// process (a blocking call they interrupt returns with EINTR), and makes a
// write past the file size limit fail with an error (EFBIG) instead of
// ending the process.
void note_stop_signals();

// Gives a child process about to run another program the default actions
// of the signals the command handles or ignores itself.
void restore_default_signals();

// The stop signal noted so far, or 0.
int stop_signal();

// Notes sig as the stop signal (for a signal taken with sigwaitinfo).
void set_stop_signal(int sig);

// The name of a stop signal: "SIGINT", "SIGTERM" or "SIGHUP".
const char* stop_signal_name(int sig);

// The set of the stop signals, with SIGCHLD when with_child is true.
sigset_t stop_signal_set(bool with_child);

// Sleeps for the given milliseconds or until a stop signal comes; false
// when one has come.
bool pause_unless_stopped(int milliseconds);

}  // namespace tarven::network
