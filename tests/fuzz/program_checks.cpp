// The checks of generated programs: in-process runs, the object as a map from address to
// byte, the listing's addresses and bytes, and the link.
#include "tests/fuzz/program_checks.h"

#include <cstring>
#include <memory>
#include <set>

#include "asmcore/driver/assembler.h"
#include "linker/driver.h"

namespace {

// Process-wide switch that assemble() reads in each run. Nothing here clears it, so it has to be
// set before the first check if all runs are to have the same limits.
bool lowered_limits = false;

// tm_mon stays 0, so the date is 4 January 2004. With a constant clock the output of a run does
// not depend on the day it is made.
std::tm fixed_clock() {
    std::tm t{};
    t.tm_year = 2004 - 1900;
    t.tm_mday = 4;
    return t;
}

// What one run leaves behind. `files` starts as the sources and ends as the whole in-memory file
// system, so outputs such as prog.s19 are looked up beside the inputs.
struct Run {
    int status = 0;
    std::string out, err;
    std::map<std::string, std::string> files;
};

Run assemble(const Backend& backend, const std::vector<std::string>& args, std::map<std::string, std::string> files) {
    Run run;
    MemoryFileSystem fs;
    fs.files = std::move(files);
    {
        // The sinks and the assembler end with this block. The assembler's environment points at
        // `fs`, so the file map is moved out only after the assembler is gone.
        StringSink out(run.out), err(run.err);
        auto as = std::make_unique<Assembler>();
        as->env = Environment{&out, &err, &fs, fixed_clock};
        as->backend = &backend;
        if (lowered_limits) {
            as->macros.expansion_limit = MACRO_EXPANSION_LIMIT / 16;
            as->macros.text_limit = MACRO_TEXT_LIMIT / 16;
            as->emit.byte_limit = CODE_BYTE_LIMIT / 16;
        }
        // All the strings are in place before a pointer to one is taken; adding another later
        // could move them and leave argv dangling.
        std::vector<std::string> argv_text{"vork"};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argv_text) argv.push_back(a.data());
        // argv ends in a null pointer, as main's does, but the count passed leaves it out: with
        // one argument argc is 2 and argv has 3 entries.
        argv.push_back(nullptr);
        run.status = run_assembler(*as, static_cast<int>(argv_text.size()), argv.data());
    }
    run.files = std::move(fs.files);
    return run;
}

// Takes both cases and gives -1 for anything else. check_listing accepts capitals only, so it
// tests the case itself.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The S1 records as a map from address to byte; `twice` gets the addresses written more than once.
std::string object_image(const std::string& s19, std::map<uint32_t, uint8_t>& image, std::set<uint32_t>* twice) {
    std::size_t at = 0;
    while (at < s19.size()) {
        std::size_t end = s19.find('\n', at);
        if (end == std::string::npos) end = s19.size();
        std::string rec = s19.substr(at, end - at);
        at = end + 1;
        if (rec.size() < 4 || rec[0] != 'S') return "not an S-record: " + rec;
        // Records of the other types are passed over without a check of their length or checksum.
        if (rec[1] != '1') continue;
        std::vector<int> bytes;
        for (std::size_t i = 2; i + 1 < rec.size(); i += 2) {
            int hi = hex_digit(rec[i]), lo = hex_digit(rec[i + 1]);
            if (hi < 0 || lo < 0) return "bad hex in record: " + rec;
            bytes.push_back(hi * 16 + lo);
        }
        // The count covers what follows it: two address bytes, the data and the checksum. S1 04 10
        // 00 12 D9 has five bytes, so its count is 4. Four bytes are a record without data.
        if (bytes.size() < 4 || static_cast<std::size_t>(bytes[0]) != bytes.size() - 1) return "bad record length: " + rec;
        unsigned sum = 0;
        for (int b : bytes) sum += static_cast<unsigned>(b);
        // The checksum is the ones' complement of the sum before it, so the total ends in FF:
        // 04+10+00+12 is 26, and 26+D9 is FF.
        if ((sum & 0xFF) != 0xFF) return "bad checksum: " + rec;
        uint32_t address = static_cast<uint32_t>(bytes[1] * 256 + bytes[2]);
        // A record that runs past $FFFF (the wrap of the location counter, reported as an
        // error) goes on at 0.
        for (std::size_t i = 3; i + 1 < bytes.size(); ++i, address = (address + 1) & 0xFFFF) {
            // The later byte replaces the earlier one in the image, so a listed byte may rightly
            // differ from it; check_listing leaves these addresses out.
            if (image.count(address) && twice) twice->insert(address);
            image[address] = static_cast<uint8_t>(bytes[i]);
        }
    }
    return "";
}

