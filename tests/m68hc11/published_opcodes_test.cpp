// A second, independent 68HC11 instruction list written from the CPU's published opcode map,
// with the opcode bytes (prebyte included) and cycle count of every addressing mode, checked
// against the production table and the encoder.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "targets/m68hc11/m68hc11.h"
#include "tests/support/statement_runner.h"

namespace {

// Per mnemonic: a kind letter, then "opcode:cycles" per mode, "-" where the mode does not exist.
//   i  inherent: one form
//   r  relative branch: one form
//   a  8-bit immediate, direct, extended, ,X, ,Y
//   w  16-bit immediate, direct, extended, ,X, ,Y
//   s  store: direct, extended, ,X, ,Y (immediate refused)
//   m  read-modify-write: extended, ,X, ,Y
//   b  bit set/clear: direct, ,X, ,Y
//   t  bit test and branch: direct, ,X, ,Y
std::map<std::string, std::string> published_68hc11() {
    std::map<std::string, std::string> m;
    // Each name in the list gets the same forms string, so alternative spellings such as "asl" and
    // "lsl" must assemble to identical bytes and cycles. The assignment replaces an existing
    // entry: a name added twice keeps only its last string, with no failure to show it.
    auto add = [&](std::initializer_list<const char*> names, const char* forms) {
        for (const char* n : names) m[n] = forms;
    };
    add({"aba"}, "i 1B:2");
    add({"abx"}, "i 3A:3");
    add({"aby"}, "i 183A:4");
    // The position of a field decides its mode, so the order must follow the kind letter. For kind
    // "a" this row reads: ADCA #$12 is 89 12 in 2 cycles, and ADCA $12,Y is 18 A9 12 in 5. The ,Y
    // form is the ,X opcode A9 with the prebyte 18 in front and one cycle more.
    add({"adca"}, "a 89:2 99:3 B9:4 A9:4 18A9:5");
    add({"adcb"}, "a C9:2 D9:3 F9:4 E9:4 18E9:5");
    add({"adda"}, "a 8B:2 9B:3 BB:4 AB:4 18AB:5");
    add({"addb"}, "a CB:2 DB:3 FB:4 EB:4 18EB:5");
    add({"addd"}, "w C3:4 D3:5 F3:6 E3:6 18E3:7");
    add({"anda"}, "a 84:2 94:3 B4:4 A4:4 18A4:5");
    add({"andb"}, "a C4:2 D4:3 F4:4 E4:4 18E4:5");
    add({"asl", "lsl"}, "m 78:6 68:6 1868:7");
    add({"asla", "lsla"}, "i 48:2");
    add({"aslb", "lslb"}, "i 58:2");
    add({"asld", "lsld"}, "i 05:3");
    add({"asr"}, "m 77:6 67:6 1867:7");
    add({"asra"}, "i 47:2");
    add({"asrb"}, "i 57:2");
    add({"bcc", "bhs"}, "r 24:3");
    add({"bcs", "blo"}, "r 25:3");
    add({"beq"}, "r 27:3");
    add({"bge"}, "r 2C:3");
    add({"bgt"}, "r 2E:3");
    add({"bhi"}, "r 22:3");
    add({"ble"}, "r 2F:3");
    add({"bls"}, "r 23:3");
    add({"blt"}, "r 2D:3");
    add({"bmi"}, "r 2B:3");
    add({"bne"}, "r 26:3");
    add({"bpl"}, "r 2A:3");
    add({"bra"}, "r 20:3");
    add({"brn"}, "r 21:3");
    // Unlike the other relative branches, which take 3 cycles, this one takes 6.
    add({"bsr"}, "r 8D:6");
    add({"bvc"}, "r 28:3");
    add({"bvs"}, "r 29:3");
    add({"bclr"}, "b 15:6 1D:7 181D:8");
    add({"bset"}, "b 14:6 1C:7 181C:8");
    add({"brclr"}, "t 13:6 1F:7 181F:8");
    add({"brset"}, "t 12:6 1E:7 181E:8");
    add({"bita"}, "a 85:2 95:3 B5:4 A5:4 18A5:5");
    add({"bitb"}, "a C5:2 D5:3 F5:4 E5:4 18E5:5");
    add({"cba"}, "i 11:2");
    add({"clc"}, "i 0C:2");
    add({"cli"}, "i 0E:2");
    add({"clr"}, "m 7F:6 6F:6 186F:7");
    add({"clra"}, "i 4F:2");
    add({"clrb"}, "i 5F:2");
    add({"clv"}, "i 0A:2");
    add({"cmpa"}, "a 81:2 91:3 B1:4 A1:4 18A1:5");
    add({"cmpb"}, "a C1:2 D1:3 F1:4 E1:4 18E1:5");
    add({"com"}, "m 73:6 63:6 1863:7");
    add({"coma"}, "i 43:2");
    add({"comb"}, "i 53:2");
    // The prebyte changes within the row: 1A for the first four modes, CD for ,Y. It therefore has
    // to be written out for each mode and cannot be derived from the ,X form as in the accumulator
    // rows.
    add({"cpd", "cmpd"}, "w 1A83:5 1A93:6 1AB3:7 1AA3:7 CDA3:7");
    add({"cpx", "cmpx"}, "w 8C:4 9C:5 BC:6 AC:6 CDAC:7");
    // Here ,X is the odd one out, with 1A where the other modes have 18. LDY and STY follow the
    // same pattern, while CPX, LDX and STX need a prebyte only for ,Y, and there it is CD.
    add({"cpy", "cmpy"}, "w 188C:5 189C:6 18BC:7 1AAC:7 18AC:7");
    add({"daa"}, "i 19:2");
    add({"dec"}, "m 7A:6 6A:6 186A:7");
    add({"deca"}, "i 4A:2");
    add({"decb"}, "i 5A:2");
    add({"des"}, "i 34:3");
    add({"dex"}, "i 09:3");
    add({"dey"}, "i 1809:4");
    add({"eora"}, "a 88:2 98:3 B8:4 A8:4 18A8:5");
    add({"eorb"}, "a C8:2 D8:3 F8:4 E8:4 18E8:5");
    add({"fdiv"}, "i 03:41");
    add({"idiv"}, "i 02:41");
    add({"inc"}, "m 7C:6 6C:6 186C:7");
    add({"inca"}, "i 4C:2");
    add({"incb"}, "i 5C:2");
    add({"ins"}, "i 31:3");
    add({"inx"}, "i 08:3");
    add({"iny"}, "i 1808:4");
    add({"jmp"}, "m 7E:3 6E:3 186E:4");
    // Listed under the store kind because it has the same set of modes: a direct form but no
    // immediate one. The immediate check in the last test therefore covers it too. JMP has no
    // direct form either, so it is of kind "m".
    add({"jsr"}, "s 9D:5 BD:6 AD:6 18AD:7");
    add({"ldaa", "lda"}, "a 86:2 96:3 B6:4 A6:4 18A6:5");
    add({"ldab", "ldb"}, "a C6:2 D6:3 F6:4 E6:4 18E6:5");
    add({"ldd", "ldad"}, "w CC:3 DC:4 FC:5 EC:5 18EC:6");
    add({"lds"}, "w 8E:3 9E:4 BE:5 AE:5 18AE:6");
    add({"ldx"}, "w CE:3 DE:4 FE:5 EE:5 CDEE:6");
    add({"ldy"}, "w 18CE:4 18DE:5 18FE:6 1AEE:6 18EE:6");
    add({"lsr"}, "m 74:6 64:6 1864:7");
    add({"lsra"}, "i 44:2");
    add({"lsrb"}, "i 54:2");
    add({"lsrd"}, "i 04:3");
    add({"mul"}, "i 3D:10");
    add({"neg"}, "m 70:6 60:6 1860:7");
    add({"nega"}, "i 40:2");
    add({"negb"}, "i 50:2");
    add({"nop"}, "i 01:2");
    add({"oraa", "ora"}, "a 8A:2 9A:3 BA:4 AA:4 18AA:5");
    add({"orab", "orb"}, "a CA:2 DA:3 FA:4 EA:4 18EA:5");
    add({"psha"}, "i 36:3");
    add({"pshb"}, "i 37:3");
    add({"pshx"}, "i 3C:4");
    add({"pshy"}, "i 183C:5");
    add({"pula"}, "i 32:4");
    add({"pulb"}, "i 33:4");
    add({"pulx"}, "i 38:5");
    add({"puly"}, "i 1838:6");
    add({"rol"}, "m 79:6 69:6 1869:7");
    add({"rola"}, "i 49:2");
    add({"rolb"}, "i 59:2");
    add({"ror"}, "m 76:6 66:6 1866:7");
    add({"rora"}, "i 46:2");
    add({"rorb"}, "i 56:2");
    add({"rti"}, "i 3B:12");
    add({"rts"}, "i 39:5");
    add({"sba"}, "i 10:2");
    add({"sbca"}, "a 82:2 92:3 B2:4 A2:4 18A2:5");
    add({"sbcb"}, "a C2:2 D2:3 F2:4 E2:4 18E2:5");
    add({"sec"}, "i 0D:2");
    add({"sei"}, "i 0F:2");
    add({"sev"}, "i 0B:2");
    add({"staa", "sta"}, "s 97:3 B7:4 A7:4 18A7:5");
    add({"stab", "stb"}, "s D7:3 F7:4 E7:4 18E7:5");
    add({"std", "stad"}, "s DD:4 FD:5 ED:5 18ED:6");
    add({"stop"}, "i CF:2");
    add({"sts"}, "s 9F:4 BF:5 AF:5 18AF:6");
    add({"stx"}, "s DF:4 FF:5 EF:5 CDEF:6");
    add({"sty"}, "s 18DF:5 18FF:6 1AEF:6 18EF:6");
    add({"suba"}, "a 80:2 90:3 B0:4 A0:4 18A0:5");
    add({"subb"}, "a C0:2 D0:3 F0:4 E0:4 18E0:5");
    add({"subd"}, "w 83:4 93:5 B3:6 A3:6 18A3:7");
    add({"swi"}, "i 3F:14");
    add({"tab"}, "i 16:2");
    add({"tap"}, "i 06:2");
    add({"tba"}, "i 17:2");
    add({"tpa"}, "i 07:2");
    add({"tst"}, "m 7D:6 6D:6 186D:7");
    add({"tsta"}, "i 4D:2");
    add({"tstb"}, "i 5D:2");
    add({"tsx"}, "i 30:3");
    add({"tsy"}, "i 1830:4");
    add({"txs"}, "i 35:3");
    add({"tys"}, "i 1835:4");
    add({"wai"}, "i 3E:14");
    add({"xgdx"}, "i 8F:3");
    add({"xgdy"}, "i 188F:4");
    return m;
}

// "18A9" as "18 A9".
std::string spaced(const std::string& hex) {
    std::string s;
    // Expects whole bytes, that is an even number of digits. The result has no leading or trailing
    // blank, so that an operand tail, which brings its own leading blank, can be appended and the
    // whole compared with hex_bytes().
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        if (!s.empty()) s += ' ';
        s += hex.substr(i, 2);
    }
    return s;
}

