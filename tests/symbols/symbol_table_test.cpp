// The symbol table: definition rules of both passes, references, predefined names, the
// 16-character cut and the walk in byte order of names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/bare_backend.h"
#include "tests/support/harness.h"
#include "tests/symbols/message_lines.h"

namespace {

using Messages = std::vector<std::string>;
using Lines = std::vector<int32_t>;

constexpr uint32_t LABEL = SYM_DEFINED;  // a label in ASCT

// Defines a name in pass 1 and pass 2 alike, as the two passes over one source do.
class TwoPasses : public ::testing::Test {
protected:
    TestAssembler t{bare_backend, 1};
    bool define(const char* name, int32_t value, uint32_t flags, int32_t line) {
        t->input.line_number = line;
        return define_symbol(t.as(), name, value, flags, line);
    }
    void start_pass2() {
        t->run.pass = 2;
        t->input.line_number = 0;
    }
    SymbolEntry& sym(const char* name) {
        SymbolEntry* e = find_symbol(t.as(), name);
        EXPECT_NE(e, nullptr) << name;
        return *e;
    }
};

TEST_F(TwoPasses, LabelDefinedTwice) {
    EXPECT_TRUE(define("X", 0x100, LABEL, 10));
    EXPECT_FALSE(define("X", 0x200, LABEL, 20));
    EXPECT_EQ(t.out(), "");  // nothing is shown in pass 1
    EXPECT_EQ(sym("X").value, 0x100);
    EXPECT_EQ(sym("X").flags, LABEL | SYM_MULTIPLY_DEFINED);
    EXPECT_EQ(sym("X").def_line, 10);

    start_pass2();
    EXPECT_FALSE(define("X", 0x100, LABEL, 10));
    EXPECT_FALSE(define("X", 0x200, LABEL, 20));
    EXPECT_EQ(message_lines(t.out()), (Messages{"Symbol Redefined", "Symbol Redefined"}));
    EXPECT_EQ(sym("X").value, 0x100);
    EXPECT_TRUE(sym("X").flags & SYM_DEFINED_PASS2);
    EXPECT_EQ(sym("X").def_line, 10);
}

TEST_F(TwoPasses, OneDefinitionPerPass) {
    EXPECT_TRUE(define("L", 5, LABEL | 4, 3));
    start_pass2();
    EXPECT_TRUE(define("L", 99, LABEL | 2, 7));
    EXPECT_EQ(t.out(), "");
    // Pass 2 marks the definition and its line; value and other flags stay from pass 1.
    EXPECT_EQ(sym("L").value, 5);
    EXPECT_EQ(sym("L").flags, LABEL | 4 | SYM_DEFINED_PASS2);
    EXPECT_EQ(sym("L").def_line, 7);
    // A second definition met only in pass 2 is refused.
    EXPECT_FALSE(define("L", 5, LABEL, 9));
    EXPECT_EQ(message_lines(t.out()), Messages{"Symbol Redefined"});
    EXPECT_EQ(sym("L").def_line, 7);
}

TEST_F(TwoPasses, RedefinableNamesKeepTheirValue) {
    constexpr uint32_t SET = SYM_DEFINED | SYM_REDEFINABLE | SYM_EQUATE;
    EXPECT_TRUE(define("S", 1, SET, 4));
    EXPECT_TRUE(define("S", 2, SET | 3, 6));
    EXPECT_EQ(sym("S").value, 1);  // the SET handler writes the value itself
    EXPECT_EQ(sym("S").flags, SET | 3);
    start_pass2();
    EXPECT_TRUE(define("S", 1, SET, 4));
    EXPECT_TRUE(define("S", 2, SET, 6));
    EXPECT_EQ(t.out(), "");
    EXPECT_EQ(sym("S").def_line, 6);
}

TEST_F(TwoPasses, ReferencedBeforeDefined) {
    EXPECT_TRUE(define("F", 0, 0, 0));  // created by a reference
    EXPECT_TRUE(define("F", 0x40, LABEL | 2, 8));
    EXPECT_EQ(sym("F").value, 0x40);
    EXPECT_EQ(sym("F").flags, LABEL | 2);
    EXPECT_EQ(sym("F").def_line, 0);  // not changed in pass 1
}

TEST_F(TwoPasses, CommBlockIsLeftAloneInPass1) {
    constexpr uint32_t BLOCK = SYM_DEFINED | SYM_REDEFINABLE | SYM_COMM_BLOCK | 3;
    EXPECT_TRUE(define("BUF", 6, BLOCK, 2));
    EXPECT_TRUE(define("BUF", 0x99, LABEL | SYM_PUBLIC | 5, 9));
    EXPECT_EQ(sym("BUF").flags, BLOCK);
    EXPECT_EQ(sym("BUF").value, 6);
}

TEST_F(TwoPasses, IllegalNames) {
    for (const char* name : {"1abc", "", "$x", "@", "-a"}) {
        EXPECT_FALSE(define(name, 1, LABEL, 3)) << name;
    }
    EXPECT_EQ(t.out(), "");
    start_pass2();
    EXPECT_FALSE(define("9lives", 1, LABEL, 3));
    EXPECT_EQ(message_lines(t.out()), Messages{"Illegal Symbol Name"});
    EXPECT_EQ(find_symbol(t.as(), "9lives"), nullptr);
    EXPECT_EQ(find_symbol(t.as(), "1abc"), nullptr);
    // Only the first character is checked.
    EXPECT_TRUE(define("loop:", 1, LABEL, 4));
    EXPECT_TRUE(define("_a-b", 1, LABEL, 5));
    EXPECT_TRUE(define(".x", 1, LABEL, 6));
    EXPECT_NE(find_symbol(t.as(), "loop:"), nullptr);
    EXPECT_EQ(find_symbol(t.as(), "loop"), nullptr);
}

TEST_F(TwoPasses, ReservedNamesAreOrdinaryEntries) {
    EXPECT_FALSE(define("ASCT", 0, LABEL, 3));
    EXPECT_TRUE(define("Asct", 0, LABEL, 4));
    start_pass2();
    EXPECT_FALSE(define("ASCT", 0, LABEL, 3));
    EXPECT_TRUE(define("Asct", 0, LABEL, 4));
    EXPECT_FALSE(define("NARG", 0, LABEL, 5));  // defined at start-up in both passes
    EXPECT_EQ(message_lines(t.out()), (Messages{"Symbol Redefined", "Symbol Redefined"}));
}

TEST(SymbolTable, PredefinedSymbols) {
    TestAssembler t(bare_backend);
    const char* names[] = {"ASCT", "BSCT", "CSCT", "DSCT", "PSCT"};
    for (int32_t i = 0; i < 5; ++i) {
        SymbolEntry* e = find_symbol(t.as(), names[i]);
        ASSERT_NE(e, nullptr) << names[i];
        EXPECT_EQ(e->value, i);
        EXPECT_EQ(e->flags, 0x18C0u);
    }
    SymbolEntry* narg = find_symbol(t.as(), "NARG");
    ASSERT_NE(narg, nullptr);
    EXPECT_EQ(narg->flags, 0x8C0u);
    EXPECT_EQ(t->symbols.narg_symbol, narg);
    EXPECT_EQ(find_symbol(t.as(), "asct"), nullptr);
}

TEST(SymbolTable, NamesAreCutToSixteenCharacters) {
    TestAssembler t(bare_backend, 1);
    EXPECT_TRUE(define_symbol(t.as(), "ABCDEFGHIJKLMNOPQRS", 3, LABEL, 1));
    SymbolEntry* e = find_symbol(t.as(), "ABCDEFGHIJKLMNOPXYZ");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(find_symbol(t.as(), "ABCDEFGHIJKLMNOP"), e);
    EXPECT_EQ(find_symbol(t.as(), "ABCDEFGHIJKLMNO"), nullptr);
    // A 17th character makes no second entry: the definition is the same name again.
    EXPECT_FALSE(define_symbol(t.as(), "ABCDEFGHIJKLMNOP_", 3, LABEL, 2));
    EXPECT_TRUE(e->flags & SYM_MULTIPLY_DEFINED);
    EXPECT_EQ(t->symbols.entries.size(), 7u);  // the predefined six and this one
}

// Pass 2 tries the entry the same lookup found in pass 1 first; when pass 2 takes another path
// (other names, another order, lookups left out or added) every lookup must still end on the
// entry of its own name, and definitions must still see the pass-1 state of theirs.
TEST(SymbolTable, PassTwoTakingAnotherPathFindsTheRightEntries) {
    TestAssembler t(bare_backend, 1);
    const std::vector<std::string> pass1 = {"A", "B", "C", "LONG_NAME_OF_17_CH", "A", "D"};
    for (const std::string& name : pass1) reference_symbol(t.as(), name);
    EXPECT_TRUE(define_symbol(t.as(), "X", 1, LABEL, 1));
    EXPECT_TRUE(define_symbol(t.as(), "Y", 2, LABEL, 2));

    t->run.pass = 2;
    restart_lookup_trails(t.as());
    const std::vector<std::string> pass2 = {"B", "A", "E", "C", "LONG_NAME_OF_17_CX", "D", "A", "B", "F"};
    for (const std::string& name : pass2) {
        SymbolEntry* e = reference_symbol(t.as(), name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(std::string(e->name), name.substr(0, SYMBOL_LENGTH));
        EXPECT_EQ(e, find_symbol(t.as(), name));
    }
    // Both long names share their first 16 characters: one entry.
    EXPECT_EQ(reference_symbol(t.as(), "LONG_NAME_OF_17_CH"), reference_symbol(t.as(), "LONG_NAME_OF_17_CX"));

    // Definitions in the other order: each is met once in pass 2, so neither is refused.
    EXPECT_TRUE(define_symbol(t.as(), "Y", 2, LABEL, 2));
    EXPECT_TRUE(define_symbol(t.as(), "X", 1, LABEL, 1));
    EXPECT_FALSE(define_symbol(t.as(), "X", 1, LABEL, 3));
    EXPECT_EQ(message_lines(t.out()), (Messages{"Symbol Redefined"}));
    EXPECT_EQ(find_symbol(t.as(), "X")->value, 1);
    EXPECT_EQ(find_symbol(t.as(), "Y")->value, 2);
}

TEST(SymbolTable, References) {
    TestAssembler t(bare_backend, 1);
    t->input.line_number = 5;
    SymbolEntry* fwd = reference_symbol(t.as(), "FWD");  // forward reference in pass 1
    EXPECT_EQ(reference_lines(t.as(), *fwd), Lines{5});
    t->input.line_number = 8;
    reference_symbol(t.as(), "FWD");  // pass 1 records nothing for known names
    define_symbol(t.as(), "FWD", 1, LABEL, 12);
    EXPECT_EQ(reference_lines(t.as(), *fwd), Lines{5});

    t->run.pass = 2;
    for (int32_t line : {5, 5, 8, 8, 8, 12, 13, 12, 20}) {
        t->input.line_number = line;
        if (line == 12) define_symbol(t.as(), "FWD", 1, LABEL, 12);
        EXPECT_EQ(reference_symbol(t.as(), "FWD"), fwd);
    }
    // No repeated line, nothing for the defining line.
    EXPECT_EQ(reference_lines(t.as(), *fwd), (Lines{5, 8, 13, 20}));

    // A name first met in pass 2 by its definition starts with no reference.
    t->input.line_number = 30;
    define_symbol(t.as(), "LATE", 0, LABEL, 30);
    EXPECT_TRUE(reference_lines(t.as(), *find_symbol(t.as(), "LATE")).empty());
}

TEST(SymbolTable, WalkInByteOrder) {
    TestAssembler t(bare_backend);
    for (const char* name : {"abc", "_x", "Abc", "ABC", "a\xE9", "az", "A"}) define_symbol(t.as(), name, 0, LABEL, 1);
    std::vector<std::string> names;
    for (SymbolEntry* e : symbols_in_order(t.as())) names.push_back(e->name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "ABC", "ASCT", "Abc", "BSCT", "CSCT", "DSCT", "NARG", "PSCT",
                                               "_x", "abc", "az", "a\xE9"}));
    // Names added later are merged into the walk.
    define_symbol(t.as(), "B", 0, LABEL, 2);
    define_symbol(t.as(), "zz", 0, LABEL, 2);
    const std::vector<SymbolEntry*>& walk = symbols_in_order(t.as());
    ASSERT_EQ(walk.size(), names.size() + 2);
    EXPECT_STREQ(walk[4]->name, "B");
    EXPECT_STREQ(walk.back()->name, "zz");
}

