// In-memory links and the equivalence proof (see link_fixture.h).
#include "tests/linker/link_fixture.h"

#include <gtest/gtest.h>

#include "linker/driver.h"
#include "tests/support/harness.h"

// Builds the two sides of the equivalence proof. The source builders turn a Program into module
// texts and one whole text, assemble_file runs the real assembler on them in a temporary
// directory, and link_in_memory runs the linker in process on a map of files. assemble_both_ways
// joins these steps, and LinkResult hands back the outputs, with an empty string for a file that
// does not exist.
std::string LinkResult::text(const std::string& name) const {
    auto it = files.find(name);
    return it == files.end() ? std::string() : it->second;
}

Image LinkResult::image(const std::string& name) const { return decode_s19(text(name)); }

LinkResult link_in_memory(const std::vector<std::string>& args, std::map<std::string, std::string> files) {
    LinkResult r;
    vorklink::MemoryLinkerFiles fs;
    fs.files = std::move(files);
    {
        // The sinks write into r, and the block ends their life before r is returned.
        StringSink out(r.out), err(r.err);
        r.status = vorklink::run_linker(args, fs, out, err);
    }
    r.files = std::move(fs.files);
    return r;
}

std::string assemble_file(const std::string& program, const std::string& directory, const std::string& name,
                          const std::string& source, const char* extension) {
    write_file(directory + "/" + name + ".asm", source);
    ProcessResult r = run_process(std::string(VORK_BINARY_DIR) + "/" + program + " " + name + ".asm", directory);
    // A failure is recorded but the function goes on, because the fatal ASSERT form cannot be used
    // in a function that returns a value.
    EXPECT_EQ(r.status, 0) << r.out << "\n" << source;
    return read_file(directory + "/" + name + extension);
}

std::string module_source(const SourceModule& m) {
    std::string s = "        NAME    " + m.name + "\n" + m.header;
    for (const SourcePart& part : m.parts) {
        if (!part.block && part.section != 0) s += "        SECTION " + std::to_string(part.section) + "\n";
        s += part.text;
    }
    return s + "        " + m.end + "\n";
}

std::string one_piece_source(const Program& p) {
    std::string s = p.prelude;
    auto module_named = [&](const std::string& name) -> const SourceModule& {
        for (const SourceModule& m : p.modules)
            if (m.name == name) return m;
        ADD_FAILURE() << "no module " << name;
        // A reference has to be returned even after the failure, so the first module stands in.
        return p.modules.front();
    };
    for (const auto& [section, base] : p.sections) {
        // With {4, 0x1000} and {5, -1}, section 4 starts at ORG 4096 and section 5 follows its
        // last byte.
        if (base >= 0) s += "        ORG     " + std::to_string(base) + "\n";
        for (const std::string& name : p.link_order)
            for (const SourcePart& part : module_named(name).parts)
                if (!part.block && part.section == section) s += part.text;
        // Block contents come once, after the section's ordinary parts, even when several modules
        // declare the block.
        auto b = p.blocks.find(section);
        if (b != p.blocks.end()) s += b->second;
    }
    // Section 0 parts come last because their own ORG moves the location counter, which would
    // displace a section that has no base.
    for (const std::string& name : p.link_order)
        for (const SourcePart& part : module_named(name).parts)
            if (part.section == 0) s += part.text;
    return s + "        " + p.end + "\n";
}

Equivalence assemble_both_ways(const std::string& program, const Program& p,
                               const std::vector<std::string>& link_args) {
    Equivalence e;
    const std::string dir = make_temp_directory("equivalence");
    std::map<std::string, std::string> files;
    std::vector<std::string> args = link_args, libraries;
    for (const SourceModule& m : p.modules) {
        std::string object = assemble_file(program, dir, m.name, module_source(m));
        if (m.library.empty()) {
            files[m.name + ".ro"] = object;
            args.push_back(m.name + ".ro");
        } else {
            // The count must be taken before the append below, which creates the entry; this way a
            // library shared by several modules is listed once.
            if (!files.count(m.library)) libraries.push_back(m.library);
            files[m.library] += object;
        }
    }
    for (const std::string& lib : libraries) {
        args.push_back("-l");
        args.push_back(lib);
    }
    args.push_back("-o");
    args.push_back("out.s19");
    e.linked = link_in_memory(args, files);
    e.whole = assemble_file(program, dir, "WHOLE", one_piece_source(p), ".s19");
    return e;
}
