// The 6800/6801 back-end.
#pragma once

#include "asmcore/driver/backend.h"

// Hands program_main the opcode tables, reserved-word setup and instruction encoder in one
// constant.
extern const Backend m6800_backend;
