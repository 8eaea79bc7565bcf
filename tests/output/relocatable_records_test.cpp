// The relocatable record writers on hand-set state: exact record bytes, lengths and
// checksums, the header order and numbering, reference subtypes and the end records.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"
#include "tests/support/program_fixture.h"
#include "tests/support/ro_decoder.h"

namespace {

// An assembler in pass 2 with its object file in memory.
struct ObjectFixture : ::testing::Test {
    TestAssembler t{m6809_backend, 2};
    std::string object;

    // Puts a sink over the object string in place of a real file, so tests read back exactly what
    // the record writers produced.
    void SetUp() override { t->emit.object_file = std::make_unique<StringSink>(object); }
    std::string written() {
        // The flush comes first so that records still held by the sink are in the string when it
        // is copied. The result is everything since the last object.clear(), not just the latest
        // record.
        t->emit.object_file->flush();
        return object;
    }
    // Every record written so far, checked and in readable form.
    std::string decoded() {
        RoDecoded d = decode_ro(written());
        // ASSERT_TRUE can't be used in a function that returns a value, so a malformed record is
        // noted here and the caller's comparison still runs on the decoded text.
        EXPECT_TRUE(d.ok) << d.text;
        return d.text;
    }
    // Defines the symbol and returns the table's own entry, so a test can set object_index or
    // block on it afterwards. Tests keep such references while they define more symbols, so
    // entries must stay where they are in memory.
    SymbolEntry& symbol(const char* name, int32_t value, uint32_t flags) {
        define_symbol(t.as(), name, value, flags, 1);
        return *find_symbol(t.as(), name);
    }
};

// Builds a code record from literal bytes. Tags that are not given stay 0, as the expected tag
// records show. Nothing checks the counts here, so callers must pass no more than CODE_RECORD_SIZE
// bytes or tags.
CodeRecord record_of(int32_t start, std::initializer_list<uint8_t> bytes, std::initializer_list<uint8_t> tags = {}) {
    CodeRecord r;
    r.start = start;
    for (uint8_t b : bytes) r.bytes[r.count++] = b;
    int i = 0;
    for (uint8_t tag : tags) r.tags[i++] = tag;
    return r;
}

}  // namespace

TEST_F(ObjectFixture, ModuleNameRecordOfNameTest) {
    t.set_line(" NAME TEST");
    directive_name(t.as());
    write_object_header(t.as());
    // Length 08 counts the type 02, the subtype 00, four letters, the ending 0 and the checksum.
    // The checksum is the one's complement of the low byte of the sum from the length on:
    // 08+02+00+54+45+53+54+00 is 14A, and 4A inverted is B5. The 21 characters are the 20 of the
    // record and its newline.
    EXPECT_EQ(written().substr(0, 21), "R20802005445535400B5\n");
    EXPECT_EQ(decoded(), "module \"TEST\"\ndate \"Sun Jan 04 17:45:21 2004\"\n");
}

// Without a NAME directive the module record carries the assembler's own name.
TEST_F(ObjectFixture, ModuleNameDefaultsToIdentity) {
    write_object_header(t.as());
    EXPECT_EQ(decoded(), "module \"VORK6809\"\ndate \"Sun Jan 04 17:45:21 2004\"\n");
}

TEST_F(ObjectFixture, CodeRecordAndItsTags) {
    t->sections.current_section = 4;
    write_relocatable_code(t.as(), record_of(0, {0x86, 0x01}));
    // Code goes out as a pair: type 04 with section, 32-bit address and bytes, then type 06
    // subtype 00 with the same address and one tag for each byte. In the first, 09+04+04+86+01 is
    // 98, which inverts to 67; in the second, 09+06 is 0F, which inverts to F0.
    EXPECT_EQ(written(), "R209040400000000860167\nR2090600000000000000F0\n");
}

