// The run of one shard on this machine: a runner process that holds the
// shard's pid file locked, runs tarven in the shard folder, and records its
// exit status when tarven has ended by itself; asked to stop (SIGINT,
// SIGTERM, SIGHUP), it stops tarven and records nothing.
#pragma once

#include <sys/types.h>

#include <string>

#include "network/plan/plan.h"

namespace tarven::network {

// Cleans the shard folder, creates and locks its pid file and creates its
// console and error trails anew, then starts the runner process; returns
// its pid, or -1 with the reason in why when the shard cannot start.  The
// caller has the stop signals and SIGCHLD blocked; close_fd (the folder
// lock) is closed in the runner.  report is the reading end of a pipe
// (closed on exec, reads never wait) through which the runner tells why it
// could not record the exit status, when it could not; the caller closes
// it.
pid_t start_shard_run(const Plan& p, const Shard& s, int close_fd, std::string& why, int& report);

// What the runner of an ended shard told through its report pipe: why it
// could not record the exit status, or "".  Closes report.
std::string read_runner_report(int report);

}  // namespace tarven::network
