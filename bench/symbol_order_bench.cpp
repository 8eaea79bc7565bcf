// Times whole assemblies of 100,000 labels defined in ascending name order and in shuffled
// order, each referenced once, to show that sorted sources do not degrade the symbol table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "asmcore/driver/assembler.h"
#include "targets/m6809/m6809.h"

namespace {

constexpr int LABEL_COUNT = 100000;
constexpr int RUNS = 3;
constexpr double ALLOWED_RATIO = 1.5;

// One instruction, "ref", that evaluates its operand and emits nothing: every line defines its
// label and looks one name up, in both passes.
void assemble_reference(Assembler& as, uint16_t, int8_t) { evaluate_expression(as); }

constexpr OpcodeEntry bench_table[] = {{"ref", 1, 0, 0}};

const Backend bench_backend{bench_table, {}, "BENCH", m6809_backend.register_reserved_words, assemble_reference, {}, {}};

std::string label(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "L%06d", i);
    return name;
}

// Line i defines label i and refers to label i+1 (the last one to label 0).
std::vector<std::string> source_lines() {
    std::vector<std::string> lines;
    lines.reserve(LABEL_COUNT);
    for (int i = 0; i < LABEL_COUNT; ++i) lines.push_back(label(i) + " ref " + label((i + 1) % LABEL_COUNT) + "\n");
    return lines;
}

std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l;
    text += " end\n";
    return text;
}

struct Timing {
    double seconds;
    int status;
    std::size_t symbols;
};

Timing assemble(const std::string& source) {
    std::string out, err;
    MemoryFileSystem fs;
    fs.files["bench.asm"] = source;
    StringSink out_sink(out), err_sink(err);
    auto as = std::make_unique<Assembler>();
    as->env = Environment{&out_sink, &err_sink, &fs, [] { return std::tm{}; }};
    as->backend = &bench_backend;
    char program[] = "bench", file[] = "bench.asm";
    char* argv[] = {program, file, nullptr};
    auto start = std::chrono::steady_clock::now();
    int status = run_assembler(*as, 2, argv);
    auto stop = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(stop - start).count(), status, as->symbols.entries.size()};
}

Timing best_of(const std::string& source) {
    Timing best = assemble(source);
    for (int i = 1; i < RUNS; ++i) {
        Timing t = assemble(source);
        if (t.seconds < best.seconds) best = t;
    }
    return best;
}

}  // namespace

int main() {
    std::vector<std::string> lines = source_lines();
    std::string ascending = join(lines);
    std::shuffle(lines.begin(), lines.end(), std::mt19937(20040104));
    std::string shuffled = join(lines);

    Timing a = best_of(ascending);
    Timing s = best_of(shuffled);
    double ratio = a.seconds / s.seconds;
    std::printf("labels defined and referenced: %d (best of %d runs)\n", LABEL_COUNT, RUNS);
    std::printf("ascending order: %8.2f ms  (exit status %d, %zu symbols)\n", a.seconds * 1e3, a.status, a.symbols);
    std::printf("shuffled order:  %8.2f ms  (exit status %d, %zu symbols)\n", s.seconds * 1e3, s.status, s.symbols);
    std::printf("ascending / shuffled: %.2f (allowed: %.2f)\n", ratio, ALLOWED_RATIO);
    bool ok = ratio <= ALLOWED_RATIO && a.status == 0 && s.status == 0;
    std::printf("%s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