// A full record carries 32 bytes: type, section or subtype, four address bytes, 32 data bytes and
// the checksum make 39, which is hex 27. The tag record has the same layout and so the same
// length.
TEST_F(ObjectFixture, FullCodeRecordHasLength27) {
    CodeRecord r;
    r.start = 0x20;
    r.count = CODE_RECORD_SIZE;
    for (int i = 0; i < CODE_RECORD_SIZE; ++i) r.bytes[i] = static_cast<uint8_t>(i);
    // Two tags at separate offsets show that each tag keeps the position of its byte.
    r.tags[4] = 0x23;
    r.tags[10] = 0x12;
    t->sections.current_section = 3;
    write_relocatable_code(t.as(), r);
    std::string text = written();
    EXPECT_EQ(text.substr(0, 6), "R22704");
    EXPECT_EQ(text.substr(text.find('\n') + 1, 6), "R22706");
    EXPECT_EQ(decoded(),
              "code section 03 at 00000020: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 "
              "14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n"
              "tags at 00000020: 00 00 00 00 23 00 00 00 00 00 12 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00\n");
}

TEST_F(ObjectFixture, CodeInsideBlocks) {
    SymbolEntry& block = symbol("BUF", 0, SYM_UNCOMM_BLOCK | 2);
    block.object_index = 3;
    // The section stays set to 2 throughout. In the UNCOMM block it must give way to block number
    // 3, and in the COMM block it must come back as the place of the code.
    t->sections.current_section = 2;
    t->sections.in_block = true;
    t->sections.current_block = &block;
    t->sections.block_is_uncomm = true;
    write_relocatable_code(t.as(), record_of(4, {0xAA}, {0x14}));
    // In a COMM block the code is section code at the block offsets.
    t->sections.block_is_uncomm = false;
    write_relocatable_code(t.as(), record_of(6, {0xBB}));
    EXPECT_EQ(decoded(),
              "code block #0003 at 00000004: AA\ntags at 00000004: 14\n"
              "code section 02 at 00000006: BB\ntags at 00000006: 00\n");
}

// Only counter 4 is nonzero, so just one length record may follow the module and date records. Its
// checksum comes from 08+03+04+12, which is 21 and inverts to DE.
TEST_F(ObjectFixture, SectionLengthsOnlyForUsedSections) {
    t->sections.section_counters[4] = 0x12;
    write_object_header(t.as());
    std::string text = written();
    EXPECT_NE(text.find("\nR20803000400000012DE\n"), std::string::npos) << text;
    EXPECT_EQ(decoded(), "module \"VORK6809\"\ndate \"Sun Jan 04 17:45:21 2004\"\nsection 04 length 00000012\n");
}

// The counters are set out of order to show that the records follow the section number. A counter
// of -1 is written as FFFFFFFF, so a length counts as used when it is nonzero, not when it is
// positive.
TEST_F(ObjectFixture, AllSectionLengthsInAscendingOrder) {
    t->sections.section_counters[15] = 1;
    t->sections.section_counters[0] = 0x100;
    t->sections.section_counters[1] = -1;
    write_object_header(t.as());
    std::string text = decoded();
    EXPECT_NE(text.find("section 00 length 00000100\nsection 01 length FFFFFFFF\nsection 0F length 00000001\n"),
              std::string::npos)
        << text;
}

// Numbered in name order, byte-wise: ALPHA 0, BETA 1, alpha 2; block records come first.
TEST_F(ObjectFixture, SymbolNumberingAndHeaderOrder) {
    // The names are defined out of order so that the numbers can only come from sorting. INBETA
    // takes 2 and Ublk takes 3, LOCAL gets no number because it is neither external, public nor a
    // block, and alpha therefore ends up as 4.
    symbol("alpha", 0x10, 4 | SYM_DEFINED | SYM_PUBLIC);
    symbol("ALPHA", 0, 1 | SYM_EXTERNAL | SYM_DEFINED);
    SymbolEntry& beta = symbol("BETA", 6, 3 | SYM_DEFINED | SYM_REDEFINABLE | SYM_COMM_BLOCK);
    symbol("LOCAL", 7, 4 | SYM_DEFINED);
    SymbolEntry& in_beta = symbol("INBETA", 2, 3 | SYM_DEFINED | SYM_IN_COMM | SYM_PUBLIC);
    // The link to the block supplies the "in block #0001" part of INBETA's public record, so BETA
    // must have its number by the time that record is written.
    in_beta.block = &beta;
    symbol("Ublk", 9, 5 | SYM_DEFINED | SYM_REDEFINABLE | SYM_UNCOMM_BLOCK);
    write_object_header(t.as());
    EXPECT_EQ(decoded(),
              "module \"VORK6809\"\n"
              "date \"Sun Jan 04 17:45:21 2004\"\n"
              "comm block #0001 \"BETA\" length 00000006 flags 00000543\n"
              "uncomm block #0003 \"Ublk\" length 00000009 flags 00100145\n"
              "external #0000 \"ALPHA\" flags 00000051\n"
              "public #0002 in block #0001 \"INBETA\" value 00000002 flags 00200063\n"
              "public #0004 \"alpha\" value 00000010 flags 00000064\n");
    // LOCAL keeps the initial 0, which is also ALPHA's real number, so an index of 0 does not by
    // itself tell whether a symbol was numbered.
    EXPECT_EQ(find_symbol(t.as(), "LOCAL")->object_index, 0);
    EXPECT_EQ(find_symbol(t.as(), "alpha")->object_index, 4);
}

