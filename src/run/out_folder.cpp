// The folder of --out.
#include "run/out_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tarven {

std::string out_folder_problem(const std::string& dir) {
  const std::string shown = "the folder \"" + dir + "\" of --out";
  // Creating first and looking at the error afterwards needs no separate test for existence. A new
  // folder is empty, so it is accepted at once.
  if (::mkdir(dir.c_str(), 0777) == 0) return "";
  if (errno != EEXIST) return "cannot create " + shown + ": " + std::strerror(errno);
  // EEXIST is also the answer when a plain file has the name; opendir then fails and its error is
  // reported.
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return "cannot read " + shown + ": " + std::strerror(errno);
  std::string first;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // Every folder lists these two entries, so they do not count as content.
    if (name != "." && name != "..") {
      first = name;
      break;
    }
  }
  ::closedir(d);
  if (first.empty()) return "";
  return shown + " is not empty (it holds \"" + first +
         "\"): give a new or empty folder; nothing is ever overwritten";
}

std::string in_out_folder(const std::string& out, std::string_view name) {
  if (out.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
  // Both "res" and "res/" give "res/a.csv" for the name "a.csv".
  return out + (out.back() == '/' ? "" : "/") + std::string(name);
}

}  // namespace tarven
