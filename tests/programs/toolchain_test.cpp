// The programs in a build: -I and -D, --help and --version, --depfile, --diagnostics=gnu read
// by an editor, and exit statuses that a Makefile can trust.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/harness.h"

namespace {

const std::string bin = std::string(VORK_BINARY_DIR) + "/";

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Each include file puts its own byte at its own address, so the object shows which copy of a
// name was read: beside the including file, then each -I folder, then the working folder.
TEST(Toolchain, IncludeSearchesBesideTheFileThenEachDashIFolderThenTheWorkingFolder) {
    std::string dir = make_temp_directory("include-search");
    for (const char* folder : {"/src", "/inc1", "/inc2"}) mkdir((dir + folder).c_str(), 0755);
    write_file(dir + "/src/mon.asm",
               " ORG $10\n INCLUDE here.inc\n INCLUDE beside.inc\n INCLUDE first.inc\n INCLUDE second.inc\n");
    write_file(dir + "/here.inc", " FCB 1\n");
    write_file(dir + "/inc1/here.inc", " FCB $E1\n");
    write_file(dir + "/src/beside.inc", " FCB 2\n");
    write_file(dir + "/inc1/beside.inc", " FCB $E2\n");
    write_file(dir + "/inc1/first.inc", " FCB 3\n");
    write_file(dir + "/inc2/first.inc", " FCB $E3\n");
    write_file(dir + "/inc2/second.inc", " FCB 4\n");
    ProcessResult r = run_process(bin + "vork6809 -I inc1 -Iinc2/ src/mon.asm", dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(dir + "/src/mon.s19").substr(0, 18), "S1070010E1020304FE") << read_file(dir + "/src/mon.s19");

    // Without -I the working folder's here.inc is the one found.
    ProcessResult without = run_process(bin + "vork6809 -l src/mon.asm", dir);
    EXPECT_EQ(without.status, 2) << without.out;  // first.inc and second.inc are nowhere
    EXPECT_EQ(read_file(dir + "/src/mon.s19").substr(0, 14), "S10500100102E7") << read_file(dir + "/src/mon.s19");
    EXPECT_NE(read_file(dir + "/src/mon.lst").find("ERROR  - File not found"), std::string::npos);
    EXPECT_NE(without.err.find("src/mon.asm:4:10: error: File not found: first.inc: No such file or directory\n"),
              std::string::npos)
        << without.err;
}

TEST(Toolchain, DashDDefinesANameBeforeEachPass) {
    std::string dir = make_temp_directory("define");
    write_file(dir + "/p.asm", " IF FAST\n FCB BAUD,FAST\n ELSE\n FCB $EE\n ENDIF\nNEXT SET BAUD+1\n FCB NEXT\n");
    ProcessResult r = run_process(bin + "vork6800 -D FAST -D BAUD=96/2 p.asm", dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(dir + "/p.s19"), "S106000030013197\nS9030000FC\n");
    r = run_process(bin + "vork6800 p.asm", dir);  // FAST undefined: the ELSE branch, and errors
    EXPECT_NE(r.status, 0);

    // A malformed definition stops the run before any file is written.
    for (const char* bad : {"-D 9LIVES", "-D X", "-D N=", "-D N=UNDEFINED", "-D 'N=(1'", "-D N=1 -D 'M=2)'"}) {
        SCOPED_TRACE(bad);
        std::remove((dir + "/p.s19").c_str());
        ProcessResult b = run_process(bin + "vork6809 " + bad + " p.asm", dir);
        EXPECT_EQ(b.status, 1);
        EXPECT_NE(b.err.find("malformed definition"), std::string::npos) << b.err;
        EXPECT_FALSE(exists(dir + "/p.s19"));
    }
}

TEST(Toolchain, ADashDDefinitionMustFitOneStatement) {
    // NAME SET VALUE is one statement of at most 255 characters: a name of 249 characters with
    // the default value fits, one of 250 does not (nor 249 with a value of two characters).
    struct Case {
        std::size_t name_length;
        const char* value;
        bool well_formed;
    };
    for (const Case& c : {Case{249, "", true}, Case{250, "", false}, Case{248, "=12", true}, Case{249, "=12", false}}) {
        SCOPED_TRACE(std::to_string(c.name_length) + c.value);
        std::string dir = make_temp_directory("long-define");
        std::string name = "N" + std::string(c.name_length - 1, 'X');
        write_file(dir + "/p.asm", " IF " + name + "\n FCB 1\n ENDIF\n");
        ProcessResult r = run_process(bin + "vork6809 -D " + name + c.value + " p.asm", dir);
        if (c.well_formed) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(read_file(dir + "/p.s19"), "S104000001FA\nS9030000FC\n");
        } else {
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_NE(r.err.find("malformed definition"), std::string::npos) << r.err;
            EXPECT_FALSE(exists(dir + "/p.s19"));
        }
    }
}

