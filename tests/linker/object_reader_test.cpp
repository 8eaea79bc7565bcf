// The reader of ".ro" text: every record type read into the module, several modules in one
// file, and each kind of malformed input reported with its file and line.
#include <gtest/gtest.h>

#include <cstdio>

#include "linker/object_module.h"

namespace {

using vorklink::Diagnostics;
using vorklink::Module;
using vorklink::SymbolKind;

// One record line: "R" + letter, length, body, checksum (computed here, not by the codec).
std::string line(char letter, std::vector<uint8_t> body) {
    // Builds the text independently of the linker's own code, so a mistake there cannot cancel
    // itself out. The body may have at most 254 bytes, as its size plus one must fit the two
    // digits of the length.
    std::string s = {'R', letter};
    // The length byte counts the body and the checksum, and is itself part of the sum. For
    // line('9', {2}) the length is 2, the sum 2+2 = 4, and its complement $FB, giving "R90202FB".
    unsigned sum = static_cast<unsigned>(body.size() + 1);
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(body.size() + 1));
    s += buf;
    for (uint8_t b : body) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
        sum += b;
    }
    // The cast keeps the low eight bits of the complement; without it the value would have more
    // than two digits and buf would cut it off.
    std::snprintf(buf, sizeof buf, "%02X", static_cast<uint8_t>(~sum));
    return s + buf + "\n";
}

// Appends a text field, which ends in a zero byte. The vector is taken by value, so the caller's
// fields stay as they are.
std::vector<uint8_t> with_text(std::vector<uint8_t> v, const std::string& text) {
    v.insert(v.end(), text.begin(), text.end());
    v.push_back(0);
    return v;
}

// Everything one call of the reader yields. The modules and diagnostics are kept even when ok is
// false, because a file can have both faults and good modules.
struct Read {
    bool ok;
    std::vector<Module> modules;
    Diagnostics diag;
    std::string errors() const {
        std::string s;
        for (const std::string& l : diag.lines()) s += l + "\n";
        return s;
    }
};

// Reads the text under the name "m.ro", which is why the expected messages start with it. The
// reader fills modules and diag through the references it is given.
Read read(const std::string& text) {
    Read r;
    r.ok = vorklink::read_object_file("m.ro", text, false, r.modules, r.diag);
    return r;
}

// A module with one record of every kind.
const std::string EVERY_RECORD =
    line('2', with_text({0x02, 0x00}, "MOD")) +                                   // module name
    line('2', with_text({0x02, 0x01}, "ident text")) +                            // identification
    line('2', with_text({0x02, 0x02}, "Sun Jan 04 17:45:21 2004")) +              // date
    line('2', {0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x10}) +                       // PSCT length 16
    line('2', with_text({0x03, 0x03, 0x00, 0x00, 0, 0, 0, 4, 0, 0, 0x05, 0x03}, "CB")) +  // COMM #0, DSCT
    line('2', with_text({0x03, 0x04, 0x00, 0x01, 0, 0, 0, 6, 0, 0x10, 0x01, 0x04}, "UB")) +  // UNCOMM #1
    line('2', with_text({0x03, 0x01, 0x00, 0x02, 0, 0, 0, 2, 0, 0, 0, 0x64}, "PUB")) +  // public #2
    line('2', with_text({0x03, 0x02, 0x00, 0x03, 0, 0, 0, 0x51}, "EXT")) +         // external #3, BSCT
    line('2', with_text({0x03, 0x05, 0x00, 0x04, 0x00, 0x01, 0, 0, 0, 1, 0, 0x40, 0, 0x24}, "INB")) +  // public #4 in #1
    line('2', {0x04, 0x04, 0, 0, 0, 0, 0x86, 0x01, 0x8E, 0x00, 0x02}) +           // code PSCT at 0
    line('2', {0x06, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x24, 0x00}) +           // its tags
    line('2', {0x05, 0x00, 0x01, 0, 0, 0, 0, 0xAA, 0xBB}) +                       // code of block #1
    line('2', {0x06, 0x00, 0, 0, 0, 0, 0x00, 0x00}) +
    line('2', {0x06, 0x01, 0x04, 0, 0, 0, 5, 0x00, 0x02, 0x00, 0x03}) +           // word external
    line('2', {0x06, 0x02, 0x04, 0, 0, 0, 7, 0xFF, 0x00, 0x03}) +                 // byte external
    line('2', {0x06, 0x03, 0x04, 0, 0, 0, 8, 0x00, 0x03, 0x00, 0x00}) +           // word into block #0
    line('2', {0x06, 0x04, 0x04, 0, 0, 0, 10, 0x01, 0x00, 0x01}) +                // byte into block #1
    line('2', {0x06, 0x05, 0x04, 0, 0, 0, 11, 0x00, 0x00, 0x03}) +                // byte branch
    line('2', {0x06, 0x06, 0x04, 0, 0, 0, 12, 0x00, 0x04, 0x00, 0x03}) +          // word branch
    line('2', {0x06, 0x07, 0x00, 0x01, 0, 0, 0, 2, 0x00, 0x00, 0x00, 0x03}) +     // word external in block #1
    line('2', {0x06, 0x08, 0x00, 0x01, 0, 0, 0, 4, 0x01, 0x00, 0x03}) +           // byte external in block #1
    line('2', {0x06, 0x09, 0x00, 0x01, 0, 0, 0, 2, 0x00, 0x01, 0x00, 0x00}) +     // word block ref in block
    line('2', {0x06, 0x0A, 0x00, 0x01, 0, 0, 0, 5, 0x02, 0x00, 0x01}) +           // byte block ref in block
    line('2', {0x06, 0x0B, 0x00, 0x01, 0, 0, 0, 3, 0x00, 0x00, 0x03}) +           // byte branch in block
    line('2', {0x06, 0x0C, 0x00, 0x01, 0, 0, 0, 4, 0x00, 0x00, 0x00, 0x03}) +     // word branch in block
    line('9', {0x00, 0x04, 0, 0, 0, 2});                                          // start: PSCT offset 2