// Groups of names that share a prefix and differ in the byte after it, each group larger than
// the walk sorts by comparison alone, so that every byte position of both name words decides the
// order of a group through the radix passes. The prefix alone is a name of its group; names are
// defined shuffled and longer ones are cut to 16 characters.
TEST(SymbolTable, WalkOrdersGroupsWithSharedPrefixes) {
    static constexpr const char* prefixes[] = {
        "",                 // the first byte
        "R000",             // digits after a long common start, as numbered labels have
        "lower_",           // lower case and '_'
        "ABCDEFG",          // the last byte of the first word
        "ABCDEFGH",         // the first byte of the second word
        "ABCDEFGHIJKLMN",   // a prefix of the next group
        "ABCDEFGHIJKLMNO",  // the last byte
    };
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz.$";
    std::vector<std::string> names;
    for (const char* prefix : prefixes) {
        names.push_back(prefix);
        for (char c : alphabet) {
            names.push_back(prefix + std::string(1, c));
            names.push_back(prefix + std::string(1, c) + alphabet[names.size() % alphabet.size()]);
        }
    }
    std::erase_if(names, [](const std::string& name) { return name.empty() || !is_symbol_start(name[0]); });
    std::shuffle(names.begin(), names.end(), std::mt19937(99));
    TestAssembler t(bare_backend, 1);
    std::set<std::string> expected;  // ordered as unsigned bytes, as the walk must be
    for (const std::string& name : names) {
        bool fresh = expected.insert(name.substr(0, SYMBOL_LENGTH)).second;
        EXPECT_EQ(define_symbol(t.as(), name, 0, LABEL, 1), fresh) << name;
    }
    std::vector<std::string> walked;
    for (SymbolEntry* e : symbols_in_order(t.as()))
        if (!(e->flags & SYM_RESERVED)) walked.push_back(e->name);
    EXPECT_EQ(walked, std::vector<std::string>(expected.begin(), expected.end()));
}

