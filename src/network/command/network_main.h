// The network command: checks, shards, runs and gathers a station network.
#pragma once

namespace tarven::network {

// Runs the network command; returns the exit status.
int network_main(int argc, char** argv);

}  // namespace tarven::network
