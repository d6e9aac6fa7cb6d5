#include "run/run_driver.h"

int main(int argc, char** argv) { return tarven::run_main(argc, argv); }