// A symbol defined here and also marked external has a value to offer, so the public record wins.
// Its flags, hex 74, still carry the external bit along with section 4.
TEST_F(ObjectFixture, ExternalThatIsAlsoPublicGetsOnePublicRecord) {
    symbol("BOTH", 3, 4 | SYM_DEFINED | SYM_EXTERNAL | SYM_PUBLIC);
    write_object_header(t.as());
    std::string text = decoded();
    EXPECT_NE(text.find("public #0000 \"BOTH\" value 00000003 flags 00000074\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("external"), std::string::npos) << text;
}

TEST_F(ObjectFixture, WordReferenceToExternal) {
    SymbolEntry& ext = symbol("EXT", 0, SYM_EXTERNAL | SYM_DEFINED);
    ext.object_index = 1;
    t->sections.current_section = 4;
    t->emit.location_counter = 2;
    t->eval.last_expr = ExprValue{0, &ext, nullptr, ext.flags, false};
    write_reference_record(t.as(), true, 0);
    // After type 06 and subtype 01 come the section 04, the address 00000002, the addend 0000 and
    // last the symbol number 0001. Those eleven bytes and the checksum give the length 0C. The sum
    // 0C+06+01+04+02+01 is 1A, which inverts to E5.
    EXPECT_EQ(written(), "R20C0601040000000200000001E5\n");
}

// Subtype by attributes and width: block 3/4, branch 6/5, plain external 1/2.
TEST_F(ObjectFixture, ReferenceSubtypes) {
    SymbolEntry& ext = symbol("EXT", 0, SYM_EXTERNAL | SYM_DEFINED);
    SymbolEntry& blk = symbol("BLK", 8, SYM_COMM_BLOCK | SYM_REDEFINABLE | SYM_DEFINED | 2);
    SymbolEntry& lab = symbol("LAB", 4, SYM_IN_UNCOMM | SYM_DEFINED | 2);
    // The three numbers 7, 9 and later 5 are all different, so the decoded text shows whether a
    // record took its number from the symbol, from the symbol's block or from the block being
    // assembled.
    ext.object_index = 7;
    blk.object_index = 9;
    struct Case {
        SymbolEntry* symbol;
        SymbolEntry* block;
        uint32_t flags;
        bool word;
        uint16_t addend;
        const char* expected;
    } cases[] = {
        {&ext, nullptr, SYM_EXTERNAL, true, 0x1234, "word external #0007 section 03 at 00000100 addend 1234\n"},
        {&ext, nullptr, SYM_EXTERNAL, false, 0x12, "byte external #0007 section 03 at 00000100 addend 12\n"},
        {&ext, nullptr, SYM_EXTERNAL | EXPR_PC_RELATIVE, true, 0xFFFE,
         "word branch external #0007 section 03 at 00000100 addend FFFE\n"},
        {&ext, nullptr, SYM_EXTERNAL | EXPR_PC_RELATIVE, false, 0x05,
         "byte branch external #0007 section 03 at 00000100 addend 05\n"},
        {&lab, &blk, SYM_IN_UNCOMM | 2, true, 4, "word block #0009 section 03 at 00000100 addend 0004\n"},
        {&lab, &blk, SYM_IN_COMM | 2, false, 4, "byte block #0009 section 03 at 00000100 addend 04\n"},
        // The block wins over an external symbol and over the branch mark.
        {&ext, &blk, SYM_IN_COMM | SYM_EXTERNAL | EXPR_PC_RELATIVE, true, 1,
         "word block #0009 section 03 at 00000100 addend 0001\n"},
    };
    t->sections.current_section = 3;
    t->emit.location_counter = 0x100;
    for (const Case& c : cases) {
        // Clearing the string leaves just the next record to compare; the earlier ones were
        // already flushed by decoded().
        object.clear();
        t->eval.last_expr = ExprValue{c.addend, c.symbol, c.block, c.flags, false};
        write_reference_record(t.as(), c.word, c.addend);
        EXPECT_EQ(decoded(), c.expected);
    }
    // Inside an UNCOMM block the field is placed by the block (subtypes 7 to 12); inside a
    // COMM block it keeps its section.
    SymbolEntry& uncomm = symbol("UBLK", 0x200, SYM_UNCOMM_BLOCK | SYM_REDEFINABLE | SYM_DEFINED | 3);
    uncomm.object_index = 5;
    t->sections.in_block = true;
    t->sections.current_block = &uncomm;
    // All seven cases run again in both kinds of block. Only the place of the field may change,
    // never the symbol or block it refers to.
    for (bool is_uncomm : {true, false}) {
        t->sections.block_is_uncomm = is_uncomm;
        for (const Case& c : cases) {
            object.clear();
            t->eval.last_expr = ExprValue{c.addend, c.symbol, c.block, c.flags, false};
            write_reference_record(t.as(), c.word, c.addend);
            std::string expected = c.expected;
            // The ten characters of "section 03" become the current block, so "word block #0009
            // section 03" turns into "word block #0009 block #0005": first the block referred to,
            // then the block that holds the field.
            if (is_uncomm) expected.replace(expected.find("section 03"), 10, "block #0005");
            EXPECT_EQ(decoded(), expected);
        }
    }
}

// The flags say the value lies in a COMM block but no block is attached, so there is no number to
// write. Both the word and the byte form must report this and leave the object file untouched,
// which makes two errors.
TEST_F(ObjectFixture, BlockValueWithoutBlockWritesNoRecord) {
    SymbolEntry& lab = symbol("LAB", 4, SYM_IN_COMM | SYM_DEFINED | 2);
    t->eval.last_expr = ExprValue{4, &lab, nullptr, lab.flags, false};
    t->input.line_number = 12;
    write_reference_record(t.as(), true, 4);
    write_reference_record(t.as(), false, 4);
    EXPECT_EQ(written(), "");
    EXPECT_NE(t.out().find("***** 00012 (00012) ERROR  - Block-relative value outside its block"),
              std::string::npos)
        << t.out();
    EXPECT_EQ(t->diag.error_count, 2);
}

TEST_F(ObjectFixture, EndRecords) {
    write_relocatable_end(t.as());
    // Without a start address the record holds only the type 02 and the checksum: 02+02 is 04,
    // which inverts to FB.
    EXPECT_EQ(written(), "R90202FB\n");

    object.clear();
    t->directives.start_given = true;
    // A start address of 0 is still written, so start_given decides whether there is one, not the
    // value.
    t->directives.start_address = 0;
    t->directives.start_flags = 4 | SYM_DEFINED | SYM_DEFINED_PASS2;
    write_relocatable_end(t.as());
    // Type 00 is followed by section 04 and the 32-bit address. The defined bits in start_flags do
    // not reach the record; only the section number does.
    EXPECT_EQ(written(), "R907000400000000F4\n");

    object.clear();
    SymbolEntry& blk = symbol("BLK", 8, SYM_UNCOMM_BLOCK | SYM_REDEFINABLE | SYM_DEFINED | 2);
    // A number above 255 shows that both bytes of the block number are written, high byte first.
    blk.object_index = 0x0102;
    t->directives.start_address = 0x1234;
    t->directives.start_flags = 2 | SYM_IN_UNCOMM;
    t->directives.start_block = &blk;
    write_relocatable_end(t.as());
    EXPECT_EQ(decoded(), "end block #0102 start 00001234\n");
    EXPECT_EQ(t->diag.error_count, 0);
}

// check_start_block reports the start address that has lost its block, and the end record written
// afterwards is the plain one without an address. The later calls must add no further error.
TEST_F(ObjectFixture, StartAddressInBlockWithoutBlockIsReportedAndDropped) {
    t->directives.start_given = true;
    t->directives.start_address = 6;
    t->directives.start_flags = 3 | SYM_IN_COMM;
    t->input.line_number = 9;
    check_start_block(t.as());
    EXPECT_NE(t.out().find("***** 00009 (00000) ERROR  - Block-relative value outside its block\n"),
              std::string::npos)
        << t.out();
    write_relocatable_end(t.as());
    EXPECT_EQ(written(), "R90202FB\n");
    EXPECT_EQ(t->diag.error_count, 1);

    // With its block, or relative to a section, the start address is fine.
    SymbolEntry& blk = symbol("BLK", 8, SYM_COMM_BLOCK | SYM_REDEFINABLE | SYM_DEFINED | 3);
    t->directives.start_block = &blk;
    check_start_block(t.as());
    t->directives.start_block = nullptr;
    t->directives.start_flags = 3;
    check_start_block(t.as());
    EXPECT_EQ(t->diag.error_count, 1);
}

// A text that would overflow the length byte is cut to 251 characters and its 0.
TEST_F(ObjectFixture, LongTextsAreCutToFitTheLengthByte) {
    std::string text(300, 'x');
    write_text_record(t.as(), 2, 1, text);
    std::string line = written();
    // Length FF is the largest the byte can hold: type, subtype, 251 characters, the ending 0 and
    // the checksum make 255.
    EXPECT_EQ(line.substr(0, 8), "R2FF0201");
    EXPECT_EQ(decoded(), "ident \"" + std::string(251, 'x') + "\"\n");
}

// The fixture starts in pass 2 and is switched to pass 1 here. The state is filled in so that the
// writers have something to write, which means the empty result can only come from the pass.
TEST_F(ObjectFixture, NothingIsWrittenInPassOne) {
    SymbolEntry& ext = symbol("EXT", 0, SYM_EXTERNAL | SYM_DEFINED);
    t->run.pass = 1;
    t->eval.last_expr = ExprValue{0, &ext, nullptr, ext.flags, false};
    t->sections.section_counters[4] = 3;
    write_object_header(t.as());
    write_relocatable_code(t.as(), record_of(0, {1, 2}));
    write_reference_record(t.as(), true, 0);
    write_text_record(t.as(), 2, 1, "ID");
    write_r2_record(t.as(), 3, 0, {});
    write_relocatable_end(t.as());
    EXPECT_EQ(written(), "");
}

// The decoder itself must catch a broken length, checksum and layout.
TEST(RoDecoder, RejectsBrokenRecords) {
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {
        {"R20802005445535400B4\n", "bad checksum"},
        {"R20902005445535400B5\n", "length byte"},
        {"R20802005445535400b5\n", "hexadecimal digit"},
        {"R907000400000000F4", "no newline"},
        {"R209040400000000860167\nR90202FB\n", "not followed by its tags"},
        {"R2090600000000000000F0\n", "without a code record"},
        {"R20803000400000012DE\nR90202FB\nR20803000400000012DE\n", "after the end record"},
        {"R207030004000000F1\n", "fields shorter"},
        {"S1060100010203F2\n", "not an R2 or R9"},
    };
    // Most rows break one property of an otherwise valid record or sequence. The length row still
    // has eight bytes after a length of 09, and the row with short fields has a correct length and
    // checksum but only three bytes where the section length needs four.
    for (const Case& c : cases) {
        RoDecoded d = decode_ro(c.text);
        EXPECT_FALSE(d.ok) << c.text;
        EXPECT_NE(d.text.find(c.fault), std::string::npos) << c.text << " -> " << d.text;
    }
    // The same kinds of record in a valid order must pass, so the rejections above can't come from
    // a decoder that refuses everything.
    RoDecoded good = decode_ro("R20802005445535400B5\nR209040400000000860167\nR2090600000000000000F0\nR90202FB\n");
    EXPECT_TRUE(good.ok) << good.text;
    EXPECT_EQ(good.text, "module \"TEST\"\ncode section 04 at 00000000: 86 01\ntags at 00000000: 00 00\nend\n");
}

// Symbol numbers are 16 bits wide: 65536 numbered symbols fit, one more cannot be written.
TEST_F(ObjectFixture, SymbolNumbersStopAtSixteenBits) {
    char name[SYMBOL_LENGTH + 1];
    for (int i = 0; i < 65536; ++i) {
        // Five digits with leading zeros make the name order equal to the number order, so E65535
        // must receive the number 65535.
        std::snprintf(name, sizeof name, "E%05d", i);
        define_symbol(t.as(), name, 0, SYM_EXTERNAL | SYM_DEFINED, 1);
    }
    write_object_header(t.as());
    EXPECT_EQ(find_symbol(t.as(), "E65535")->object_index, 65535);
    RoDecoded d = decode_ro(written());
    EXPECT_TRUE(d.ok);
    // The two extra records are the module name and the date; all section counters are 0, so no
    // length records are added.
    EXPECT_EQ(d.records.size(), 2u + 65536u);

    // One more public symbol makes 65537 to be numbered, and the last would need 65536, which does
    // not fit into 16 bits. The run must end with a fatal error instead of letting the number wrap
    // to 0.
    define_symbol(t.as(), "F", 0, SYM_PUBLIC | SYM_DEFINED, 1);
    EXPECT_THROW(write_object_header(t.as()), FatalError);
    EXPECT_NE(t.out().find("Too many external, public and block symbols"), std::string::npos);
}

namespace {

// An item without an expression is a plain 0: it must not inherit the external of the item
// before it (which would write a second reference record for a field that holds no symbol).
TEST(RelocatableRecords, AnEmptyItemAfterAnExternalIsAbsolute) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"m.asm"},
                                          {{"m.asm", " XREF EXT\n PSCT\n FDB EXT\n FDB\n FCB\n"}});
    ASSERT_EQ(r.status, 0) << r.out;
    RoDecoded ro = decode_ro(r.files["m.ro"]);
    ASSERT_TRUE(ro.ok) << ro.text;
    int references = 0;
    bool zero_bytes_in_code = false;
    for (const RoRecord& rec : ro.records) {
        // Type 6 serves both tag and reference records. The first field is the subtype, and 0
        // means tags, so only nonzero subtypes are counted.
        if (rec.letter == '2' && rec.type == 6 && !rec.fields.empty() && rec.fields[0] != 0) ++references;
        // The three zero bytes at PSCT offset 2 are ordinary code.
        if (rec.letter == '2' && rec.type == 4 && rec.fields == std::vector<uint8_t>{4, 0, 0, 0, 2, 0, 0, 0})
            zero_bytes_in_code = true;
    }
    // The one reference belongs to FDB EXT at offset 0. The empty FDB adds two zero bytes at
    // offset 2 and the empty FCB adds one, which gives the three zeros looked for above.
    EXPECT_EQ(references, 1) << ro.text;
    EXPECT_TRUE(zero_bytes_in_code) << ro.text;
}

}  // namespace