// One statement to assemble: the operand text to put after the mnemonic, all bytes of the
// instruction in the format of hex_bytes(), and its cycle count.
struct Expected {
    std::string operand;
    std::string bytes;
    int cycles;
};

// The statements of one mnemonic with the bytes each must give at $1000.
std::vector<Expected> expected_forms(const std::string& forms) {
    std::istringstream in(forms);
    std::string kind;
    in >> kind;
    // The two lists run in parallel, in the order of the fields in the forms string. A tail holds
    // the bytes after the opcode. An unknown kind letter leaves both empty, which the last check
    // below reports.
    std::vector<std::string> operands, tails;
    if (kind == "i") operands = {""}, tails = {""};
    // The displacement counts from the end of the instruction. A branch to itself is 2 bytes long,
    // so it needs -2, which is FE.
    if (kind == "r") operands = {"*"}, tails = {" FE"};
    // The size of the address selects the mode: $12 fits in one byte and takes the direct form,
    // $1234 needs two and takes the extended form.
    if (kind == "a") operands = {"#$12", "$12", "$1234", "$12,X", "$12,Y"}, tails = {" 12", " 12", " 12 34", " 12", " 12"};
    if (kind == "w") operands = {"#$1234", "$12", "$1234", "$12,X", "$12,Y"}, tails = {" 12 34", " 12", " 12 34", " 12", " 12"};
    if (kind == "s") operands = {"$12", "$1234", "$12,X", "$12,Y"}, tails = {" 12", " 12 34", " 12", " 12"};
    if (kind == "m") operands = {"$1234", "$12,X", "$12,Y"}, tails = {" 12 34", " 12", " 12"};
    if (kind == "b") operands = {"$12 $34", "$12,X $34", "$12,Y $34"}, tails = {" 12 34", " 12 34", " 12 34"};
    // The target is again the instruction itself. The direct and ,X forms are 4 bytes long, giving
    // -4 or FC; the ,Y form has a prebyte and is 5 bytes long, giving -5 or FB.
    if (kind == "t") operands = {"$12 $34 *", "$12,X $34 *", "$12,Y $34 *"}, tails = {" 12 34 FC", " 12 34 FC", " 12 34 FB"};
    std::vector<Expected> out;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        std::string form;
        in >> form;
        const std::size_t colon = form.find(':');
        // For the first mode of CPD, "1A83:5" has its colon at 4, so the bytes are "1A 83" plus "
        // 12 34" and the cycles 5. If the string has fewer fields than its kind has modes, form
        // stays empty and stoi throws, so a short row cannot pass unnoticed.
        out.push_back({operands[i], spaced(form.substr(0, colon)) + tails[i], std::stoi(form.substr(colon + 1))});
    }
    std::string rest;
    // A field left over means that the row lists more modes than its kind has; without this check
    // the extra ones would be ignored.
    EXPECT_FALSE(in >> rest) << forms;
    EXPECT_FALSE(out.empty()) << forms;
    return out;
}

