// Mutated but well-formed records (fields changed or cut, checksums made right again, records
// dropped) through the linker: every run must end with status 0 or 1 and, under the sanitizer
// build, without a memory fault.
#include <gtest/gtest.h>

#include <random>

#include "asmcore/output/ro_records.h"
#include "tests/linker/link_fixture.h"

namespace {

const char* const SOURCES[] = {
    "        XREF SUB,DATA\n        XREF 1:DPV\n        XDEF START\n        PSCT\nSTART   LDX #DATA\n        BSR SUB\n"
    "        LBSR SUB\n        INC DPV\n        LEAY DATA,PCR\nBLK     UNCOMM PSCT\n        FDB SUB,START\nC       COMM DSCT\n"
    "        RMB 4\n        ORG $FFFE\n        FDB START\n        END START\n",
    "        XDEF SUB,DATA,DPV\n        BSCT\nDPV     RMB 1\n        PSCT\nSUB     RTS\n        DSCT\nDATA    FDB SUB,DATA\n"
    "BLK     UNCOMM PSCT\n        RMB 2\n        END\n",
};

// Re-encodes every line of `text` after mutating its body with `rng`.
std::string mutate(const std::string& text, std::mt19937& rng) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ro::ParsedRecord r;
        if (ro::parse_record(line, r) != ro::LineFault::none) continue;
        if (rng() % 64 == 0) continue;  // the record is dropped
        ro::RecordBody body;
        body.byte(r.type);
        std::vector<uint8_t> fields(r.fields.begin(), r.fields.end());
        if (!fields.empty() && rng() % 24 == 0) fields[rng() % fields.size()] = static_cast<uint8_t>(rng());
        if (!fields.empty() && rng() % 80 == 0) fields.resize(rng() % fields.size());
        body.data(fields);
        char buf[ro::MAX_LINE];
        out.append(buf, ro::format_record(r.letter, body, buf));
    }
    return out;
}

TEST(LinkerFuzz, MutatedRecordsNeverCrashTheLink) {
    std::vector<std::string> objects;
    for (const char* source : SOURCES) {
        Assembly a = assemble(source);
        ASSERT_EQ(a.run.status, 0) << a.messages();
        objects.push_back(a.object);
    }
    LinkResult clean = link_in_memory({"-s", "PSCT=$100", "a.ro", "-l", "b.ro"}, {{"a.ro", objects[0]}, {"b.ro", objects[1]}});
    ASSERT_EQ(clean.status, 0) << clean.err;
    std::mt19937 rng(13);
    for (int run = 0; run < 400; ++run) {
        LinkResult r = link_in_memory({"-s", "PSCT=$100", "-m", "o.map", "a.ro", "-l", "b.ro"},
                                      {{"a.ro", mutate(objects[0], rng)}, {"b.ro", mutate(objects[1], rng)}});
        ASSERT_TRUE(r.status == 0 || r.status == 1) << "run " << run << ": " << r.err;
        ASSERT_EQ(r.status == 0, r.err.empty()) << "run " << run << ": " << r.err;
    }
}

}  // namespace
