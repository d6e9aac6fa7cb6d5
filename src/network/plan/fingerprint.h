// The fingerprint of a network's inputs, kept in its plan: the bytes of the
// template and of the station list, the data files named, each data file's
// size and modification time, and the shard size; and what differs between
// the plan's inputs and those given again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "network/plan/network.h"

namespace tarven::network {

// The 64-bit FNV-1a hash of bytes.
std::uint64_t fnv1a(std::string_view bytes);

// The fingerprint of a file whose whole text is bytes.
FileFingerprint fingerprint_of(const std::string& path, std::string_view bytes);

// The data file path as it is now (stat, following a link).
DataStamp data_stamp(const std::string& path);

// A data stamp as text: "1187 bytes, modified 2026-03-05 14:07:00.123456789"
// or "not readable".
std::string describe_stamp(const DataStamp& s);

// What differs between the network of a plan and the network given again
// with --resume (the shard size only when given): one line each, naming the
// input; empty when they are the same network.
std::vector<std::string> input_changes(const Network& planned, int planned_shard_size,
                                       const Network& given, int given_shard_size);

}  // namespace tarven::network
