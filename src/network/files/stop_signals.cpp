// The signals that ask the network command to stop.
#include "network/files/stop_signals.h"

#include <csignal>
#include <ctime>
#include <initializer_list>

namespace tarven::network {
namespace {

volatile std::sig_atomic_t noted_signal = 0;

// Notes the signal; the command acts on it where it can stop cleanly.
extern "C" void note(int sig) {
  if (noted_signal == 0) noted_signal = sig;
}

// Does nothing: SIGCHLD is caught only so that it can be waited for.
extern "C" void ignore_child(int) {}

}  // namespace

void note_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns with EINTR
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  struct sigaction child {};
  child.sa_handler = ignore_child;
  sigemptyset(&child.sa_mask);
  child.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &child, nullptr);
  // A file the limit cuts short is a write error: the file is not whole,
  // keeps no final name and is told like any other.
  std::signal(SIGXFSZ, SIG_IGN);
}

void restore_default_signals() {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGXFSZ}) std::signal(s, SIG_DFL);
}

int stop_signal() { return noted_signal; }

void set_stop_signal(int sig) { note(sig); }

const char* stop_signal_name(int sig) {
  return sig == SIGINT ? "SIGINT" : sig == SIGHUP ? "SIGHUP" : "SIGTERM";
}

sigset_t stop_signal_set(bool with_child) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
  if (with_child) sigaddset(&set, SIGCHLD);
  return set;
}

bool pause_unless_stopped(int milliseconds) {
  // In steps of at most 100 ms, so that a signal that comes just before a
  // step delays the stop by one step at most.
  for (int left = milliseconds; left > 0 && noted_signal == 0; left -= 100) {
    const int step = left < 100 ? left : 100;
    struct timespec t {
      0, long(step) * 1000000L
    };
    nanosleep(&t, nullptr);
  }
  return noted_signal == 0;
}

}  // namespace tarven::network