TEST(M68HC11Published, TableHoldsExactlyThePublishedMnemonics) {
    const auto published = published_68hc11();
    std::set<std::string> in_table;
    for (const OpcodeEntry& row : m68hc11_backend.primary_table) {
        // PSH A and PUL B are spellings of PSHA and PULB (see the encoder tests).
        if (row.mnemonic == "psh" || row.mnemonic == "pul") continue;
        // The names are collected so that the comparison runs both ways: this loop finds table
        // rows that are not published, the next one published names that have no row.
        in_table.insert(std::string(row.mnemonic));
        EXPECT_EQ(published.count(std::string(row.mnemonic)), 1u) << row.mnemonic;
    }
    for (const auto& [name, forms] : published) EXPECT_EQ(in_table.count(name), 1u) << name;
    // The set hides repeated rows, so the row count is fixed as well: 155 published names plus the
    // two spaced spellings skipped above.
    EXPECT_EQ(m68hc11_backend.primary_table.size(), 157u);
}

TEST(M68HC11Published, EveryModeGivesThePublishedBytesAndCycles) {
    for (const auto& [name, forms] : published_68hc11()) {
        for (const Expected& e : expected_forms(forms)) {
            const std::string statement = name + " " + e.operand;
            SCOPED_TRACE(statement);
            StatementResult r = assemble_statement(m68hc11_backend, statement);
            // Comparing the whole byte string also fixes the length and the choice of mode: a
            // direct address encoded as extended would fail here even if it reached the same
            // location.
            EXPECT_EQ(hex_bytes(r.bytes), e.bytes);
            EXPECT_EQ(r.cycles, e.cycles);
            EXPECT_EQ(r.errors, std::vector<std::string>{});
        }
    }
}

// The stores have no immediate form; the read-modify-write rows and JMP have no direct form.
TEST(M68HC11Published, MissingModesAreRefusedOrWidened) {
    for (const auto& [name, forms] : published_68hc11()) {
        SCOPED_TRACE(name);
        if (forms[0] == 's') {
            StatementResult r = assemble_statement(m68hc11_backend, name + " #$12");
            EXPECT_EQ(r.errors, std::vector<std::string>{"Immediate Addressing Illegal"});
            // Besides reporting the error, the encoder still emits the direct form, the first
            // field of a store row. STAA #$12 thus gives 97 12, the same bytes as STAA $12, and
            // the statement keeps its length.
            EXPECT_EQ(hex_bytes(r.bytes), expected_forms(forms)[0].bytes);
        }
        if (forms[0] == 'm') {
            StatementResult r = assemble_statement(m68hc11_backend, name + " $12");
            // Characters 2 and 3 are the opcode of the extended form, which comes first in an "m"
            // row and is a single byte in each of them. CLR $12 therefore gives 7F 00 12: the
            // page-zero address is widened to two bytes.
            EXPECT_EQ(hex_bytes(r.bytes), spaced(forms.substr(2, 2)) + " 00 12");
        }
    }
}

}  // namespace
