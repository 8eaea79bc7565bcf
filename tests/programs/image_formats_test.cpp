// The image formats of the three programs, each read back by an independent reader and
// compared with the S-records of the same program: srecord's tools for S-records with an S0
// header, Intel HEX and the raw binary, and a DECB decoder written here from the published
// block layout of the Color Computer's LOADM files.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sys/stat.h>

#include "tests/support/harness.h"

namespace {

const std::string bin = std::string(VORK_BINARY_DIR) + "/";

bool have_srecord() { return std::system("command -v srec_cat >/dev/null 2>&1 && command -v srec_cmp >/dev/null 2>&1") == 0; }

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Two stretches of code with a gap, and a start address that is not the lowest address.
struct CpuProgram {
    const char* program;
    const char* source;
    uint32_t code_bytes;  // the table and the code
};

const CpuProgram programs[] = {
    {"vork6809", "        NAM  SHOWCASE\n        ORG  $E000\nTABLE   FCB  1,2,3,4\nSTART   LDX  #TABLE\n"
                 "        LDA  ,X+\n        BNE  START\n        JMP  START\n        ORG  $E100\n"
                 "        FCC  /ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/\n        END  START\n", 4 + 10},
    {"vork6800", "        NAM  SHOWCASE\n        ORG  $C000\nTABLE   FCB  1,2,3,4\nSTART   LDX  #TABLE\n"
                 "        LDAA 0,X\n        BNE  START\n        JMP  START\n        ORG  $C100\n"
                 "        FCC  /ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/\n        END  START\n", 4 + 10},
    {"vork68hc11", "        NAM  SHOWCASE\n        ORG  $B600\nTABLE   FCB  1,2,3,4\nSTART   LDY  #TABLE\n"
                   "        LDAA 0,Y\n        BNE  START\n        JMP  START\n        ORG  $B700\n"
                   "        FCC  /ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/\n        END  START\n", 4 + 12},
};

// A DECB file: preamble blocks (00, length, load address, bytes) and one postamble
// (FF, 00 00, execution address), nothing after it.
struct DecbFile {
    std::map<uint32_t, uint8_t> memory;
    std::vector<std::pair<uint32_t, uint32_t>> blocks;  // address, length
    uint32_t exec = 0;
    std::string fault;
};

DecbFile decode_decb(const std::string& data) {
    DecbFile f;
    auto byte = [&](std::size_t i) { return static_cast<uint8_t>(data[i]); };
    std::size_t i = 0;
    while (i < data.size()) {
        if (i + 5 > data.size()) {
            f.fault = "block header cut short at " + std::to_string(i);
            return f;
        }
        uint32_t length = byte(i + 1) << 8 | byte(i + 2);
        uint32_t address = byte(i + 3) << 8 | byte(i + 4);
        if (byte(i) == 0xFF) {
            if (length != 0) f.fault = "postamble with a length";
            if (i + 5 != data.size()) f.fault = "bytes after the postamble";
            f.exec = address;
            return f;
        }
        if (byte(i) != 0x00) {
            f.fault = "block type " + std::to_string(byte(i));
            return f;
        }
        if (length == 0 || i + 5 + length > data.size()) {
            f.fault = "bad block length";
            return f;
        }
        f.blocks.emplace_back(address, length);
        for (uint32_t k = 0; k < length; ++k) f.memory[address + k] = byte(i + 5 + k);
        i += 5 + length;
    }
    f.fault = "no postamble";
    return f;
}

// The bytes of an S-record file by address, read by srec_cat into its own dump format.
std::map<uint32_t, uint8_t> srecord_memory(const std::string& dir, const std::string& file) {
    ProcessResult r = run_process("srec_cat " + file + " -o - -ascii_hex -line_length 48", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // The dump: STX, "$A" records naming an address, then the bytes as hex pairs, a "$S"
    // checksum record, ETX.
    std::map<uint32_t, uint8_t> memory;
    uint32_t address = 0;
    const std::string& t = r.out;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] == '$') {  // "$A" address or "$S" checksum, up to a comma
            std::size_t end = t.find(',', i);
            if (end == std::string::npos) break;
            if (t[i + 1] == 'A') address = static_cast<uint32_t>(std::stoul(t.substr(i + 2, end - i - 2), nullptr, 16));
            i = end + 1;
        } else if (std::isxdigit(static_cast<unsigned char>(t[i])) && i + 1 < t.size() &&
                   std::isxdigit(static_cast<unsigned char>(t[i + 1]))) {
            memory[address++] = static_cast<uint8_t>(std::stoul(t.substr(i, 2), nullptr, 16));
            i += 2;
        } else {
            ++i;
        }
    }
    return memory;
}