TEST(Toolchain, HelpAndVersionGoToStandardOutputWithStatusZero) {
    std::string dir = make_temp_directory("help");
    for (const char* program : {"vork6809", "vork6800", "vork68hc11"}) {
        SCOPED_TRACE(program);
        ProcessResult help = run_process(bin + program + " --help", dir);
        EXPECT_EQ(help.status, 0);
        for (const char* option : {"-l ", "-c ", "-e ", "-f ", "-g ", "-s ", "-x ", "-t ", "-o name", "-p file",
                                   "-I dir", "-D name[=value]", "--diagnostics=gnu", "--depfile file", "--help",
                                   "--version"})
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        ProcessResult version = run_process(bin + program + " --version", dir);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string(program) + " 3.12\n");
        EXPECT_EQ(run_process(bin + program + " -V", dir).out, version.out);
        EXPECT_NE(run_process(bin + program + " -h", dir).out.find("--diagnostics=classic"), std::string::npos);
    }
    // One version number across the programs.
    EXPECT_EQ(run_process(bin + "vorklink --version", dir).out, "vorklink 3.12\n");
    ProcessResult bad = run_process(bin + "vork6809 --helpme", dir);
    EXPECT_NE(bad.err.find("vork6809: unrecognized option '--helpme'"), std::string::npos) << bad.err;
}

TEST(Toolchain, DepfileIsAMakeRuleOfTheObjectAndEveryFileRead) {
    std::string dir = make_temp_directory("depfile");
    mkdir((dir + "/my dir").c_str(), 0755);
    write_file(dir + "/a.asm", " INCLUDE b.inc\n INCLUDE b.inc\n");
    write_file(dir + "/b.inc", " INCLUDE my dir/c.inc\n NOP\n");
    write_file(dir + "/my dir/c.inc", " NOP\n");
    ProcessResult r = run_process(bin + "vork6809 --depfile out.d a.asm", dir);
    EXPECT_EQ(r.status, 2) << r.out;  // INCLUDE takes the name up to the blank: "my" is not found
    EXPECT_EQ(read_file(dir + "/out.d"), "a.s19: \\\n a.asm \\\n b.inc\n\nb.inc:\n");

    write_file(dir + "/a.asm", " INCLUDE b.inc\n");
    write_file(dir + "/b.inc", " INCLUDE c.inc\n XDEF bee\nbee NOP\n");
    r = run_process(bin + "vork6809 -I 'my dir' --depfile=out.d -l -p a.asm -o obj/x a.asm", dir);
    // -o into a missing folder is fatal; the rule needs a run that writes its object.
    EXPECT_EQ(r.status, 255);
    mkdir((dir + "/obj").c_str(), 0755);
    r = run_process(bin + "vork6809 -I 'my dir' --depfile=out.d -l -p a.asm -o obj/x a.asm", dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(dir + "/out.d"), "obj/x.ro: \\\n a.asm \\\n b.inc \\\n my\\ dir/c.inc\n\nb.inc:\n\nmy\\ dir/c.inc:\n");
}

