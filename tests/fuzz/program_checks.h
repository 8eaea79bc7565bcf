// Properties of generated programs, checked by running the assemblers and the linker in
// process on in-memory files. Each check returns an empty text when the property holds, and
// otherwise what failed (with the program).
#pragma once

#include <string>

#include "tests/fuzz/program_generator.h"

// The run ends (fatal or not) and both passes agree: no "Phasing Error" is reported. For an
// absolute program every byte the listing shows at an address is the object's byte there.
// `bytes_checked`, when given, is increased by the listed bytes compared with the object.
std::string check_program(const Backend& backend, const GeneratedProgram& program, int* bytes_checked = nullptr);

// The absolute program and the modules linked by vorklink from the same base give the same
// bytes at the same addresses. `compared` is false when a run had errors (nothing to compare).
std::string check_link_equivalence(const Backend& backend, const GeneratedModules& modules, bool& compared);

// The .ro objects of the modules, assembled in memory; empty when one had errors.
std::vector<std::string> module_objects(const Backend& backend, const GeneratedModules& modules);

// The files of one input of the linker's fuzz target are joined by this marker.
inline constexpr const char* LINK_FILE_MARKER = "\n@@file@@\n";

// The run-wide limits the checks set (lowered for the sanitizer builds, where a run is slower).
void lower_run_limits_for_fuzzing();