// Checks the module built from EVERY_RECORD field by field. The symbols are declared with the
// numbers 0 to 4 in order, so the index into m.symbols is also the number by which later records
// refer to a symbol.
TEST(ObjectReader, ReadsEveryRecordType) {
    Read r = read(EVERY_RECORD);
    ASSERT_TRUE(r.ok) << r.errors();
    ASSERT_EQ(r.modules.size(), 1u);
    const Module& m = r.modules[0];
    EXPECT_EQ(m.name, "MOD");
    // Sections are indexed by number; 4 is PSCT, whose header record gives the length $10.
    EXPECT_EQ(m.section_length[4], 16u);
    ASSERT_EQ(m.symbols.size(), 5u);
    EXPECT_EQ(m.symbols[0].kind, SymbolKind::comm_block);
    EXPECT_EQ(m.symbols[0].value, 4u);
    // The section is the low digit of the last byte before the name: $03 gives 3 here, $64 gives 4
    // for PUB and $51 gives 1 for EXT.
    EXPECT_EQ(m.symbols[0].section(), 3);
    EXPECT_EQ(m.symbols[1].kind, SymbolKind::uncomm_block);
    EXPECT_EQ(m.symbols[1].name, "UB");
    EXPECT_EQ(m.symbols[2].kind, SymbolKind::public_in_section);
    EXPECT_EQ(m.symbols[2].value, 2u);
    EXPECT_EQ(m.symbols[2].section(), 4);
    EXPECT_EQ(m.symbols[3].kind, SymbolKind::external);
    EXPECT_EQ(m.symbols[3].section(), 1);
    EXPECT_EQ(m.symbols[4].kind, SymbolKind::public_in_block);
    // For a public inside a block, the block is given by its symbol number, here UB, not by a
    // section.
    EXPECT_EQ(m.symbols[4].block, 1);
    // Both lists hold symbol numbers. The blocks are #0 and #1. The publics are #2, which lies in
    // a section, and #4, which lies in a block; the external #3 is in neither list.
    EXPECT_EQ(m.block_order, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(m.publics, (std::vector<uint16_t>{2, 4}));

    // Each code record gives one chunk, which says where its bytes go. The bytes of all chunks are
    // stored one after the other, 5 for PSCT and then 2 for the block.
    ASSERT_EQ(m.chunks.size(), 2u);
    EXPECT_FALSE(m.chunks[0].place.in_block);
    EXPECT_EQ(m.chunks[0].place.number, 4);
    EXPECT_EQ(m.chunks[0].count, 5);
    EXPECT_TRUE(m.chunks[1].place.in_block);
    EXPECT_EQ(m.chunks[1].place.number, 1);
    EXPECT_EQ(m.bytes, (std::vector<uint8_t>{0x86, 0x01, 0x8E, 0x00, 0x02, 0xAA, 0xBB}));
    // There is one tag for each entry of m.bytes, at the same index. The $24 sits at index 3, on
    // the first byte of the word 00 02, and the second byte of that word has tag 0.
    EXPECT_EQ(m.tags, (std::vector<uint8_t>{0, 0, 0, 0x24, 0, 0, 0}));

    // Every reference subtype, in order: {target, word, in block, place, offset, addend, symbol}.
    struct Expected {
        // The fields follow the order of the comment above. place is a section number when
        // in_block is false, otherwise the symbol number of the block. The first six entries lie
        // in section 4 and the last six repeat the same kinds inside block #1. For externals and
        // blocks the word form comes first, for branches the byte form.
        ro::RefTarget target;
        bool word, in_block;
        uint16_t place;
        uint32_t offset;
        uint16_t addend, symbol;
    } expected[] = {
        {ro::RefTarget::external, true, false, 4, 5, 0x0002, 3}, {ro::RefTarget::external, false, false, 4, 7, 0xFF, 3},
        {ro::RefTarget::block, true, false, 4, 8, 0x0003, 0},    {ro::RefTarget::block, false, false, 4, 10, 0x01, 1},
        {ro::RefTarget::branch, false, false, 4, 11, 0x00, 3},   {ro::RefTarget::branch, true, false, 4, 12, 0x0004, 3},
        {ro::RefTarget::external, true, true, 1, 2, 0x0000, 3},  {ro::RefTarget::external, false, true, 1, 4, 0x01, 3},
        {ro::RefTarget::block, true, true, 1, 2, 0x0001, 0},     {ro::RefTarget::block, false, true, 1, 5, 0x02, 1},
        {ro::RefTarget::branch, false, true, 1, 3, 0x00, 3},     {ro::RefTarget::branch, true, true, 1, 4, 0x0000, 3},
    };
    // Must be fatal: with fewer references than expected, the loop would index past the end of the
    // vector.
    ASSERT_EQ(m.references.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const vorklink::Reference& ref = m.references[i];
        const Expected& x = expected[i];
        // The records stand in subtype order from 1 to $0C, so the index plus one names the
        // failing subtype, in decimal.
        SCOPED_TRACE("reference subtype " + std::to_string(i + 1));
        EXPECT_EQ(ref.kind.target, x.target);
        EXPECT_EQ(ref.kind.word, x.word);
        EXPECT_EQ(ref.kind.in_block, x.in_block);
        EXPECT_EQ(ref.place.number, x.place);
        EXPECT_EQ(ref.place.offset, x.offset);
        // A byte addend is kept without sign extension: the $FF of the second reference is
        // expected as $00FF, not $FFFF.
        EXPECT_EQ(ref.addend, x.addend);
        EXPECT_EQ(ref.symbol, x.symbol);
    }
    EXPECT_TRUE(m.start.given);
    // The end record gives a section, 4, and an offset, 2; in_block would be set for a start
    // inside a block.
    EXPECT_EQ(m.start.place.number, 4);
    EXPECT_EQ(m.start.place.offset, 2u);
}

TEST(ObjectReader, ReadsEndRecordsAndSeveralModulesInOneFile) {
    // Module A declares block #0 because its end record, type 01, gives the start as offset 1 in
    // that block. The end record also closes the module, so the next record opens a new one.
    std::string a = line('2', with_text({0x02, 0x00}, "A")) + line('2', with_text({0x03, 0x04, 0, 0, 0, 0, 0, 2, 0, 0x10, 0x01, 0x03}, "U")) +
                    line('9', {0x01, 0x00, 0x00, 0, 0, 0, 1});
    std::string b = line('2', with_text({0x02, 0x00}, "B")) + "R90202FB\n";
    Read r = read(a + b);
    ASSERT_TRUE(r.ok) << r.errors();
    ASSERT_EQ(r.modules.size(), 2u);
    EXPECT_TRUE(r.modules[0].start.given);
    EXPECT_TRUE(r.modules[0].start.place.in_block);
    EXPECT_EQ(r.modules[0].start.place.offset, 1u);
    EXPECT_EQ(r.modules[1].name, "B");
    // B ends in a type 02 record, which carries no address, and must not inherit the start given
    // by A.
    EXPECT_FALSE(r.modules[1].start.given);
}

TEST(ObjectReader, ReportsMalformedInputWithFileAndLine) {
    const std::string name = line('2', with_text({0x02, 0x00}, "M"));
    // Declares symbol 0 as an external, for the case where a block reference points to something
    // that is not a block.
    const std::string ext = line('2', with_text({0x03, 0x02, 0x00, 0x00, 0, 0, 0, 0x50}, "E"));
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"bad hex digit", name + "R20802005445535400G5\nR90202FB\n", "m.ro:2: error: bad hexadecimal digit"},
        {"lower-case digit", name + "R20802005445535400b5\nR90202FB\n", "m.ro:2: error: bad hexadecimal digit"},
        {"length", name + "R20902005445535400B5\nR90202FB\n", "m.ro:2: error: length byte does not match the record"},
        {"checksum", name + "R20802005445535400B4\nR90202FB\n", "m.ro:2: error: bad checksum"},
        {"not a record", name + "S1060100010203F2\nR90202FB\n", "m.ro:2: error: not an R2 or R9 record"},
        {"unknown type", name + line('2', {0x07, 0x00, 0x01}) + "R90202FB\n", "m.ro:2: error: unknown record type 07/00"},
        {"unknown subtype", name + line('2', {0x06, 0x0D, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}) + "R90202FB\n",
         "m.ro:2: error: unknown record type 06/0D"},
        {"unknown end", name + line('9', {0x03}), "m.ro:2: error: unknown end record type 03"},
        {"short fields", name + line('2', {0x03, 0x00, 0x04, 0, 0}) + "R90202FB\n",
         "m.ro:2: error: record 03/00 shorter than its fields"},
        {"long fields", name + line('2', {0x06, 0x02, 0x04, 0, 0, 0, 0, 0, 0, 0, 0}) + "R90202FB\n",
         "m.ro:2: error: record 06/02 longer than its fields"},
        {"no end record", name + ext, "m.ro:2: error: module M (m.ro) has no end record (R9)"},
        {"undeclared symbol", name + line('2', {0x06, 0x01, 0x04, 0, 0, 0, 0, 0, 0, 0x00, 0x07}) + "R90202FB\n",
         "m.ro:2: error: symbol number 7 was not declared in the header"},
        {"block ref to an external", name + ext + line('2', {0x06, 0x03, 0x04, 0, 0, 0, 0, 0, 0, 0x00, 0x00}) + "R90202FB\n",
         "m.ro:3: error: symbol number 0 (E) is not a block"},
        {"code without tags", name + line('2', {0x04, 0x04, 0, 0, 0, 0, 0x12}) + "R90202FB\n",
         "m.ro:3: error: code record not followed by its relocation tags"},
        {"tags without code", name + line('2', {0x06, 0x00, 0, 0, 0, 0, 0x00}) + "R90202FB\n",
         "m.ro:2: error: relocation tags without a code record before them"},
        {"bad tag", name + line('2', {0x04, 0x04, 0, 0, 0, 0, 0x12, 0x34}) + line('2', {0x06, 0x00, 0, 0, 0, 0, 0x00, 0x24}) + "R90202FB\n",
         "m.ro:3: error: relocation tag 24 at offset 1"},
        {"section 16", name + line('2', {0x04, 0x10, 0, 0, 0, 0, 0x12}) + line('2', {0x06, 0x00, 0, 0, 0, 0, 0x00}) + "R90202FB\n",
         "m.ro:2: error: section number 16"},
        {"empty file", "", "m.ro: error: no module in the file"},
    };
    for (const Case& c : cases) {
        Read r = read(c.text);
        EXPECT_FALSE(r.ok) << c.what;
        // A module with a fault must not be handed on, even in part.
        EXPECT_TRUE(r.modules.empty()) << c.what;
        EXPECT_NE(r.errors().find(c.error), std::string::npos) << c.what << ":\n" << r.errors();
    }
}

// A fault ends with its module: the next module of the file is still read, and every fault
// of the file is reported.
TEST(ObjectReader, ReportsEveryFaultAndKeepsTheGoodModules) {
    std::string bad = line('2', with_text({0x02, 0x00}, "BAD")) + "R20802005445535400B4\nR20802005445535400G5\nR90202FB\n";
    std::string good = line('2', with_text({0x02, 0x00}, "GOOD")) + "R90202FB\n";
    Read r = read(bad + good);
    EXPECT_FALSE(r.ok);
    // Exactly two: the reader goes on after the first fault, and dropping the module adds no
    // message of its own.
    EXPECT_EQ(r.diag.errors(), 2) << r.errors();
    // ok is false although a good module is returned, so a caller has to look at ok and not only
    // at the list.
    ASSERT_EQ(r.modules.size(), 1u);
    EXPECT_EQ(r.modules[0].name, "GOOD");
}

}  // namespace