TEST(ImageFormats, EachFormatReadsBackAsTheSRecordsOfTheSameProgram) {
    if (!have_srecord()) GTEST_SKIP() << "srecord (srec_cat, srec_cmp, srec_info) is not installed";
    for (const CpuProgram& p : programs) {
        SCOPED_TRACE(p.program);
        std::string dir = make_temp_directory(std::string("formats-") + p.program);
        write_file(dir + "/prog.asm", p.source);
        const std::string run = bin + p.program + " ";
        ASSERT_EQ(run_process(run + "-o ref prog.asm", dir).status, 0);
        for (const char* format : {"s19+s0", "ihex", "bin", "decb"})
            ASSERT_EQ(run_process(run + "-F " + format + " -o " + format + " prog.asm", dir).status, 0) << format;
        const std::string ref = read_file(dir + "/ref.s19");
        const std::map<uint32_t, uint8_t> memory = srecord_memory(dir, "ref.s19");
        ASSERT_EQ(memory.size(), p.code_bytes + 36u);  // the table and the code, the text
        const uint32_t low = memory.begin()->first, high = memory.rbegin()->first;

        // S0 header: the S-records of the plain file after a header naming the module.
        const std::string s0 = read_file(dir + "/s19+s0.s19");
        EXPECT_EQ(s0.substr(s0.find('\n') + 1), ref);
        ProcessResult info = run_process("srec_info s19+s0.s19", dir);
        EXPECT_NE(info.out.find("Header: \"SHOWCASE\""), std::string::npos) << info.out;
        EXPECT_EQ(run_process("srec_cmp ref.s19 s19+s0.s19", dir).status, 0);

        // Intel HEX: the same bytes at the same addresses.
        ProcessResult hex = run_process("srec_cmp ref.s19 ihex.hex -intel", dir);
        EXPECT_EQ(hex.status, 0) << hex.out << hex.err;

        // Binary: lowest to highest address, the gap filled with $FF.
        char command[160];
        std::snprintf(command, sizeof command, "srec_cat ref.s19 -fill 0xFF 0x%X 0x%X -offset -0x%X -o expected.bin -binary",
                      low, high + 1, low);
        ASSERT_EQ(run_process(command, dir).status, 0);
        EXPECT_EQ(read_file(dir + "/bin.bin"), read_file(dir + "/expected.bin"));
        EXPECT_EQ(read_file(dir + "/bin.bin").size(), high - low + 1);

        // DECB: one block per stretch, every byte in place, the END address as exec address.
        DecbFile decb = decode_decb(read_file(dir + "/decb.bin"));
        EXPECT_EQ(decb.fault, "");
        EXPECT_EQ(decb.memory, memory);
        ASSERT_EQ(decb.blocks.size(), 2u);
        EXPECT_EQ(decb.blocks[0], std::make_pair(low, p.code_bytes));
        EXPECT_EQ(decb.blocks[1].second, 36u);
        EXPECT_EQ(decb.exec, low + 4);
        info = run_process("srec_info ref.s19", dir);
        std::snprintf(command, sizeof command, "Execution Start Address: %08X", decb.exec);
        EXPECT_NE(info.out.find(command), std::string::npos) << info.out;
    }
}

