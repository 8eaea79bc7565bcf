// The 6809 back-end.
#pragma once

#include "asmcore/driver/backend.h"

extern const Backend m6809_backend;
