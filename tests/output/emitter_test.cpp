// The emitters and the S-record writer: record cutting at 32 bytes and at flushes, the listing
// bytes, pass-1 counting, the record checksums, and the relocation classes of the operands.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// An assembler in pass 2 whose object file is an in-memory "t.s19".
struct ObjectFixture {
    TestAssembler t{m6809_backend, 2};
    ObjectFixture() { t->emit.object_file = t.files().create_write("t.s19"); }
    // Finishes the object file (flush and end record) and returns its text.
    std::string finish() {
        finish_object_file(t.as());
        return t.files().files["t.s19"];
    }
    void emit_bytes(int count, uint8_t first = 0) {
        for (int i = 0; i < count; ++i) emit_byte(t.as(), static_cast<uint8_t>(first + i));
    }
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Decodes the hexadecimal pairs after "Sn" and checks the ones'-complement checksum.
bool checksum_holds(const std::string& record) {
    unsigned sum = 0;
    for (std::size_t i = 2; i + 1 < record.size(); i += 2) sum += std::stoul(record.substr(i, 2), nullptr, 16);
    return (sum & 0xFF) == 0xFF;
}

TEST(SRecords, ThreeBytesAtOneHundredAndTheEndRecords) {
    ObjectFixture f;
    f.t->emit.location_counter = 0x0100;
    f.emit_bytes(3, 1);
    EXPECT_EQ(f.finish(), "S1060100010203F2\nS9030000FC\n");

    ObjectFixture g;
    g.t->directives.start_address = 0x1234;
    EXPECT_EQ(g.finish(), "S9031234B6\n");  // no code: the end record alone, no S0 header
}

TEST(SRecords, ThirtyThreeBytesMakeARecordOfThirtyTwoAndOneOfOne) {
    ObjectFixture f;
    f.t->emit.location_counter = 0x1000;
    f.emit_bytes(33, 0xE0);
    std::vector<std::string> lines = lines_of(f.finish());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 8), "S1231000");
    EXPECT_EQ(lines[0].size(), 2u + 2 * (3 + 32 + 1));
    EXPECT_EQ(lines[0].substr(8, 6), "E0E1E2");
    EXPECT_EQ(lines[1].substr(0, 10), "S104102000");
    for (const std::string& line : lines) EXPECT_TRUE(checksum_holds(line)) << line;
}

TEST(SRecords, AFlushEndsTheRecordEvenWhenTheAddressContinues) {
    ObjectFixture f;
    f.t->emit.location_counter = 0x2000;
    f.emit_bytes(2, 0xA0);
    flush_code_record(f.t.as());  // what ORG and RMB do after moving the counter
    f.emit_bytes(1, 0xB0);
    flush_code_record(f.t.as());
    flush_code_record(f.t.as());  // an empty record writes nothing
    EXPECT_EQ(f.finish(), "S1052000A0A199\nS1042002B029\nS9030000FC\n");
}

TEST(SRecords, AddressBitsAboveSixteenAreDropped) {
    ObjectFixture f;
    f.t->emit.location_counter = 0x12345;
    f.t->directives.start_address = 0x1FFFF;
    f.emit_bytes(1, 0x7E);
    std::vector<std::string> lines = lines_of(f.finish());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 8), "S1042345");
    EXPECT_EQ(lines[1].substr(0, 8), "S903FFFF");
    for (const std::string& line : lines) EXPECT_TRUE(checksum_holds(line)) << line;
}

TEST(SRecords, EmitWordIsHighByteFirst) {
    ObjectFixture f;
    emit_word(f.t.as(), 0xBEEF);
    emit_reloc_word(f.t.as(), 0x1234);  // absolute mode: no relocation
    emit_reloc_byte(f.t.as(), 0x56);
    EXPECT_EQ(f.finish().substr(0, 18), "S1080000BEEF123456");
}

TEST(Emitters, PassOneOnlyCounts) {
    ObjectFixture f;
    f.t->run.pass = 1;
    f.t->emit.location_counter = 0x10;
    f.t->sections.relocatable_output = true;
    f.t->eval.last_expr.flags = SYM_EXTERNAL;  // an external reference counts like any operand
    emit_byte(f.t.as(), 1);
    emit_word(f.t.as(), 2);
    emit_reloc_byte(f.t.as(), 3);
    emit_reloc_word(f.t.as(), 4);
    flush_code_record(f.t.as());
    EXPECT_EQ(f.t->emit.location_counter, 0x10 + 1 + 2 + 1 + 2);
    EXPECT_EQ(f.t->emit.line_code_count, 0);
    EXPECT_EQ(f.t->emit.code_record.count, 0);
    f.t->emit.object_file.reset();
    EXPECT_EQ(f.t.files().files["t.s19"], "");
}

