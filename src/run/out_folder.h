// The folder of --out: where a run writes its reports and tables instead
// of the working directory, a new or empty one, so that nothing in it is
// ever overwritten and no existing-file question is asked.
#pragma once

#include <string>
#include <string_view>

namespace tarven {

// Makes the folder dir of --out ready: creates it when it does not exist
// (its parent must); the reason, for the error message, when it cannot be
// created, is not a folder or holds anything; empty when the run can go on.
std::string out_folder_problem(const std::string& dir);

// The name of an output file in the folder out: name itself when out is
// empty (the working directory) or name is an absolute path.
std::string in_out_folder(const std::string& out, std::string_view name);

}  // namespace tarven
