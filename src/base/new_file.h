// Files that appear under their names only when complete: written under a
// temporary name beside the final one, which they take when they are
// closed, never replacing a file of that name.  A run interrupted by a
// signal removes the temporary files it has open.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tarven {

// A file being written under its temporary name.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  // Starts the file that is to be named name: creates its temporary file
  // (name.incomplete-PID) exclusively.  False, with errno set, when name
  // exists (EEXIST, also for a link of that name) or the temporary file
  // cannot be created.
  bool start(const std::string& name);

  // The stream to write to while the file is open.
  std::FILE* stream() const { return stream_; }
  const std::string& name() const { return name_; }
  const std::string& temporary_name() const { return temporary_; }

  // Closes the file and gives it its name, which must still be free; false
  // with the reason in why when a write failed or the name is taken (the
  // temporary file is removed then, and the name is left as it is).
  bool finish(std::string& why);

  // Closes the file and removes it without naming it.
  void discard();

 private:
  std::string name_, temporary_;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the stream's, written in large blocks
  int slot_ = -1;                   // its entry in the table of files a signal removes
};

// Makes SIGINT, SIGTERM and SIGHUP remove every pending file's temporary
// file, write "tarven: interrupted by SIG...; unfinished files removed" to
// the standard error stream and end the process with status 1; and makes a
// write past the file size limit fail with an error (EFBIG) instead of
// ending the process.
void remove_pending_files_on_interrupt();

}  // namespace tarven
