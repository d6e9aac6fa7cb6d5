// The files of the network's folders: read whole, and written so that they
// never follow a link and appear only whole (under a temporary name beside
// the final one, created exclusively, checked, flushed to the disk, then
// renamed into place).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarven::network {

// A file or folder of the network that cannot be written; the text names it
// and gives the system's reason.
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The name of a temporary file beside p: p.tmp-PID-N, N counting up.
std::string temporary_name(const std::filesystem::path& p);

// Writes text as the whole of the file p: a temporary file beside it is
// created exclusively (never through a link), written, checked for its
// size, flushed with fsync and renamed to p, which replaces a file (or a
// link) of that name in one step; a failure throws WriteError and leaves no
// temporary file.
void write_file(const std::filesystem::path& p, std::string_view text, mode_t mode = 0666);

// Writes text as p with write_file unless p is a file (not a link) that
// holds exactly text already; true when it wrote.
bool write_file_if_changed(const std::filesystem::path& p, std::string_view text);

// Makes p a symbolic link to target, in one step replacing a file or link
// of that name; a link that already points to target stays; a failure
// throws WriteError.
void write_link(const std::filesystem::path& p, const std::string& target);

// Makes the folder p unless it is one already (a link is not); a failure
// throws WriteError.
void make_folder(const std::filesystem::path& p);

// Reads the whole file p, never through a link; false with the system's
// reason in why (and errno set) when it cannot.
bool read_whole(const std::filesystem::path& p, std::string& text, std::string& why);

// The whole text of the file p, never through a link; empty when it cannot
// be read.
std::string read_file(const std::filesystem::path& p);

// Removes the file (or empty folder) p; true when it is gone or was never
// there, false with the system's reason in why when it stays.
bool remove_entry(const std::filesystem::path& p, std::string& why);

// The system's reason for the error number err.
std::string system_reason(int err);

}  // namespace tarven::network