// Every code line of the listing: "NNNNN   AAAA BB BB ..." and its continuation lines of 13
// blanks and bytes. Each byte must be the object's byte at its address.
std::string check_listing(const std::string& listing, const std::map<uint32_t, uint8_t>& image,
                          const std::set<uint32_t>& twice, int& bytes_checked) {
    std::size_t at = 0;
    // Address of the next listed byte. It is kept from line to line because a continuation line
    // gives no address of its own.
    uint32_t next = 0;
    bool in_code = false;
    while (at < listing.size()) {
        std::size_t end = listing.find('\n', at);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(at, end - at);
        at = end + 1;
        std::size_t pos;
        bool numbered = line.size() > 13 && std::isdigit(static_cast<unsigned char>(line[0])) && line.compare(5, 3, "   ") == 0;
        if (numbered) {
            pos = 8;
            uint32_t address = 0;
            int digits = 0;
            while (pos < line.size() && hex_digit(line[pos]) >= 0 && std::isxdigit(static_cast<unsigned char>(line[pos])) &&
                   !std::islower(static_cast<unsigned char>(line[pos]))) {
                address = address * 16 + static_cast<uint32_t>(hex_digit(line[pos++]));
                ++digits;
            }
            // Fewer than four digits, or digits with no blank after them, are not taken for an
            // address. The continuation lines below such a line are then skipped too.
            in_code = digits >= 4 && pos < line.size() && line[pos] == ' ' && address <= 0xFFFF;
            if (!in_code) continue;
            next = address;
            ++pos;
        } else if (in_code && line.size() > 14 && line.compare(0, 13, std::string(13, ' ')) == 0 && hex_digit(line[13]) >= 0) {
            pos = 13;
        } else {
            in_code = false;
            continue;
        }
        // Bytes: two hex digits and a blank each; two blanks end them.
        while (pos + 1 < line.size() && hex_digit(line[pos]) >= 0 && hex_digit(line[pos + 1]) >= 0 &&
               !std::islower(static_cast<unsigned char>(line[pos])) && !std::islower(static_cast<unsigned char>(line[pos + 1])) &&
               (pos + 2 == line.size() || line[pos + 2] == ' ')) {
            uint8_t b = static_cast<uint8_t>(hex_digit(line[pos]) * 16 + hex_digit(line[pos + 1]));
            // Bytes past $FFFF or at addresses written twice are not compared, but `next` still
            // moves on below, so the bytes after them are held against the right addresses.
            if (next <= 0xFFFF && !twice.count(next)) {
                auto it = image.find(next);
                if (it == image.end() || it->second != b) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "listing shows %02X at %04X, the object %s", b, next,
                                  it == image.end() ? "nothing" : (std::to_string(it->second) + " (decimal)").c_str());
                    return std::string(buf) + " in line: " + line;
                }
                ++bytes_checked;
            }
            ++next;
            pos += 3;
            if (pos < line.size() && line[pos - 1] == ' ' && line[pos] == ' ') break;
        }
    }
    return "";
}

std::string with_program(const std::string& failure, const std::map<std::string, std::string>& files) {
    std::string text = failure + "\n";
    for (const auto& [name, source] : files) text += "---- " + name + "\n" + source;
    return text;
}

}  // namespace

void lower_run_limits_for_fuzzing() { lowered_limits = true; }

