// Where a statement stands, as editors and build tools want it.
#pragma once

#include <cstdint>

struct SymbolEntry;

// The run's line number, the file (an index into the run's list of files read) and the line
// within it, the column at fault (0: unknown), and the macro whose expansion produced the line
// (null for a line of a file).
struct SourcePosition {
    int32_t line_number = 0;
    int file_id = -1;
    int32_t file_line = 0;
    int column = 0;
    const SymbolEntry* macro = nullptr;
};

// A line of a file: the file (as in SourcePosition) and the line within it.
struct BodyPlace {
    int file_id = -1;
    int32_t file_line = 0;
};
