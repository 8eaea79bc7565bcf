// Code emission, the object files (S-records and relocatable records), the listing and the
// end report.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "asmcore/driver/io.h"
#include "asmcore/output/image_formats.h"

struct Assembler;

constexpr int CODE_RECORD_SIZE = 32;  // bytes of one object code record
constexpr int LINE_CODE_SIZE = 64;    // bytes of one statement kept for the listing
constexpr std::size_t OBJECT_PAYLOAD_SIZE = 256;

// The pending object code: bytes at consecutive addresses from `start`, with one relocation
// tag per byte (0 absolute, 0x10 + s byte in section s, 0x20 + s high byte of a word in s).
struct CodeRecord {
    int32_t start = 0;
    int count = 0;
    std::array<uint8_t, CODE_RECORD_SIZE> bytes{};
    std::array<uint8_t, CODE_RECORD_SIZE> tags{};
};

// Code bytes a run may emit in its two passes together: 256 times the address space a pass.
// More is a runaway (huge counts repeated by macros) and ends the run.
constexpr int64_t CODE_BYTE_LIMIT = int64_t{2} * 256 * 0x10000;

struct EmitterState {
    int32_t location_counter = 0;
    int64_t emitted_bytes = 0;  // in both passes, against byte_limit
    int64_t byte_limit = CODE_BYTE_LIMIT;
    CodeRecord code_record;
    std::array<uint8_t, LINE_CODE_SIZE> line_code{};  // the statement's first bytes, for the listing
    int line_code_count = 0;
    std::unique_ptr<OutputSink> object_file;  // open from open_output_files to finish_object_file
    std::unique_ptr<image::MemoryImage> memory;  // the code of pass 2, for a format written whole
    uint16_t next_object_index = 0;
};

// The widest listing line (above any listing width) and the room past it that the number
// formatters and the word-wise copies may write into.
constexpr std::size_t LISTING_LINE_CAPACITY = 1024;
constexpr std::size_t LISTING_LINE_SLACK = 32;

struct ListingState {
    OutputSink* listing_stream = nullptr;  // standard output, or the listing file in pass 2 with -l
    std::unique_ptr<OutputSink> listing_file;
    bool listing_on = true;        // OPT list / nolist
    int32_t listing_width = 131;   // every listing line is cut to this many characters
    int page_length = 66;
    int page_number = 1;           // printed in the next heading
    int page_line = 1;             // line counter of the page; 9 after a heading
    std::string title;
    std::string subtitle;
};

// Emitters: all advance the location counter; pass 1 does nothing else. The relocating ones
// classify the value by last_expr, so the caller evaluates the operand right before.
void emit_byte(Assembler& as, uint8_t b);
void emit_word(Assembler& as, uint16_t w);        // high byte first, never relocated
void emit_reloc_byte(Assembler& as, uint8_t b);
void emit_reloc_word(Assembler& as, uint16_t w);
// Writes the pending record, if any, and starts the next one at the location counter.
void flush_code_record(Assembler& as);

// Object files: created (with the listing file) before pass 2, finished after it. Both are
// written under temporary names and take their names only when the run completes.
std::string object_path(const Assembler& as);
std::string listing_path(const Assembler& as);
// Adds a file to the run's outputs, before open_output_files: no output may be an input or
// the same file as another output (the run ends before anything is written).
// `is_output_message`, when given, is the fatal message when it is another output's file (the
// general "Two outputs are the same file: ..." otherwise).
void add_run_output(Assembler& as, std::string path, const char* kind, const char* is_input_message,
                    const char* is_output_message = nullptr);
// Checks the run's outputs (the object and listing files, the dependency file and those added
// with add_run_output), then creates the object and listing files.
void open_output_files(Assembler& as);
// Ends the run's outputs: the end record, then both files complete and in place. Any write
// error is fatal and keeps the earlier files.
void finish_object_file(Assembler& as);
// Ends the listing file (it takes its name in finish_object_file); a write error is fatal.
void close_listing_file(Assembler& as);
void write_srecord(Assembler& as, const CodeRecord& record);  // one S1 line
void write_s9_record(Assembler& as);                          // the end record with END's address
// The absolute symbols of the run, as EQU lines by name or (--symbols-format=map) as
// "hhhh NAME" lines by address.
void write_symbol_file(Assembler& as, OutputSink& out);

// Relocatable object records.
void write_r2_record(Assembler& as, uint8_t type, uint8_t subtype, std::span<const uint8_t> payload);
// A record whose payload is one 0-terminated text (module name, identification, date), the
// text cut so that the record length still fits its byte.
void write_text_record(Assembler& as, uint8_t type, uint8_t subtype, std::string_view text);
void write_relocatable_code(Assembler& as, const CodeRecord& record);  // code + tag records
void write_reference_record(Assembler& as, bool word, uint16_t addend);  // from last_expr
void write_object_header(Assembler& as);
// The last identification text of a module: the CPU it was assembled for.
void write_cpu_record(Assembler& as);
void write_relocatable_end(Assembler& as);

// Listing. Every line end of the listing stream goes through listing_newline, or is written
// with the line and then counted by count_line_end: either keeps the page count and starts a
// new page when the current one is full.
void listing_newline(Assembler& as);
void count_line_end(Assembler& as);
void check_page(Assembler& as);
void page_header(Assembler& as);     // also keeps the statement in progress out of the listing
void list_statement(Assembler& as);  // the listing line(s) of the statement just processed

// The Make rule of --depfile: the object file and every file the run read.
void write_depfile(Assembler& as);

// End report: totals, unresolved names, the tables on request; closes the listing.
void print_end_report(Assembler& as);
// 0 symbol table, 1 unresolved names; the list ends with a line end after its last row.
void print_symbol_list(Assembler& as, int mode);
void print_cross_reference(Assembler& as);
