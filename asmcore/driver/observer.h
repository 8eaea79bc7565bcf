// A watcher of a run, for tools that query an assembly (the language server): told of every
// message, statement, symbol term and INCLUDE of pass 2 where the core makes them. The
// command-line programs install none; each hook is then one test of a null pointer.
#pragma once

#include <string_view>

#include "asmcore/driver/diagnostic.h"
#include "asmcore/driver/source_position.h"

struct Assembler;
struct SymbolEntry;

class AssemblyObserver {
public:
    virtual ~AssemblyObserver() = default;
    // A message in its structured form (pass 2, or a fatal error): one per cause, with its
    // detail, its place and its notes (follow-on messages, the first definition, the macro
    // calls of an expanded line), as the editor form on standard error shows it.
    virtual void message(Assembler& as, const Diagnostic& m) = 0;
    // A line read and processed (pass 2), with the statement state, the line's code bytes and
    // cycles still in place: fields when it held a statement (not a comment or blank line),
    // captured when it was stored as a line of a macro body being defined.
    virtual void statement(Assembler& as, bool fields, bool captured) = 0;
    // A symbol term of an expression (pass 2): name_start points at its first character in the
    // operand text.
    virtual void symbol_term(Assembler& as, const SymbolEntry& symbol, const char* name_start) = 0;
    // The statement being processed (pass 2) opens an included file under this name.
    virtual void include_entered(Assembler& as, std::string_view name) = 0;
};