TEST(Emitters, AHundredBytesListSixtyFourAndAllReachTheObject) {
    ObjectFixture f;
    f.emit_bytes(100);
    EXPECT_EQ(f.t->emit.line_code_count, LINE_CODE_SIZE);
    EXPECT_EQ(f.t->emit.line_code[63], 63);
    std::vector<std::string> lines = lines_of(f.finish());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 8), "S1230000");
    EXPECT_EQ(lines[1].substr(0, 8), "S1230020");
    EXPECT_EQ(lines[2].substr(0, 8), "S1230040");
    EXPECT_EQ(lines[3].substr(0, 8), "S1070060");
    EXPECT_EQ(lines[3].substr(8, 8), "60616263");
}

// Relocatable mode: the tags of section-relative operands, the early flush that keeps a
// relocated word in one record, and the gap that an external field leaves.
struct RelocatableFixture {
    TestAssembler t{m6809_backend, 2};
    RelocatableFixture() {
        t->sections.relocatable_output = true;
        t->sections.current_section = 4;
    }
    CodeRecord& record() { return t->emit.code_record; }
    void pending(int n) {
        t->eval.last_expr.flags = 0;
        for (int i = 0; i < n; ++i) emit_byte(t.as(), 0);
    }
};

TEST(RelocatingEmitters, SectionRelativeOperandsAreTagged) {
    RelocatableFixture f;
    f.t->eval.last_expr.flags = 4;  // relative to section 4
    emit_reloc_word(f.t.as(), 0x0102);
    f.t->eval.last_expr.flags = 2;
    emit_reloc_byte(f.t.as(), 0x03);
    f.t->eval.last_expr.flags = 0;  // absolute value in relocatable mode
    emit_reloc_word(f.t.as(), 0x0405);
    ASSERT_EQ(f.record().count, 5);
    EXPECT_EQ(std::vector<uint8_t>(f.record().tags.begin(), f.record().tags.begin() + 5),
              (std::vector<uint8_t>{0x24, 0x00, 0x12, 0x00, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(f.record().bytes.begin(), f.record().bytes.begin() + 5),
              (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST(RelocatingEmitters, ARelocatedWordNeverSplitsAcrossRecords) {
    struct Case {
        int pending;
        int count_after;  // bytes in the pending record after the word
        int32_t start_after;
    };
    for (Case c : {Case{30, 0, 32}, Case{31, 2, 31}}) {
        RelocatableFixture f;
        f.pending(c.pending);
        f.t->eval.last_expr.flags = 1;
        emit_reloc_word(f.t.as(), 0xABCD);
        EXPECT_EQ(f.record().count, c.count_after) << c.pending;
        EXPECT_EQ(f.record().start, c.start_after) << c.pending;
        if (c.count_after == 2) {
            EXPECT_EQ(f.record().tags[0], 0x21);
        }
        EXPECT_EQ(f.t->emit.location_counter, c.pending + 2);
    }
    // A relocated byte needs no early flush.
    RelocatableFixture f;
    f.pending(31);
    f.t->eval.last_expr.flags = 1;
    emit_reloc_byte(f.t.as(), 0xAB);
    EXPECT_EQ(f.record().count, 0);
    EXPECT_EQ(f.record().start, 32);
}

TEST(RelocatingEmitters, ExternalAndBlockFieldsLeaveAGapInTheCodeRecords) {
    for (uint32_t attribute : {SYM_EXTERNAL, SYM_IN_COMM, SYM_IN_UNCOMM, SYM_EXTERNAL | EXPR_PC_RELATIVE}) {
        RelocatableFixture f;
        f.pending(3);
        f.t->eval.last_expr.flags = attribute;
        emit_reloc_word(f.t.as(), 0x1234);
        EXPECT_EQ(f.record().count, 0);
        EXPECT_EQ(f.record().start, 5);
        emit_reloc_byte(f.t.as(), 0x56);
        EXPECT_EQ(f.record().count, 0);
        EXPECT_EQ(f.record().start, 6);
        EXPECT_EQ(f.t->emit.location_counter, 6);
        // The listing still shows the field's bytes.
        ASSERT_EQ(f.t->emit.line_code_count, 6);
        EXPECT_EQ(f.t->emit.line_code[3], 0x12);
        EXPECT_EQ(f.t->emit.line_code[4], 0x34);
        EXPECT_EQ(f.t->emit.line_code[5], 0x56);
        // The next plain byte opens a record right after the gap.
        f.pending(1);
        EXPECT_EQ(f.record().start, 6);
    }
}

TEST(RelocatingEmitters, AttributesDoNotRelocateInAbsoluteMode) {
    ObjectFixture f;
    f.t->eval.last_expr.flags = SYM_EXTERNAL | 3;
    emit_reloc_word(f.t.as(), 0x1234);
    emit_reloc_byte(f.t.as(), 0x56);
    EXPECT_EQ(f.t->emit.code_record.count, 3);
    EXPECT_EQ(f.t->emit.code_record.tags[0], 0);
    EXPECT_EQ(f.finish(), "S10600001234565D\nS9030000FC\n");
}

}  // namespace
