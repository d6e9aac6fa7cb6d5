// The import command: tarven-import FORMAT SOURCE... --out DIR [options].
#pragma once

namespace tarven::import {

// Runs the import command with its command line; returns the exit status.
int import_main(int argc, char** argv);

}  // namespace tarven::import
