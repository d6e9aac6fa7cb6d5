#include "network/command/network_main.h"

int main(int argc, char** argv) { return tarven::network::network_main(argc, argv); }