// --bin-range cuts or extends the image to exactly its addresses and --fill gives the gaps.
TEST(ImageFormats, BinaryRangeAndFill) {
    if (!have_srecord()) GTEST_SKIP() << "srecord (srec_cat) is not installed";
    std::string dir = make_temp_directory("bin-range");
    write_file(dir + "/prog.asm", "        ORG $1000\n        FCB 1,2\n        ORG $1010\n        FCB 3\n        ORG $2000\n"
                                  "        FCB 9\n        END\n");
    ASSERT_EQ(run_process(bin + "vork6809 prog.asm", dir).status, 0);
    ProcessResult r = run_process(bin + "vork6809 -F bin --fill=\\$5A --bin-range '$0FFE-$1011' -o rom prog.asm", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // The byte at $2000 is left out, and the run says so.
    EXPECT_NE(r.err.find("vork6809: warning: 1 code bytes lie outside the binary range $0FFE-$1011 and are left out"),
              std::string::npos)
        << r.err;
    ASSERT_EQ(run_process("srec_cat prog.s19 -crop 0x0FFE 0x1012 -fill 0x5A 0x0FFE 0x1012 -offset -0x0FFE "
                          "-o expected.bin -binary", dir).status, 0);
    EXPECT_EQ(read_file(dir + "/rom.bin"), read_file(dir + "/expected.bin"));
    EXPECT_EQ(read_file(dir + "/rom.bin"), std::string("ZZ\x01\x02") + std::string(14, 'Z') + "\x03Z");

    // An image has one byte an address: code assembled over earlier code replaces it, with a
    // warning (the S-records keep both, for a loader to take the last).
    write_file(dir + "/over.asm", "        ORG $1000\n        FCB 1,2,3\n        ORG $1001\n        FCB 9\n        END\n");
    r = run_process(bin + "vork6809 -F bin over.asm", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir + "/over.bin"), "\x01\x09\x03");
    EXPECT_NE(r.err.find("vork6809: warning: 1 code bytes replace earlier code at the same address (the first at $1001)"),
              std::string::npos)
        << r.err;
}

// Options that cannot be used stop the run before any file is written, with status 1.
TEST(ImageFormats, RefusedOptionsWriteNothing) {
    std::string dir = make_temp_directory("format-errors");
    write_file(dir + "/abs.asm", "        ORG $100\n        NOP\n        END\n");
    write_file(dir + "/rel.asm", "        PSCT\n        NOP\n        END\n");
    struct Case {
        const char* args;
        const char* message;
        const char* output;
    } cases[] = {
        {"-F bin rel.asm", "a relocatable module is written as a .ro object file, in no other format -- bin", "rel.ro"},
        {"-F s19+s0 rel.asm", "in no other format -- s19+s0", "rel.ro"},
        {"-F elf abs.asm", "unknown output format (known: s19, s19+s0, ihex, bin, decb) -- elf", "abs.s19"},
        {"--fill 0 abs.asm", "--fill applies to --format bin only -- s19", "abs.s19"},
        {"-F ihex --bin-range 0-1 abs.asm", "--bin-range applies to --format bin only -- ihex", "abs.hex"},
        {"-F bin --fill 256 abs.asm", "bad fill byte", "abs.bin"},
        {"-F bin --bin-range '$200-$100' abs.asm", "bad address range", "abs.bin"},
        {"-F bin --bin-range '$100' abs.asm", "bad address range", "abs.bin"},
        {"--symbols-format=nm --symbols s abs.asm", "unknown symbol file format (known: equ, map) -- nm", "abs.s19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ProcessResult r = run_process(bin + "vork6809 " + c.args, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists(dir + "/" + c.output));
    }
    // The default format with a relocatable module is its .ro file, as always.
    EXPECT_EQ(run_process(bin + "vork6809 -F s19 rel.asm", dir).status, 0);
    EXPECT_TRUE(exists(dir + "/rel.ro"));
}

}  // namespace
