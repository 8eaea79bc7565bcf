// The 6309's machine cycles of every documented opcode in its two modes (6809 emulation and
// native), and the cycles each indexed postbyte adds, for the listing after OPT h6309. In
// emulation mode every 6809 instruction takes its 6809 figure.
#include <algorithm>

#include "targets/m6809/classes.h"

namespace {

// How the rest of an instruction adds to its opcode's figure.
enum Extra : uint8_t {
    NONE,               // the figure is the instruction's
    INDEXED,            // + the postbyte's figure (the byte after the opcode)
    MASK_INDEXED,       // + the postbyte's figure (after the opcode and the mask)
    STACK,              // + one per byte stacked (the mask after the opcode)
    LONG_CONDITIONAL,   // emulation mode: + 1, the figure of the branch taken, as on the 6809
};

struct OpcodeCycles {
    uint16_t opcode;  // 0x10nn and 0x11nn on the prebyte pages
    uint8_t emulation;
    uint8_t native;
    Extra extra;
};

// clang-format off
// Sorted by opcode. Columns: opcode, emulation, native, addition.
constexpr std::array<OpcodeCycles, 436> opcode_cycles{{
    {0x0000,  6,  5, NONE            },  // NEG dir
    {0x0001,  6,  6, NONE            },  // OIM immdir
    {0x0002,  6,  6, NONE            },  // AIM immdir
    {0x0003,  6,  5, NONE            },  // COM dir
    {0x0004,  6,  5, NONE            },  // LSR dir
    {0x0005,  6,  6, NONE            },  // EIM immdir
    {0x0006,  6,  5, NONE            },  // ROR dir
    {0x0007,  6,  5, NONE            },  // ASR dir
    {0x0008,  6,  5, NONE            },  // ASL dir
    {0x0009,  6,  5, NONE            },  // ROL dir
    {0x000A,  6,  5, NONE            },  // DEC dir
    {0x000B,  4,  4, NONE            },  // TIM immdir
    {0x000C,  6,  5, NONE            },  // INC dir
    {0x000D,  6,  4, NONE            },  // TST dir
    {0x000E,  3,  2, NONE            },  // JMP dir
    {0x000F,  6,  5, NONE            },  // CLR dir
    {0x0012,  2,  1, NONE            },  // NOP inh
    {0x0013,  4,  3, NONE            },  // SYNC inh
    {0x0014,  4,  4, NONE            },  // SEXW inh
    {0x0016,  5,  4, NONE            },  // LBRA rel16
    {0x0017,  9,  7, NONE            },  // LBSR rel16
    {0x0019,  2,  1, NONE            },  // DAA inh
    {0x001A,  3,  3, NONE            },  // ORCC imm8
    {0x001C,  3,  3, NONE            },  // ANDCC imm8
    {0x001D,  2,  1, NONE            },  // SEX inh
    {0x001E,  8,  5, NONE            },  // EXG regreg
    {0x001F,  6,  4, NONE            },  // TFR regreg
    {0x0020,  3,  3, NONE            },  // BRA rel8
    {0x0021,  3,  3, NONE            },  // BRN rel8
    {0x0022,  3,  3, NONE            },  // BHI rel8
    {0x0023,  3,  3, NONE            },  // BLS rel8
    {0x0024,  3,  3, NONE            },  // BCC rel8
    {0x0025,  3,  3, NONE            },  // BCS rel8
    {0x0026,  3,  3, NONE            },  // BNE rel8
    {0x0027,  3,  3, NONE            },  // BEQ rel8
    {0x0028,  3,  3, NONE            },  // BVC rel8
    {0x0029,  3,  3, NONE            },  // BVS rel8
    {0x002A,  3,  3, NONE            },  // BPL rel8
    {0x002B,  3,  3, NONE            },  // BMI rel8
    {0x002C,  3,  3, NONE            },  // BGE rel8
    {0x002D,  3,  3, NONE            },  // BLT rel8
    {0x002E,  3,  3, NONE            },  // BGT rel8
    {0x002F,  3,  3, NONE            },  // BLE rel8
    {0x0030,  4,  4, INDEXED         },  // LEAX idx
    {0x0031,  4,  4, INDEXED         },  // LEAY idx
    {0x0032,  4,  4, INDEXED         },  // LEAS idx
    {0x0033,  4,  4, INDEXED         },  // LEAU idx
    {0x0034,  5,  4, STACK           },  // PSHS stack
    {0x0035,  5,  4, STACK           },  // PULS stack
    {0x0036,  5,  4, STACK           },  // PSHU stack
    {0x0037,  5,  4, STACK           },  // PULU stack
    {0x0039,  5,  4, NONE            },  // RTS inh
    {0x003A,  3,  1, NONE            },  // ABX inh
    {0x003B, 15, 17, NONE            },  // RTI inh
    {0x003C, 20, 22, NONE            },  // CWAI imm8
    {0x003D, 11, 10, NONE            },  // MUL inh
    {0x003F, 19, 21, NONE            },  // SWI inh
    {0x0040,  2,  1, NONE            },  // NEGA inh
    {0x0043,  2,  1, NONE            },  // COMA inh
    {0x0044,  2,  1, NONE            },  // LSRA inh
    {0x0046,  2,  1, NONE            },  // RORA inh
    {0x0047,  2,  1, NONE            },  // ASRA inh
    {0x0048,  2,  1, NONE            },  // ASLA inh
    {0x0049,  2,  1, NONE            },  // ROLA inh
    {0x004A,  2,  1, NONE            },  // DECA inh
    {0x004C,  2,  1, NONE            },  // INCA inh
    {0x004D,  2,  1, NONE            },  // TSTA inh
    {0x004F,  2,  1, NONE            },  // CLRA inh
    {0x0050,  2,  1, NONE            },  // NEGB inh
    {0x0053,  2,  1, NONE            },  // COMB inh
    {0x0054,  2,  1, NONE            },  // LSRB inh
    {0x0056,  2,  1, NONE            },  // RORB inh
    {0x0057,  2,  1, NONE            },  // ASRB inh
    {0x0058,  2,  1, NONE            },  // ASLB inh
    {0x0059,  2,  1, NONE            },  // ROLB inh
    {0x005A,  2,  1, NONE            },  // DECB inh
    {0x005C,  2,  1, NONE            },  // INCB inh
    {0x005D,  2,  1, NONE            },  // TSTB inh
    {0x005F,  2,  1, NONE            },  // CLRB inh
    {0x0060,  6,  6, INDEXED         },  // NEG idx
    {0x0061,  7,  7, MASK_INDEXED    },  // OIM immidx
    {0x0062,  7,  7, MASK_INDEXED    },  // AIM immidx
    {0x0063,  6,  6, INDEXED         },  // COM idx
    {0x0064,  6,  6, INDEXED         },  // LSR idx
    {0x0065,  7,  7, MASK_INDEXED    },  // EIM immidx
    {0x0066,  6,  6, INDEXED         },  // ROR idx
    {0x0067,  6,  6, INDEXED         },  // ASR idx
    {0x0068,  6,  6, INDEXED         },  // ASL idx
    {0x0069,  6,  6, INDEXED         },  // ROL idx
    {0x006A,  6,  6, INDEXED         },  // DEC idx
    {0x006B,  5,  5, MASK_INDEXED    },  // TIM immidx
    {0x006C,  6,  6, INDEXED         },  // INC idx
    {0x006D,  6,  5, INDEXED         },  // TST idx
    {0x006E,  3,  3, INDEXED         },  // JMP idx
    {0x006F,  6,  6, INDEXED         },  // CLR idx
    {0x0070,  7,  6, NONE            },  // NEG ext
    {0x0071,  7,  7, NONE            },  // OIM immext
    {0x0072,  7,  7, NONE            },  // AIM immext
    {0x0073,  7,  6, NONE            },  // COM ext
    {0x0074,  7,  6, NONE            },  // LSR ext
    {0x0075,  7,  7, NONE            },  // EIM immext
    {0x0076,  7,  6, NONE            },  // ROR ext
    {0x0077,  7,  6, NONE            },  // ASR ext
    {0x0078,  7,  6, NONE            },  // ASL ext
    {0x0079,  7,  6, NONE            },  // ROL ext
    {0x007A,  7,  6, NONE            },  // DEC ext
    {0x007B,  5,  5, NONE            },  // TIM immext
    {0x007C,  7,  6, NONE            },  // INC ext
    {0x007D,  7,  5, NONE            },  // TST ext
    {0x007E,  4,  3, NONE            },  // JMP ext
    {0x007F,  7,  6, NONE            },  // CLR ext
    {0x0080,  2,  2, NONE            },  // SUBA imm8
    {0x0081,  2,  2, NONE            },  // CMPA imm8
    {0x0082,  2,  2, NONE            },  // SBCA imm8
    {0x0083,  4,  3, NONE            },  // SUBD imm16
    {0x0084,  2,  2, NONE            },  // ANDA imm8
    {0x0085,  2,  2, NONE            },  // BITA imm8
    {0x0086,  2,  2, NONE            },  // LDA imm8
    {0x0088,  2,  2, NONE            },  // EORA imm8
    {0x0089,  2,  2, NONE            },  // ADCA imm8
    {0x008A,  2,  2, NONE            },  // ORA imm8
    {0x008B,  2,  2, NONE            },  // ADDA imm8
    {0x008C,  4,  3, NONE            },  // CMPX imm16
    {0x008D,  7,  6, NONE            },  // BSR rel8
    {0x008E,  3,  3, NONE            },  // LDX imm16
    {0x0090,  4,  3, NONE            },  // SUBA dir
    {0x0091,  4,  3, NONE            },  // CMPA dir
    {0x0092,  4,  3, NONE            },  // SBCA dir
    {0x0093,  6,  4, NONE            },  // SUBD dir
    {0x0094,  4,  3, NONE            },  // ANDA dir
    {0x0095,  4,  3, NONE            },  // BITA dir
    {0x0096,  4,  3, NONE            },  // LDA dir
    {0x0097,  4,  3, NONE            },  // STA dir
    {0x0098,  4,  3, NONE            },  // EORA dir
    {0x0099,  4,  3, NONE            },  // ADCA dir
    {0x009A,  4,  3, NONE            },  // ORA dir
    {0x009B,  4,  3, NONE            },  // ADDA dir
    {0x009C,  6,  4, NONE            },  // CMPX dir
    {0x009D,  7,  6, NONE            },  // JSR dir
    {0x009E,  5,  4, NONE            },  // LDX dir
    {0x009F,  5,  4, NONE            },  // STX dir
    {0x00A0,  4,  4, INDEXED         },  // SUBA idx
    {0x00A1,  4,  4, INDEXED         },  // CMPA idx
    {0x00A2,  4,  4, INDEXED         },  // SBCA idx
    {0x00A3,  6,  5, INDEXED         },  // SUBD idx
    {0x00A4,  4,  4, INDEXED         },  // ANDA idx
    {0x00A5,  4,  4, INDEXED         },  // BITA idx
    {0x00A6,  4,  4, INDEXED         },  // LDA idx
    {0x00A7,  4,  4, INDEXED         },  // STA idx
    {0x00A8,  4,  4, INDEXED         },  // EORA idx
    {0x00A9,  4,  4, INDEXED         },  // ADCA idx
    {0x00AA,  4,  4, INDEXED         },  // ORA idx
    {0x00AB,  4,  4, INDEXED         },  // ADDA idx
    {0x00AC,  6,  5, INDEXED         },  // CMPX idx
    {0x00AD,  7,  6, INDEXED         },  // JSR idx
    {0x00AE,  5,  5, INDEXED         },  // LDX idx
    {0x00AF,  5,  5, INDEXED         },  // STX idx
    {0x00B0,  5,  4, NONE            },  // SUBA ext
    {0x00B1,  5,  4, NONE            },  // CMPA ext
    {0x00B2,  5,  4, NONE            },  // SBCA ext
    {0x00B3,  7,  5, NONE            },  // SUBD ext
    {0x00B4,  5,  4, NONE            },  // ANDA ext
    {0x00B5,  5,  4, NONE            },  // BITA ext
    {0x00B6,  5,  4, NONE            },  // LDA ext
    {0x00B7,  5,  4, NONE            },  // STA ext
    {0x00B8,  5,  4, NONE            },  // EORA ext
    {0x00B9,  5,  4, NONE            },  // ADCA ext
    {0x00BA,  5,  4, NONE            },  // ORA ext
    {0x00BB,  5,  4, NONE            },  // ADDA ext
    {0x00BC,  7,  5, NONE            },  // CMPX ext
    {0x00BD,  8,  7, NONE            },  // JSR ext
    {0x00BE,  6,  5, NONE            },  // LDX ext
    {0x00BF,  6,  5, NONE            },  // STX ext
    {0x00C0,  2,  2, NONE            },  // SUBB imm8
    {0x00C1,  2,  2, NONE            },  // CMPB imm8
    {0x00C2,  2,  2, NONE            },  // SBCB imm8
    {0x00C3,  4,  3, NONE            },  // ADDD imm16
    {0x00C4,  2,  2, NONE            },  // ANDB imm8
    {0x00C5,  2,  2, NONE            },  // BITB imm8
    {0x00C6,  2,  2, NONE            },  // LDB imm8
    {0x00C8,  2,  2, NONE            },  // EORB imm8
    {0x00C9,  2,  2, NONE            },  // ADCB imm8
    {0x00CA,  2,  2, NONE            },  // ORB imm8
    {0x00CB,  2,  2, NONE            },  // ADDB imm8
    {0x00CC,  3,  3, NONE            },  // LDD imm16
    {0x00CD,  5,  5, NONE            },  // LDQ imm32
    {0x00CE,  3,  3, NONE            },  // LDU imm16
    {0x00D0,  4,  3, NONE            },  // SUBB dir
    {0x00D1,  4,  3, NONE            },  // CMPB dir
    {0x00D2,  4,  3, NONE            },  // SBCB dir
    {0x00D3,  6,  4, NONE            },  // ADDD dir
    {0x00D4,  4,  3, NONE            },  // ANDB dir
    {0x00D5,  4,  3, NONE            },  // BITB dir
    {0x00D6,  4,  3, NONE            },  // LDB dir
    {0x00D7,  4,  3, NONE            },  // STB dir
    {0x00D8,  4,  3, NONE            },  // EORB dir
    {0x00D9,  4,  3, NONE            },  // ADCB dir
    {0x00DA,  4,  3, NONE            },  // ORB dir
    {0x00DB,  4,  3, NONE            },  // ADDB dir
    {0x00DC,  5,  4, NONE            },  // LDD dir
    {0x00DD,  5,  4, NONE            },  // STD dir
    {0x00DE,  5,  4, NONE            },  // LDU dir
    {0x00DF,  5,  4, NONE            },  // STU dir
    {0x00E0,  4,  4, INDEXED         },  // SUBB idx
    {0x00E1,  4,  4, INDEXED         },  // CMPB idx
    {0x00E2,  4,  4, INDEXED         },  // SBCB idx
    {0x00E3,  6,  5, INDEXED         },  // ADDD idx
    {0x00E4,  4,  4, INDEXED         },  // ANDB idx
    {0x00E5,  4,  4, INDEXED         },  // BITB idx
    {0x00E6,  4,  4, INDEXED         },  // LDB idx
    {0x00E7,  4,  4, INDEXED         },  // STB idx
    {0x00E8,  4,  4, INDEXED         },  // EORB idx
    {0x00E9,  4,  4, INDEXED         },  // ADCB idx
    {0x00EA,  4,  4, INDEXED         },  // ORB idx
    {0x00EB,  4,  4, INDEXED         },  // ADDB idx
    {0x00EC,  5,  5, INDEXED         },  // LDD idx
    {0x00ED,  5,  5, INDEXED         },  // STD idx
    {0x00EE,  5,  5, INDEXED         },  // LDU idx
    {0x00EF,  5,  5, INDEXED         },  // STU idx
    {0x00F0,  5,  4, NONE            },  // SUBB ext
    {0x00F1,  5,  4, NONE            },  // CMPB ext
    {0x00F2,  5,  4, NONE            },  // SBCB ext
    {0x00F3,  7,  5, NONE            },  // ADDD ext
    {0x00F4,  5,  4, NONE            },  // ANDB ext
    {0x00F5,  5,  4, NONE            },  // BITB ext
    {0x00F6,  5,  4, NONE            },  // LDB ext
    {0x00F7,  5,  4, NONE            },  // STB ext
    {0x00F8,  5,  4, NONE            },  // EORB ext
    {0x00F9,  5,  4, NONE            },  // ADCB ext
    {0x00FA,  5,  4, NONE            },  // ORB ext
    {0x00FB,  5,  4, NONE            },  // ADDB ext
    {0x00FC,  6,  5, NONE            },  // LDD ext
    {0x00FD,  6,  5, NONE            },  // STD ext
    {0x00FE,  6,  5, NONE            },  // LDU ext
    {0x00FF,  6,  5, NONE            },  // STU ext
    {0x1021,  5,  5, NONE            },  // LBRN rel16
    {0x1022,  5,  5, LONG_CONDITIONAL},  // LBHI rel16
    {0x1023,  5,  5, LONG_CONDITIONAL},  // LBLS rel16
    {0x1024,  5,  5, LONG_CONDITIONAL},  // LBCC rel16
    {0x1025,  5,  5, LONG_CONDITIONAL},  // LBCS rel16
    {0x1026,  5,  5, LONG_CONDITIONAL},  // LBNE rel16
    {0x1027,  5,  5, LONG_CONDITIONAL},  // LBEQ rel16
    {0x1028,  5,  5, LONG_CONDITIONAL},  // LBVC rel16
    {0x1029,  5,  5, LONG_CONDITIONAL},  // LBVS rel16
    {0x102A,  5,  5, LONG_CONDITIONAL},  // LBPL rel16
    {0x102B,  5,  5, LONG_CONDITIONAL},  // LBMI rel16
    {0x102C,  5,  5, LONG_CONDITIONAL},  // LBGE rel16
    {0x102D,  5,  5, LONG_CONDITIONAL},  // LBLT rel16
    {0x102E,  5,  5, LONG_CONDITIONAL},  // LBGT rel16
    {0x102F,  5,  5, LONG_CONDITIONAL},  // LBLE rel16
    {0x1030,  4,  4, NONE            },  // ADDR regreg
    {0x1031,  4,  4, NONE            },  // ADCR regreg
    {0x1032,  4,  4, NONE            },  // SUBR regreg
    {0x1033,  4,  4, NONE            },  // SBCR regreg
    {0x1034,  4,  4, NONE            },  // ANDR regreg
    {0x1035,  4,  4, NONE            },  // ORR regreg
    {0x1036,  4,  4, NONE            },  // EORR regreg
    {0x1037,  4,  4, NONE            },  // CMPR regreg
    {0x1038,  6,  6, NONE            },  // PSHSW inh
    {0x1039,  6,  6, NONE            },  // PULSW inh
    {0x103A,  6,  6, NONE            },  // PSHUW inh
    {0x103B,  6,  6, NONE            },  // PULUW inh
    {0x103F, 20, 22, NONE            },  // SWI2 inh
    {0x1040,  3,  2, NONE            },  // NEGD inh
    {0x1043,  3,  2, NONE            },  // COMD inh
    {0x1044,  3,  2, NONE            },  // LSRD inh
    {0x1046,  3,  2, NONE            },  // RORD inh
    {0x1047,  3,  2, NONE            },  // ASRD inh
    {0x1048,  3,  2, NONE            },  // ASLD inh
    {0x1049,  3,  2, NONE            },  // ROLD inh
    {0x104A,  3,  2, NONE            },  // DECD inh
    {0x104C,  3,  2, NONE            },  // INCD inh
    {0x104D,  3,  2, NONE            },  // TSTD inh
    {0x104F,  3,  2, NONE            },  // CLRD inh
    {0x1053,  3,  2, NONE            },  // COMW inh
    {0x1054,  3,  2, NONE            },  // LSRW inh
    {0x1056,  3,  2, NONE            },  // RORW inh
    {0x1059,  3,  2, NONE            },  // ROLW inh
    {0x105A,  3,  2, NONE            },  // DECW inh
    {0x105C,  3,  2, NONE            },  // INCW inh
    {0x105D,  3,  2, NONE            },  // TSTW inh
    {0x105F,  3,  2, NONE            },  // CLRW inh
    {0x1080,  5,  4, NONE            },  // SUBW imm16
    {0x1081,  5,  4, NONE            },  // CMPW imm16
    {0x1082,  5,  4, NONE            },  // SBCD imm16
    {0x1083,  5,  4, NONE            },  // CMPD imm16
    {0x1084,  5,  4, NONE            },  // ANDD imm16
    {0x1085,  5,  4, NONE            },  // BITD imm16
    {0x1086,  4,  4, NONE            },  // LDW imm16
    {0x1088,  5,  4, NONE            },  // EORD imm16
    {0x1089,  5,  4, NONE            },  // ADCD imm16
    {0x108A,  5,  4, NONE            },  // ORD imm16
    {0x108B,  5,  4, NONE            },  // ADDW imm16
    {0x108C,  5,  4, NONE            },  // CMPY imm16
    {0x108E,  4,  4, NONE            },  // LDY imm16
    {0x1090,  7,  5, NONE            },  // SUBW dir
    {0x1091,  7,  5, NONE            },  // CMPW dir
    {0x1092,  7,  5, NONE            },  // SBCD dir
    {0x1093,  7,  5, NONE            },  // CMPD dir
    {0x1094,  7,  5, NONE            },  // ANDD dir
    {0x1095,  7,  5, NONE            },  // BITD dir
    {0x1096,  6,  5, NONE            },  // LDW dir
    {0x1097,  6,  5, NONE            },  // STW dir
    {0x1098,  7,  5, NONE            },  // EORD dir
    {0x1099,  7,  5, NONE            },  // ADCD dir
    {0x109A,  7,  5, NONE            },  // ORD dir
    {0x109B,  7,  5, NONE            },  // ADDW dir
    {0x109C,  7,  5, NONE            },  // CMPY dir
    {0x109E,  6,  5, NONE            },  // LDY dir
    {0x109F,  6,  5, NONE            },  // STY dir
    {0x10A0,  7,  6, INDEXED         },  // SUBW idx
    {0x10A1,  7,  6, INDEXED         },  // CMPW idx
    {0x10A2,  7,  6, INDEXED         },  // SBCD idx
    {0x10A3,  7,  6, INDEXED         },  // CMPD idx
    {0x10A4,  7,  6, INDEXED         },  // ANDD idx
    {0x10A5,  7,  6, INDEXED         },  // BITD idx
    {0x10A6,  6,  6, INDEXED         },  // LDW idx
    {0x10A7,  6,  6, INDEXED         },  // STW idx
    {0x10A8,  7,  6, INDEXED         },  // EORD idx
    {0x10A9,  7,  6, INDEXED         },  // ADCD idx
    {0x10AA,  7,  6, INDEXED         },  // ORD idx
    {0x10AB,  7,  6, INDEXED         },  // ADDW idx
    {0x10AC,  7,  6, INDEXED         },  // CMPY idx
    {0x10AE,  6,  6, INDEXED         },  // LDY idx
    {0x10AF,  6,  6, INDEXED         },  // STY idx
    {0x10B0,  8,  6, NONE            },  // SUBW ext
    {0x10B1,  8,  6, NONE            },  // CMPW ext
    {0x10B2,  8,  6, NONE            },  // SBCD ext
    {0x10B3,  8,  6, NONE            },  // CMPD ext
    {0x10B4,  8,  6, NONE            },  // ANDD ext
    {0x10B5,  8,  6, NONE            },  // BITD ext
    {0x10B6,  7,  6, NONE            },  // LDW ext
    {0x10B7,  7,  6, NONE            },  // STW ext
    {0x10B8,  8,  6, NONE            },  // EORD ext
    {0x10B9,  8,  6, NONE            },  // ADCD ext
    {0x10BA,  8,  6, NONE            },  // ORD ext
    {0x10BB,  8,  6, NONE            },  // ADDW ext
    {0x10BC,  8,  6, NONE            },  // CMPY ext
    {0x10BE,  7,  6, NONE            },  // LDY ext
    {0x10BF,  7,  6, NONE            },  // STY ext
    {0x10CE,  4,  4, NONE            },  // LDS imm16
    {0x10DC,  8,  7, NONE            },  // LDQ dir
    {0x10DD,  8,  7, NONE            },  // STQ dir
    {0x10DE,  6,  5, NONE            },  // LDS dir
    {0x10DF,  6,  5, NONE            },  // STS dir
    {0x10EC,  8,  8, INDEXED         },  // LDQ idx
    {0x10ED,  8,  8, INDEXED         },  // STQ idx
    {0x10EE,  6,  6, INDEXED         },  // LDS idx
    {0x10EF,  6,  6, INDEXED         },  // STS idx
    {0x10FC,  9,  8, NONE            },  // LDQ ext
    {0x10FD,  9,  8, NONE            },  // STQ ext
    {0x10FE,  7,  6, NONE            },  // LDS ext
    {0x10FF,  7,  6, NONE            },  // STS ext
    {0x1130,  7,  6, NONE            },  // BAND bitdir
    {0x1131,  7,  6, NONE            },  // BIAND bitdir
    {0x1132,  7,  6, NONE            },  // BOR bitdir
    {0x1133,  7,  6, NONE            },  // BIOR bitdir
    {0x1134,  7,  6, NONE            },  // BEOR bitdir
    {0x1135,  7,  6, NONE            },  // BIEOR bitdir
    {0x1136,  7,  6, NONE            },  // LDBT bitdir
    {0x1137,  8,  7, NONE            },  // STBT bitdir
    {0x1138,  6,  6, NONE            },  // TFM tfm
    {0x1139,  6,  6, NONE            },  // TFM tfm
    {0x113A,  6,  6, NONE            },  // TFM tfm
    {0x113B,  6,  6, NONE            },  // TFM tfm
    {0x113C,  4,  4, NONE            },  // BITMD imm8
    {0x113D,  5,  5, NONE            },  // LDMD imm8
    {0x113F, 20, 22, NONE            },  // SWI3 inh
    {0x1143,  3,  2, NONE            },  // COME inh
    {0x114A,  3,  2, NONE            },  // DECE inh
    {0x114C,  3,  2, NONE            },  // INCE inh
    {0x114D,  3,  2, NONE            },  // TSTE inh
    {0x114F,  3,  2, NONE            },  // CLRE inh
    {0x1153,  3,  2, NONE            },  // COMF inh
    {0x115A,  3,  2, NONE            },  // DECF inh
    {0x115C,  3,  2, NONE            },  // INCF inh
    {0x115D,  3,  2, NONE            },  // TSTF inh
    {0x115F,  3,  2, NONE            },  // CLRF inh
    {0x1180,  3,  3, NONE            },  // SUBE imm8
    {0x1181,  3,  3, NONE            },  // CMPE imm8
    {0x1183,  5,  4, NONE            },  // CMPU imm16
    {0x1186,  3,  3, NONE            },  // LDE imm8
    {0x118B,  3,  3, NONE            },  // ADDE imm8
    {0x118C,  5,  4, NONE            },  // CMPS imm16
    {0x118D, 25, 25, NONE            },  // DIVD imm8
    {0x118E, 34, 34, NONE            },  // DIVQ imm16
    {0x118F, 28, 28, NONE            },  // MULD imm16
    {0x1190,  5,  4, NONE            },  // SUBE dir
    {0x1191,  5,  4, NONE            },  // CMPE dir
    {0x1193,  7,  5, NONE            },  // CMPU dir
    {0x1196,  5,  4, NONE            },  // LDE dir
    {0x1197,  5,  4, NONE            },  // STE dir
    {0x119B,  5,  4, NONE            },  // ADDE dir
    {0x119C,  7,  5, NONE            },  // CMPS dir
    {0x119D, 27, 26, NONE            },  // DIVD dir
    {0x119E, 36, 35, NONE            },  // DIVQ dir
    {0x119F, 30, 29, NONE            },  // MULD dir
    {0x11A0,  5,  5, INDEXED         },  // SUBE idx
    {0x11A1,  5,  5, INDEXED         },  // CMPE idx
    {0x11A3,  7,  6, INDEXED         },  // CMPU idx
    {0x11A6,  5,  5, INDEXED         },  // LDE idx
    {0x11A7,  5,  5, INDEXED         },  // STE idx
    {0x11AB,  5,  5, INDEXED         },  // ADDE idx
    {0x11AC,  7,  6, INDEXED         },  // CMPS idx
    {0x11AD, 27, 27, INDEXED         },  // DIVD idx
    {0x11AE, 36, 36, INDEXED         },  // DIVQ idx
    {0x11AF, 30, 30, INDEXED         },  // MULD idx
    {0x11B0,  6,  5, NONE            },  // SUBE ext
    {0x11B1,  6,  5, NONE            },  // CMPE ext
    {0x11B3,  8,  6, NONE            },  // CMPU ext
    {0x11B6,  6,  5, NONE            },  // LDE ext
    {0x11B7,  6,  5, NONE            },  // STE ext
    {0x11BB,  6,  5, NONE            },  // ADDE ext
    {0x11BC,  8,  6, NONE            },  // CMPS ext
    {0x11BD, 28, 27, NONE            },  // DIVD ext
    {0x11BE, 37, 36, NONE            },  // DIVQ ext
    {0x11BF, 31, 30, NONE            },  // MULD ext
    {0x11C0,  3,  3, NONE            },  // SUBF imm8
    {0x11C1,  3,  3, NONE            },  // CMPF imm8
    {0x11C6,  3,  3, NONE            },  // LDF imm8
    {0x11CB,  3,  3, NONE            },  // ADDF imm8
    {0x11D0,  5,  4, NONE            },  // SUBF dir
    {0x11D1,  5,  4, NONE            },  // CMPF dir
    {0x11D6,  5,  4, NONE            },  // LDF dir
    {0x11D7,  5,  4, NONE            },  // STF dir
    {0x11DB,  5,  4, NONE            },  // ADDF dir
    {0x11E0,  5,  5, INDEXED         },  // SUBF idx
    {0x11E1,  5,  5, INDEXED         },  // CMPF idx
    {0x11E6,  5,  5, INDEXED         },  // LDF idx
    {0x11E7,  5,  5, INDEXED         },  // STF idx
    {0x11EB,  5,  5, INDEXED         },  // ADDF idx
    {0x11F0,  6,  5, NONE            },  // SUBF ext
    {0x11F1,  6,  5, NONE            },  // CMPF ext
    {0x11F6,  6,  5, NONE            },  // LDF ext
    {0x11F7,  6,  5, NONE            },  // STF ext
    {0x11FB,  6,  5, NONE            },  // ADDF ext
}};

struct PostbyteCycles {
    uint8_t emulation;
    uint8_t native;
};

constexpr PostbyteCycles UNDEFINED{0xFF, 0xFF};

// The postbytes 80-FF; the 5-bit offsets 00-7F add 1 in both modes.
constexpr std::array<PostbyteCycles, 128> postbyte_cycles{{
    {2, 1}, {3, 2}, {2, 1}, {3, 2}, {0, 0}, {1, 1}, {1, 1}, {1, 1},  // 80-87
    {1, 1}, {4, 3}, {1, 1}, {4, 2}, {1, 1}, {5, 3}, {1, 1}, {0, 0},  // 88-8F
    {3, 3}, {6, 5}, UNDEFINED, {6, 5}, {3, 3}, {4, 4}, {4, 4}, {4, 4},  // 90-97
    {4, 4}, {7, 6}, {4, 4}, {7, 5}, {4, 4}, {8, 6}, {4, 4}, {5, 4},  // 98-9F
    {2, 1}, {3, 2}, {2, 1}, {3, 2}, {0, 0}, {1, 1}, {1, 1}, {1, 1},  // A0-A7
    {1, 1}, {4, 3}, {1, 1}, {4, 2}, {1, 1}, {5, 3}, {1, 1}, {2, 2},  // A8-AF
    {5, 5}, {6, 5}, UNDEFINED, {6, 5}, {3, 3}, {4, 4}, {4, 4}, {4, 4},  // B0-B7
    {4, 4}, {7, 6}, {4, 4}, {7, 5}, {4, 4}, {8, 6}, {4, 4}, UNDEFINED,  // B8-BF
    {2, 1}, {3, 2}, {2, 1}, {3, 2}, {0, 0}, {1, 1}, {1, 1}, {1, 1},  // C0-C7
    {1, 1}, {4, 3}, {1, 1}, {4, 2}, {1, 1}, {5, 3}, {1, 1}, {1, 1},  // C8-CF
    {4, 4}, {6, 5}, UNDEFINED, {6, 5}, {3, 3}, {4, 4}, {4, 4}, {4, 4},  // D0-D7
    {4, 4}, {7, 6}, {4, 4}, {7, 5}, {4, 4}, {8, 6}, {4, 4}, UNDEFINED,  // D8-DF
    {2, 1}, {3, 2}, {2, 1}, {3, 2}, {0, 0}, {1, 1}, {1, 1}, {1, 1},  // E0-E7
    {1, 1}, {4, 3}, {1, 1}, {4, 2}, {1, 1}, {5, 3}, {1, 1}, {1, 1},  // E8-EF
    {4, 4}, {6, 5}, UNDEFINED, {6, 5}, {3, 3}, {4, 4}, {4, 4}, {4, 4},  // F0-F7
    {4, 4}, {7, 6}, {4, 4}, {7, 5}, {4, 4}, {8, 6}, {4, 4}, UNDEFINED,  // F8-FF
}};
// clang-format on

constexpr bool sorted_by_opcode() {
    for (std::size_t i = 1; i < opcode_cycles.size(); ++i)
        if (opcode_cycles[i - 1].opcode >= opcode_cycles[i].opcode) return false;
    return true;
}
static_assert(sorted_by_opcode(), "the 6309 cycle table must be sorted by opcode, without duplicates");

constexpr int defined_postbytes() {
    int n = 0;
    for (const PostbyteCycles& c : postbyte_cycles) n += c.emulation != UNDEFINED.emulation;
    return n;
}
static_assert(defined_postbytes() == 121, "every documented 6309 postbyte from 80 up has its figure");

// Bytes stacked by a PSH/PUL mask: two for each 16-bit register (bits 4-7), one for the others.
int stacked_bytes(uint8_t mask) {
    int n = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (mask & (1 << bit)) n += bit >= 4 ? 2 : 1;
    return n;
}

}  // namespace

