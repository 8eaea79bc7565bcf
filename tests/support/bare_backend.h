// Test support: a CPU module with no instructions and no register names, for tests of core
// modules that must not see any CPU's reserved words.
#pragma once

#include "asmcore/driver/backend.h"

extern const Backend bare_backend;
