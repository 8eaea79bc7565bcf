// The end report: totals on the listing and the console, the unresolved names, the symbol and
// cross-reference tables with their line layouts, and the closing of the listing.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/bare_backend.h"
#include "tests/support/harness.h"

namespace {

struct ReportFixture {
    TestAssembler t{bare_backend, 2};
    // -l: the listing goes to "p.lst".
    void with_listing_file() {
        t->opt.opt_listing = true;
        t->listing.listing_file = t.files().create_write("p.lst");
        t->listing.listing_stream = t->listing.listing_file.get();
    }
    SymbolEntry& symbol(const char* name, int32_t value, uint32_t flags, int32_t def_line = 0) {
        define_symbol(t.as(), name, value, 0, def_line);
        SymbolEntry& sym = *find_symbol(t.as(), name);
        sym.value = value;
        sym.flags = flags;
        sym.def_line = def_line;
        return sym;
    }
    // Runs the report; returns the listing text (the file with -l, else standard output).
    std::string report() {
        print_end_report(t.as());
        // The listing file takes its name when the run's outputs are committed.
        if (t->listing.listing_file) {
            EXPECT_TRUE(t->listing.listing_file->commit());
        }
        return t->opt.opt_listing ? t.files().files["p.lst"] : t.out();
    }
};

constexpr uint32_t DEFINED = SYM_DEFINED | SYM_DEFINED_PASS2;
const std::string TOTALS_AND_EMPTY_LIST =
    "\n  Total Errors --- 00000\n  Total Warnings - 00000\n\nUnresolved References:\n\n\n";

TEST(EndReport, WithoutAListingFileEverythingGoesToStandardOutput) {
    ReportFixture f;
    EXPECT_EQ(f.report(), TOTALS_AND_EMPTY_LIST + "\n");
    EXPECT_EQ(f.t.err(), "");

    // -s or -x without -l prints no table, yet a form feed ends the output.
    ReportFixture g;
    g.t->opt.opt_symbol_table = true;
    g.symbol("A", 1, DEFINED, 1);
    EXPECT_EQ(g.report(), TOTALS_AND_EMPTY_LIST + "\n\f");
}

TEST(EndReport, TotalsNameTheLastMessageLines) {
    ReportFixture f;
    f.with_listing_file();
    f.t->diag.error_count = 3;
    f.t->diag.last_error_line = 40;
    f.t->diag.warning_count = 1;
    f.t->diag.last_warning_line = 7;
    std::string listing = f.report();
    EXPECT_EQ(f.t.err(), "\n  Total Errors --- 00003 (00040)\n  Total Warnings - 00001 (00007)\n");
    EXPECT_EQ(listing, "\n  Total Errors --- 00003 (00040)\n  Total Warnings - 00001 (00007)\n\n"
                       "Unresolved References:\n\n\n\n\f");
    // The listing is closed and the listing stream is standard output again.
    EXPECT_EQ(f.t->listing.listing_stream, f.t->env.standard_output);
    EXPECT_EQ(f.t.out(), "");
}

TEST(EndReport, UnresolvedNamesFiveALineInByteOrder) {
    ReportFixture f;
    for (const char* name : {"abc", "_x", "Abc", "ABC", "b", "c", "d"}) f.symbol(name, 0, 0);
    f.symbol("DEFINED", 5, DEFINED, 3);
    std::string listing = f.report();
    EXPECT_EQ(listing, TOTALS_AND_EMPTY_LIST.substr(0, TOTALS_AND_EMPTY_LIST.size() - 1) +
                           "ABC               Abc               _x                abc               b                 \n"
                           "c                 d                 \n\n");
}

TEST(EndReport, SymbolTableThreeEntriesALine) {
    ReportFixture f;
    f.with_listing_file();
    f.t->opt.opt_symbol_table = true;
    f.symbol("START", 0x1000, DEFINED, 2);
    f.symbol("COUNT", 0x12, DEFINED | SYM_EQUATE, 3);
    f.symbol("NEG", -1, DEFINED | SYM_EQUATE, 4);
    f.symbol("DATA", 0x20, DEFINED | 4, 5);
    std::string listing = f.report();
    std::size_t table = listing.find("SYMBOL TABLE");
    ASSERT_NE(table, std::string::npos) << listing;
    EXPECT_EQ(listing.substr(table),
              "SYMBOL TABLE\n\nSYMBOL    SECT VALUE\n\n"
              "COUNT             0   0012    DATA              4   0020    NEG               0   FFFFFFFF    \n"
              "START             0   1000    \n\n\f");
    // The table starts a page of its own, after the totals.
    EXPECT_NE(listing.find("Page 0001\n \n \n\nSYMBOL TABLE"), std::string::npos) << listing;
    // Reserved words (the section names, NARG, the registers) are never listed.
    EXPECT_EQ(listing.find("PSCT"), std::string::npos);
    EXPECT_EQ(listing.find("NARG"), std::string::npos);
}

TEST(EndReport, CrossReferenceKindsAndContinuationLines) {
    ReportFixture f;
    f.with_listing_file();
    f.t->opt.opt_cross_reference = true;
    SymbolEntry& many = f.symbol("MANY", 0x1234, DEFINED | 1, 4);
    for (int line = 10; line < 33; ++line) append_reference(f.t.as(), many, line);
    SymbolEntry& undefined = f.symbol("NOWHERE", 0, 0);
    clear_references(undefined);  // entered by its definition with line 0 as a reference
    for (int line : {5, 9}) append_reference(f.t.as(), undefined, line);
    f.symbol("BLOCK", 8, DEFINED | SYM_COMM_BLOCK | SYM_EXTERNAL, 6);
    f.symbol("EXT", 0, DEFINED | SYM_EXTERNAL, 7);
    f.symbol("PUB", 3, DEFINED | SYM_PUBLIC | SYM_MACRO, 8);
    f.symbol("MAC", 0, DEFINED | SYM_MACRO, 9);
    std::string listing = f.report();
    std::size_t table = listing.find("\nCROSS REFERENCE TABLE\n  SYMBOL    SECT VALUE   DEF   USED\n\n");
    ASSERT_NE(table, std::string::npos) << listing;
    const std::string indent(30, ' ');
    EXPECT_EQ(listing.substr(table + 60),
              "N BLOCK             0   0008 *00006 \n"
              "R EXT               0   0000 *00007 \n"
              "M MAC               0   0000 *00009 \n"
              "  MANY              1   1234 *00004 00010 00011 00012 00013 00014 00015 00016 00017 00018 00019 \n" +
                  indent + "00020 00021 00022 00023 00024 00025 00026 00027 00028 00029 \n" + indent +
                  "00030 00031 00032 \n"
                  "U NOWHERE           0   0000 *00000 00005 00009 \n"
                  "D PUB               0   0003 *00008 \n"
                  "\n\f");
    EXPECT_NE(listing.find("Unresolved References:\n\nNOWHERE           \n"), std::string::npos);
}

TEST(EndReport, NoTablesWhileTheListingIsOff) {
    ReportFixture f;
    f.with_listing_file();
    f.t->opt.opt_symbol_table = true;
    f.t->opt.opt_cross_reference = true;
    f.t->listing.listing_on = false;  // OPT nolist at the end of the source
    f.symbol("A", 1, DEFINED, 1);
    EXPECT_EQ(f.report(), TOTALS_AND_EMPTY_LIST + "\n\f");
}

}  // namespace
