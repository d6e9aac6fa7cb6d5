// The stop of the run, and new files whose failure stops it.
#include "base/run_stop.h"

#include <cerrno>
#include <cstring>

#include "base/new_file.h"

namespace tarven {

void stop() { throw RunStop{false, "", ""}; }

void stop(std::string_view text) { throw RunStop{true, std::string(text), ""}; }

void fail(std::string report) { throw RunStop{false, "", "tarven: " + std::move(report)}; }

void write_new_file(std::string_view name, std::string_view bytes) {
  const std::string path(name);
  PendingFile file;
  if (!file.start(path)) {
    // Saved at once, since building the message may change errno.
    const int err = errno;
    if (err == EEXIST)
      fail("cannot create file \"" + path + "\": a file of that name exists (it is left as it is)");
    fail("cannot create file \"" + path + "\": " + std::strerror(err));
  }
  // The count written is not looked at here: finish reports a failed write and gives the reason.
  // This line is reached only with an open stream, because fail throws.
  std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
  std::string why;
  if (!file.finish(why)) fail("cannot write file \"" + path + "\": " + why);
}

}  // namespace tarven
