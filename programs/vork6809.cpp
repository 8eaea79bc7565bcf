// vork6809: the assembler core with the 6809 back-end.
#include "asmcore/driver/program_main.h"
#include "targets/m6809/m6809.h"

int main(int argc, char** argv) { return program_main(m6809_backend, argc, argv); }