TEST(Toolchain, ExitStatusIsNotZeroForAMissingSourceOrAFaultyCommandLine) {
    std::string dir = make_temp_directory("status");
    write_file(dir + "/p.asm", " NOP\n");
    struct Case {
        const char* args;
        int status;
        const char* message;
        const char* object;  // still written, as without the fault
    };
    const Case cases[] = {
        {"p.asm", 0, "", "p.s19"},
        {"p.asm gone.asm", 1, "VORK6809: can't open [gone.asm], in Pass 2", "p.s19"},
        {"gone.asm p.asm also.asm", 2, "VORK6809: can't open [also.asm], in Pass 2", "gone.s19"},
        {"-k p.asm", 1, "vork6809: illegal option -- k", "p.s19"},
        {"--diagnostics=json p.asm", 1, "unknown diagnostics format", "p.s19"},
        {"--version=2 p.asm", 1, "option takes no argument '--version'", "p.s19"},
        {"p.asm --depfile", 1, "VORK6809: can't open [--depfile], in Pass 2", "p.s19"},
        {"-l --depfile", 128, "option requires an argument '--depfile'", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::remove((dir + "/p.s19").c_str());
        std::remove((dir + "/gone.s19").c_str());
        ProcessResult r = run_process(bin + "vork6809 " + c.args, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
        if (c.object) {
            EXPECT_TRUE(exists(dir + "/" + c.object));
        }
    }
    // A block left open at the end of the source.
    write_file(dir + "/open.asm", " IF 1\n NOP\n");
    ProcessResult open = run_process(bin + "vork6809 open.asm", dir);
    EXPECT_EQ(open.status, 1);
    EXPECT_NE(open.out.find("[open.asm      ] ***** 00001 (00000) ERROR  - IF without ENDIF\n"), std::string::npos)
        << open.out;
    EXPECT_TRUE(exists(dir + "/open.s19"));
    // The totals count the missing file.
    ProcessResult r = run_process(bin + "vork6809 -l p.asm gone.asm", dir);
    EXPECT_NE(r.err.find("Total Errors --- 00001"), std::string::npos) << r.err;
}

// The 6801's own cycles in the listing of vork6800 after OPT z01, the 6800's without it.
TEST(Toolchain, OptZ01ListsThe6801Cycles) {
    std::string dir = make_temp_directory("z01");
    write_file(dir + "/m6800.asm", "X1 BSR X1\n");
    write_file(dir + "/m6801.asm", " OPT z01\nX1 BSR X1\n");
    for (const char* name : {"m6800", "m6801"}) {
        ProcessResult r = run_process(bin + "vork6800 -l -c " + name + ".asm", dir);
        EXPECT_EQ(r.status, 0);
        const std::string cycles = std::string(name) == "m6800" ? "8D FE           [ 8 ]" : "8D FE           [ 6 ]";
        EXPECT_NE(read_file(dir + "/" + name + ".lst").find(cycles), std::string::npos) << name;
    }
    // Lines above the OPT z01 line keep the 6800's figures, though the table stays on in pass 2.
    write_file(dir + "/mixed.asm", "X1 BSR X1\n OPT z01\nX2 BSR X2\n");
    ASSERT_EQ(run_process(bin + "vork6800 -l -c mixed.asm", dir).status, 0);
    const std::string listing = read_file(dir + "/mixed.lst");
    const std::size_t first = listing.find("8D FE           [ 8 ]");
    const std::size_t second = listing.find("8D FE           [ 6 ]");
    ASSERT_NE(first, std::string::npos) << listing;
    ASSERT_NE(second, std::string::npos) << listing;
    EXPECT_LT(first, second);
}

TEST(Toolchain, OutputBaseIsCutInTheFileNameNotInItsFolders) {
    std::string dir = make_temp_directory("base");
    mkdir((dir + "/v1.2").c_str(), 0755);
    write_file(dir + "/v1.2/mon.x.asm", " NOP\n");
    ProcessResult r = run_process(bin + "vork68hc11 v1.2/mon.x.asm", dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(exists(dir + "/v1.2/mon.s19"));
    EXPECT_FALSE(exists(dir + "/v1.s19"));
}

// An instruction (or a 6309 register) of a CPU option met while the option is off: the message
// names the option's keyword and processor.
TEST(Toolchain, UnrecognizedMnemonicNamesTheOptionThatTurnsItOn) {
    std::string dir = make_temp_directory("hint");
    struct Case {
        const char* program;
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"vork6800", " PSHX", "p.asm:1:2: error: Unrecognized Mnemonic: PSHX (a 6801 instruction: OPT z01 turns it on)"},
        {"vork6800", " aim #1,x", "p.asm:1:2: error: Unrecognized Mnemonic: aim (a 6301 instruction: OPT h6301 turns it on)"},
        {"vork6809", " LDQ #1", "p.asm:1:2: error: Unrecognized Mnemonic: LDQ (a 6309 instruction: OPT h6309 turns it on)"},
        // A 6309 register in a 6809 program.
        {"vork6809", " TFR W,D", "p.asm:1:6: error: Register Name Required: W (a 6309 register: OPT h6309 turns it on)"},
        {"vork68hc11", " PSHZ", "p.asm:1:2: error: Unrecognized Mnemonic: PSHZ\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        write_file(dir + "/p.asm", std::string(c.line) + "\n");
        ProcessResult r = run_process(bin + c.program + " -q --diagnostics=gnu p.asm", dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // With the option in force the word assembles.
    write_file(dir + "/p.asm", " OPT z01\n PSHX\n");
    EXPECT_EQ(run_process(bin + "vork6800 -q p.asm", dir).status, 0);
}

// A Makefile that includes the dependency files keeps working when an included file is
// renamed: the empty rule of the old name lets make go on and rebuild the object.
TEST(Toolchain, MakeRebuildsAfterAnIncludedFileIsRenamed) {
    if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "make is not installed";
    std::string dir = make_temp_directory("make");
    write_file(dir + "/Makefile", "%.s19: %.asm\n\t" + bin + "vork6809 -q --depfile $*.d $<\n-include *.d\n");
    write_file(dir + "/mon.asm", " INCLUDE old.inc\n NOP\n");
    write_file(dir + "/old.inc", " FCB 1\n");
    ProcessResult first = run_process("make mon.s19", dir);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_EQ(read_file(dir + "/mon.s19").substr(0, 14), "S10500000112E7");
    std::rename((dir + "/old.inc").c_str(), (dir + "/new.inc").c_str());
    write_file(dir + "/new.inc", " FCB 2\n");
    write_file(dir + "/mon.asm", " INCLUDE new.inc\n NOP\n");
    ProcessResult second = run_process("make mon.s19", dir);
    EXPECT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(second.err.find("No rule to make target"), std::string::npos) << second.err;
    EXPECT_EQ(read_file(dir + "/mon.s19").substr(0, 14), "S10500000212E6");
    EXPECT_NE(read_file(dir + "/mon.d").find("new.inc:"), std::string::npos);
}

// vim with its default errorformat turns each error and warning line into a quickfix entry,
// and :cc jumps to the file and line at fault: a line of an included file, and the body line
// of a macro (the notes after it name the call).
TEST(Toolchain, VimQuickfixJumpsToTheIncludedFileAndTheMacroBody) {
    if (std::system("command -v vim >/dev/null 2>&1") != 0) GTEST_SKIP() << "vim is not installed";
    std::string dir = make_temp_directory("vim");
    write_file(dir + "/mon.asm", "SEND MACRO\n BOGUS\n ENDM\n NOP\n INCLUDE io.inc\n SEND\n");
    write_file(dir + "/io.inc", "* io\n LDAA  NOWHERE\n ADD B  ALSO\n");
    for (const char* form : {"--diagnostics=gnu", "-l"}) {
        SCOPED_TRACE(form);
        std::remove((dir + "/qf.txt").c_str());
        ProcessResult r = run_process(bin + "vork6800 " + form + " mon.asm", dir);
        EXPECT_EQ(r.status, 3);
        write_file(dir + "/errors.txt", r.err);  // the banner and totals included
        write_file(dir + "/qf.vim",
                   "cgetfile errors.txt\n"
                   "let n = 0\n"
                   "for e in getqflist()\n"
                   "  let n += 1\n"
                   "  if e.valid && e.type !=# 'n' && e.text !~# '^ *note:'\n"
                   "    execute 'silent cc ' . n\n"
                   "    call writefile([expand('%') . ':' . line('.') . ':' . col('.') . ':' . getline('.')], 'qf.txt', 'a')\n"
                   "  endif\n"
                   "endfor\n"
                   "qa!\n");
        run_process("vim -Nu NONE -i NONE -es -S qf.vim </dev/null", dir);
        EXPECT_EQ(read_file(dir + "/qf.txt"),
                  "io.inc:2:8: LDAA  NOWHERE\n"
                  "io.inc:3:9: ADD B  ALSO\n"  // after the accumulator word
                  "mon.asm:2:2: BOGUS\n")
            << read_file(dir + "/errors.txt");
    }
}

// The same 68HC11 instructions written for GNU as (in its spelling) and for us (in the spelling
// of the neighbouring assemblers: colon labels, ';' comments, complemented masks, #-128, the
// bit instructions with commas, local labels) give the same bytes.
TEST(Toolchain, SixtyEightHC11CodeMatchesGnuAs) {
    if (std::system("command -v m68hc11-as >/dev/null 2>&1 && command -v m68hc11-objcopy >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "m68hc11-as is not installed";
    std::string dir = make_temp_directory("gas");
    write_file(dir + "/g.s",
               "        .set MASK,0x80\n"
               "start:  lds     #0x00FF\n"
               "        ldx     #0x1000\n"
               "1:      bset    4,x,#MASK\n"
               "        bclr    0x25,x,#~MASK\n"
               "        brclr   0x25,x,#0x80,1b\n"
               "        anda    #~MASK\n"
               "        oraa    #-128\n"
               "        ldab    #-1\n"
               "        bne     1b\n"
               "        rts\n");
    write_file(dir + "/v.asm",
               "MASK:   EQU     $80\n"
               "        ORG     0\n"
               "start:  lds     #$00FF       ; the stack\n"
               "        ldx     #$1000\n"
               "l@      bset    4,x,#MASK\n"
               "        bclr    $25,x,#~MASK\n"
               "        brclr   $25,x,#$80,l@\n"
               "        anda    #~MASK\n"
               "        oraa    #-128\n"
               "        ldab    #-1\n"
               "        bne     l@\n"
               "        rts\n"
               "        END\n");
    ASSERT_EQ(run_process("m68hc11-as -o g.o g.s && m68hc11-objcopy -O binary -j .text g.o g.bin", dir).status, 0);
    ProcessResult ours = run_process(bin + "vork68hc11 v.asm", dir);
    ASSERT_EQ(ours.status, 0) << ours.out;
    const std::string gas = read_file(dir + "/g.bin");
    std::string hex;
    for (unsigned char c : gas) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    ASSERT_EQ(hex.size(), 2u * 25);
    // One S1 record holds the whole program from address 0: its data field.
    const std::string s19 = read_file(dir + "/v.s19");
    ASSERT_GT(s19.size(), 10u);
    EXPECT_EQ(s19.substr(8, hex.size()), hex) << s19;
}

// A 6800 routine as dasm takes it (colon labels, ';' comments, -128 and ~ as bytes, '<' and
// '>' for the bytes of an address, 'c without its closing quote) gives dasm's bytes; only the
// data line is spelled FCB here for dasm's .byte.
TEST(Toolchain, SixtyEightHundredCodeMatchesDasm) {
    if (std::system("command -v dasm >/dev/null 2>&1") != 0) GTEST_SKIP() << "dasm is not installed";
    const std::string code =
        "COUNT   equ     $10\n"
        "        org     $0100\n"
        "DUMP:   ldx     #$1234\n"
        "        stx     $00\n"
        "        ldaa    #COUNT      ; a count\n"
        "NEXT:\n"
        "        ldaa    0,x\n"
        "        bsr     HEX1\n"
        "        inx\n"
        "        dec     $0002\n"
        "        bne     NEXT\n"
        "        ldaa    #-128\n"
        "        anda    #~$0F\n"
        "        ldab    #<TEXT\n"
        "        ldaa    #>TEXT\n"
        "        swi\n"
        "HEX1:   anda    #$0F\n"
        "        adda    #'0\n"
        "        cmpa    #'9\n"
        "        bls     OUT\n"
        "        adda    #7\n"
        "OUT:    jmp     $E1D1\n";
    std::string dir = make_temp_directory("dasm");
    write_file(dir + "/d.asm", "        processor 6803\n" + code + "TEXT:   .byte   \"HEX\",$0D,0\n");
    write_file(dir + "/v.asm", code + "TEXT:   FCB     \"HEX\",$0D,0\n        END\n");
    ASSERT_EQ(run_process("dasm d.asm -f3 -od.bin", dir).status, 0);
    ProcessResult ours = run_process(bin + "vork6800 v.asm", dir);
    ASSERT_EQ(ours.status, 0) << ours.out;
    std::string hex;
    for (unsigned char c : read_file(dir + "/d.bin")) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    ASSERT_EQ(hex.size(), 2u * 44);
    // The S1 records from $0100 on, their data fields joined.
    std::string data;
    const std::string s19 = read_file(dir + "/v.s19");
    for (std::size_t at = 0; (at = s19.find("S1", at)) != std::string::npos; at += 2) {
        const std::size_t count = std::stoul(s19.substr(at + 2, 2), nullptr, 16);
        data += s19.substr(at + 8, 2 * (count - 3));
    }
    EXPECT_EQ(data, hex) << s19;
}

}  // namespace