// A block name stands for the block's length in this module, which no relocation makes right
// once the linker has laid out the block: it is refused wherever it would reach the object file.
// A value inside the block, by its own label or by a name made with EQU, is a block reference.
TEST(RelocatableRecords, BlockNameAsAValueIsRefused) {
    // BLK is 3 bytes long, HEAD lies at 0 and TAIL at 2. Refused cases still produce code from the
    // length, such as 8E 00 03 for LDX #BLK, but without a reference record; BRA gets the offset
    // FE, a branch to itself. SIZE shows that EQU does not hide the block name. RMB BLK is
    // accepted because it only reserves space and puts no value into the object.
    const RelocatableCase cases[] = {
        {" LDX #BLK", "Block name used as a value;",
         "code section 04 at 00000000: 8E 00 03\ntags at 00000000: 00 00 00\n"},
        {" FDB BLK-HEAD", "Block name used as a value;",
         "code section 04 at 00000000: 00 03\ntags at 00000000: 00 00\n"},
        {" FCB SIZE", "Block name used as a value;", "code section 04 at 00000000: 03\ntags at 00000000: 00\n"},
        {" FILL BLK,2", "Block name used as a value;",
         "code section 04 at 00000000: 03 03\ntags at 00000000: 00 00\n"},
        {" BRA BLK", "Block name used as a value;", "code section 04 at 00000000: 20 FE\ntags at 00000000: 00 00\n"},
        {" LDX #HEAD+1", "",
         "code section 04 at 00000000: 8E\ntags at 00000000: 00\n"
         "word block #0000 section 04 at 00000001 addend 0001\n"},
        {" FDB TAIL", "", "word block #0000 section 04 at 00000000 addend 0002\n"},
        {" RMB BLK", "", ""},
    };
    expect_relocatable_cases(m6809_backend, "vork6809",
                             "BLK COMM DSCT\nHEAD RMB 2\nTAIL RMB 1\n PSCT\nSIZE EQU BLK\n", cases);
}
