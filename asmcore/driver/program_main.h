// The common body of the three programs: real streams, files and clock around run_assembler.
#pragma once

#include "asmcore/driver/backend.h"

int program_main(const Backend& backend, int argc, char** argv);

// Descriptors 0 to 2 closed by the caller are opened on the null device, so that no file the
// run opens becomes standard output and receives console text.
void open_standard_descriptors();
