// A command line for the readers of the programs' options: the program's
// name and the arguments of a text split at its blanks.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace tarven::tests {

class CommandWords {
 public:
  CommandWords(const std::string& program, const std::string& arguments) {
    words_.push_back(program);
    std::istringstream in(arguments);
    for (std::string w; in >> w;) words_.push_back(w);
    for (std::string& w : words_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
  }
  CommandWords(const CommandWords&) = delete;
  CommandWords& operator=(const CommandWords&) = delete;

  int argc() const { return int(words_.size()); }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

}  // namespace tarven::tests