std::string check_program(const Backend& backend, const GeneratedProgram& program, int* bytes_checked) {
    Run run = assemble(backend, program.args, program.files);
    // A fatal run is one of the run-wide limits (its message on the console or on standard error).
    const std::string console = run.out + run.err;
    // Status -1 is accepted when the console text has one of the limit messages; otherwise it is a
    // failure, reported with the last 400 characters of that text.
    if (run.status == -1 && console.find("FULL") == std::string::npos && console.find("too long") == std::string::npos)
        return with_program("fatal run: " + console.substr(console.size() > 400 ? console.size() - 400 : 0), program.files);
    const std::string& listing = run.files.count("prog.lst") ? run.files.at("prog.lst") : run.out;
    // The passes disagree where a Phasing Error is reported with no error before it: a faulty
    // statement (a block declared COMM and UNCOMM, say) may move the labels after it. (So does a
    // macro called before its definition, without a message at the call; the generator calls
    // only macros defined before.)
    const std::size_t first_error = listing.find("ERROR  - ");
    // Only the first error message counts. "ERROR  - " has 9 characters and "Phasing Error" 13, so
    // the comparison covers just the start of the message text.
    if (first_error != std::string::npos && listing.compare(first_error + 9, 13, "Phasing Error") == 0)
        return with_program("the passes disagree (Phasing Error): " +
                                listing.substr(listing.rfind('\n', first_error) + 1, 200),
                            program.files);
    // A positive status still goes on to the comparison if an object was written. A program with
    // sections stops here, before its listed addresses are compared with the object.
    if (run.status < 0 || !program.absolute || !run.files.count("prog.s19")) return "";
    std::map<uint32_t, uint8_t> image;
    std::set<uint32_t> twice;
    if (std::string bad = object_image(run.files.at("prog.s19"), image, &twice); !bad.empty())
        return with_program(bad, program.files);
    int checked = 0;
    if (std::string bad = check_listing(listing, image, twice, checked); !bad.empty())
        return with_program(bad, program.files);
    if (bytes_checked) *bytes_checked += checked;
    return "";
}

std::vector<std::string> module_objects(const Backend& backend, const GeneratedModules& modules) {
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < modules.modules.size(); ++i) {
        std::string name = "m" + std::to_string(i) + ".asm";
        Run module = assemble(backend, {name}, {{name, modules.modules[i]}});
        auto it = module.files.find("m" + std::to_string(i) + ".ro");
        // One failed module empties the whole result, so a caller gets either every object, in
        // module order, or none.
        if (module.status != 0 || it == module.files.end()) return {};
        objects.push_back(it->second);
    }
    return objects;
}

std::string check_link_equivalence(const Backend& backend, const GeneratedModules& modules, bool& compared) {
    // Stays false until the link has succeeded, so a caller can tell an empty result that means
    // equal bytes from one where nothing was compared.
    compared = false;
    std::map<std::string, std::string> sources{{"all.asm", modules.absolute}};
    Run absolute = assemble(backend, {"all.asm"}, sources);
    if (absolute.status != 0) return "";
    std::map<std::string, std::string> objects;
    std::vector<std::string> args;
    char base[16];
    std::snprintf(base, sizeof base, "PSCT=$%X", modules.base);
    args = {"-s", base, "-o", "linked.s19"};
    for (std::size_t i = 0; i < modules.modules.size(); ++i) {
        std::string name = "m" + std::to_string(i) + ".asm";
        sources[name] = modules.modules[i];
        Run module = assemble(backend, {name}, {{name, modules.modules[i]}});
        if (module.status != 0) return "";
        std::string object = "m" + std::to_string(i) + ".ro";
        // An assembly with status 0 that leaves no object is a failure, unlike one with errors,
        // which only ends the comparison.
        if (!module.files.count(object)) return with_program("no relocatable object " + object, sources);
        objects[object] = module.files.at(object);
        // The objects are linked in the order in which the absolute program joins the module
        // bodies, as the addresses can agree only in that order.
        args.push_back(object);
    }
    vorklink::MemoryLinkerFiles linker_files;
    linker_files.files = objects;
    std::string out_text, err_text;
    {
        StringSink out(out_text), err(err_text);
        int status = vorklink::run_linker(args, linker_files, out, err);
        if (status != 0) return with_program("the link failed: " + out_text + err_text, sources);
    }
    compared = true;
    std::map<uint32_t, uint8_t> direct, linked;
    if (std::string bad = object_image(absolute.files.at("all.s19"), direct, nullptr); !bad.empty()) return with_program(bad, sources);
    if (std::string bad = object_image(linker_files.files.at("linked.s19"), linked, nullptr); !bad.empty())
        return with_program(bad, sources);
    if (direct == linked) return "";
    // The maps differ; the walk goes up through the addresses and reports the lowest one where the
    // linked byte is missing or different.
    for (const auto& [address, byte] : direct) {
        auto it = linked.find(address);
        if (it == linked.end() || it->second != byte) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "at %04X: assembled %02X, linked %s", address, byte,
                          it == linked.end() ? "nothing" : std::to_string(it->second).c_str());
            return with_program(buf, sources);
        }
    }
    // Reached when every assembled byte has its equal in the linked image, so the difference can
    // only be extra addresses there.
    return with_program("the linked image has bytes the assembled one lacks", sources);
}
