// A message in its structured form: what the editor-form lines on standard error are made
// from, and what an observer of the run (the assembly service, a test) receives: one message
// per cause, its follow-on messages folded into it as notes, in the order of the source.
#pragma once

#include <string>
#include <vector>

#include "asmcore/driver/source_position.h"

struct Assembler;

enum class Severity : unsigned char { error, warning, fatal };

// A place and a text that tell more about a message: where a symbol was first defined, the
// macro call an expanded line came from, what a missing file would have defined. A note
// without a file (file_id -1) concerns the command line.
struct DiagnosticNote {
    SourcePosition place;
    std::string text;
};

// text is the catalogue text (the classic lines print it alone); detail names what is wrong in
// particular (the symbol, the word, the value and its range), empty when there is nothing to add.
struct Diagnostic {
    Severity severity = Severity::error;
    std::string text;
    std::string detail;
    SourcePosition place;
    std::vector<DiagnosticNote> notes;
};

// The file a place names, as the run opened it; empty for the command line.
const std::string& place_file_name(const Assembler& as, const SourcePosition& place);