// Many names in a random order against a sorted reference model: every lookup finds its own
// entry, entries never move while the table grows, and the walk is sorted.
TEST(SymbolTable, ManyNames) {
    TestAssembler t(bare_backend, 1);
    std::mt19937 rng(1234);
    std::map<std::string, SymbolEntry*> model;
    const char alphabet[] = "abcXYZ_.09$";
    for (int i = 0; i < 20000; ++i) {
        std::string name(1, "aZ_."[rng() % 4]);
        for (std::size_t n = rng() % 20; n; --n) name += alphabet[rng() % (sizeof alphabet - 1)];
        std::string key = name.substr(0, SYMBOL_LENGTH);
        bool fresh = !model.count(key);
        EXPECT_EQ(define_symbol(t.as(), name, i, LABEL, 1), fresh) << name;
        if (fresh) model[key] = find_symbol(t.as(), name);
        if (i % 4000 == 0) symbols_in_order(t.as());  // walks in between must not disturb later ones
    }
    for (const auto& [key, entry] : model) {
        ASSERT_EQ(find_symbol(t.as(), key), entry) << key;
        EXPECT_EQ(key, entry->name);
    }
    EXPECT_EQ(find_symbol(t.as(), "notthere"), nullptr);
    std::vector<std::string> walked;
    for (SymbolEntry* e : symbols_in_order(t.as()))
        if (!(e->flags & SYM_RESERVED)) walked.push_back(e->name);
    std::vector<std::string> expected;
    for (const auto& kv : model) expected.push_back(kv.first);
    EXPECT_EQ(walked, expected);
}

}  // namespace
