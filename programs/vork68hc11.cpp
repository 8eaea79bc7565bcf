// vork68hc11: the assembler core with the 68HC11 back-end.
#include "asmcore/driver/program_main.h"
#include "targets/m68hc11/m68hc11.h"

int main(int argc, char** argv) { return program_main(m68hc11_backend, argc, argv); }