int h6309_cycles(const uint8_t* code, std::size_t count, bool native) {
    std::size_t at = 0;
    uint16_t opcode = code[0];
    if ((opcode == 0x10 || opcode == 0x11) && count > 1) opcode = static_cast<uint16_t>(opcode << 8 | code[++at]);
    const auto row = std::lower_bound(opcode_cycles.begin(), opcode_cycles.end(), opcode,
                                      [](const OpcodeCycles& c, uint16_t o) { return c.opcode < o; });
    if (row == opcode_cycles.end() || row->opcode != opcode) return 0;
    int cycles = native ? row->native : row->emulation;
    std::size_t postbyte_at = at + 1;
    switch (row->extra) {
    case NONE:
        return cycles;
    case LONG_CONDITIONAL:
        return native ? cycles : cycles + 1;
    case STACK:
        return at + 1 < count ? cycles + stacked_bytes(code[at + 1]) : cycles;
    case MASK_INDEXED:
        ++postbyte_at;
        break;
    case INDEXED:
        break;
    }
    if (postbyte_at >= count) return cycles;
    const uint8_t postbyte = code[postbyte_at];
    if (postbyte < 0x80) return cycles + 1;
    const PostbyteCycles& p = postbyte_cycles[postbyte - 0x80];
    if (p.emulation == UNDEFINED.emulation) return cycles;
    return cycles + (native ? p.native : p.emulation);
}
