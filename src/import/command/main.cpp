/*
 * Passes the process's arguments to import_main and returns its status.
 */
#include "import/command/import_main.h"

int main(int argc, char** argv) { return tarven::import::import_main(argc, argv); }
