// Reads a relocatable object text back for the tests: checks the syntax, every length byte,
// checksum and field layout, and prints the records one per line in readable form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RoRecord {
    char letter = '2';           // '2' or '9'
    uint8_t type = 0;
    std::vector<uint8_t> fields;  // the bytes after the type, checksum excluded
};

struct RoDecoded {
    bool ok = true;               // every line was well formed
    std::vector<RoRecord> records;
    std::string text;             // one readable line per record; faults as "!! line N: ..." lines
};

RoDecoded decode_ro(std::string_view file);

// The file with the date record's line replaced by "<date>", for byte-wise comparisons.
std::string mask_ro_date(std::string_view file);
