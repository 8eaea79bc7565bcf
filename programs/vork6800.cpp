// vork6800: the assembler core with the 6800/6801 back-end.
#include "asmcore/driver/program_main.h"
#include "targets/m6800/m6800.h"

int main(int argc, char** argv) { return program_main(m6800_backend, argc, argv); }
