// Links in memory for the tests: modules assembled by the real assembler programs, linked
// by the linker's own run, and the proof of equivalence between a program split into
// modules and the same program assembled in one piece with ORG.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/program_fixture.h"

struct LinkResult {
    int status = 0;
    std::string out, err;
    std::map<std::string, std::string> files;  // inputs and outputs

    std::string text(const std::string& name) const;
    // The S-record image of `name` (default a.s19).
    Image image(const std::string& name = "out.s19") const;
};

// Runs the linker with `args` on in-memory files.
LinkResult link_in_memory(const std::vector<std::string>& args, std::map<std::string, std::string> files);

// The object file of `source` assembled as name.asm by the built `program` (vork6809, ...)
// in `directory`; fails the test when the program reports errors.
std::string assemble_file(const std::string& program, const std::string& directory, const std::string& name,
                          const std::string& source, const char* extension = ".ro");

// One piece of a module: text placed in a section (1 to 15), in ASCT (0: the text brings its
// own ORG), or a block declaration with its contents (left out of the one-piece program,
// which takes the blocks from Program::blocks).
struct SourcePart {
    int section;
    std::string text;
    bool block = false;
};

struct SourceModule {
    std::string name;
    std::string header;  // NAME, XREF, XDEF, EQU lines
    std::vector<SourcePart> parts;
    std::string library;  // the library file it goes into, or empty for a plain module
    std::string end = "END";
};

struct Program {
    std::vector<SourceModule> modules;
    std::vector<std::string> link_order;  // module names as the linker must lay them out
    // Sections of the one-piece program in the order they are written, with their base
    // (-1: right after the section before, without ORG).
    std::vector<std::pair<int, int>> sections;
    std::map<int, std::string> blocks;  // section -> the blocks' contents in the one-piece form
    std::string prelude;                // the modules' EQU constants, at the head of the one piece
    std::string end = "END";
};

// The source of one module and of the whole program in one piece.
std::string module_source(const SourceModule& m);
std::string one_piece_source(const Program& p);

struct Equivalence {
    std::string whole;  // the S-records of the one-piece assembly
    LinkResult linked;  // the link of the modules
};

// Assembles every module (libraries concatenated into their files), links them with `args`
// (the inputs are added) and assembles the one-piece program.
Equivalence assemble_both_ways(const std::string& program, const Program& p,
                               const std::vector<std::string>& link_args);
