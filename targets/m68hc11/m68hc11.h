// The 68HC11 back-end.
#pragma once

#include "asmcore/driver/backend.h"

extern const Backend m68hc11_backend;
