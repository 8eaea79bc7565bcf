// The common body of the three programs: real streams, files and clock around run_assembler.
#pragma once

#include "asmcore/driver/backend.h"

int program_main(const Backend& backend, int argc, char** argv);
