// The linker's run: options, inputs in command-line order, the link, and the outputs, written
// only when the whole run had no error.
#include "linker/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "asmcore/driver/driver.h"
#include "linker/link.h"
#include "linker/messages.h"
#include "linker/outputs.h"

namespace vorklink {

namespace {

constexpr const char* PROGRAM = "vorklink";

constexpr const char* USAGE =
    "usage: vorklink [options] file.ro... [-l library.ro]...\n"
    "Links relocatable modules of vork6809, vork6800 and vork68hc11 into one image.\n"
    "\n"
    "  -o FILE            output file (default: first input's base name with .s19)\n"
    "  -f s19|bin|ihex    output format (default: from the extension of -o: .s19, .bin, .hex)\n"
    "  -s SECTION=ADDRESS base of a section: 1 to 15, BSCT, CSCT, DSCT or PSCT; ADDRESS as\n"
    "                     $hex, 0xhex or decimal (repeatable)\n"
    "  -l FILE            library: its modules are linked only when they define a symbol\n"
    "                     that is still undefined (repeatable)\n"
    "  -e SYMBOL|ADDRESS  start address of the image\n"
    "  -m FILE            write a link map\n"
    "  --fill BYTE        gap filler of binary output (default $FF)\n"
    "  --help, --version\n"
    "  --                 ends the options\n";

struct Input {
    std::string name;
    bool library;
};

struct Options {
    std::vector<Input> inputs;
    std::optional<std::string> output, map;
    std::optional<ImageFormat> format;
    uint8_t fill = 0xFF;
    LinkOptions link;
    bool help = false, version = false;
};

std::optional<unsigned> parse_section(const std::string& s) {
    static const char* const names[] = {"BSCT", "CSCT", "DSCT", "PSCT"};
    for (unsigned i = 0; i < 4; ++i)
        if (strcasecmp(s.c_str(), names[i]) == 0) return i + 1;
    std::optional<uint32_t> n = parse_number(s, SECTION_COUNT - 1);
    if (n && *n >= 1) return *n;
    return std::nullopt;
}

std::optional<ImageFormat> parse_format(const std::string& s) {
    if (s == "s19" || s == "srec") return ImageFormat::s19;
    if (s == "bin") return ImageFormat::bin;
    if (s == "ihex" || s == "hex") return ImageFormat::ihex;
    return std::nullopt;
}

bool ends_with(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

void parse_options(const std::vector<std::string>& args, Options& o, Diagnostics& diag) {
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options_done || a.size() < 2 || a[0] != '-') {
            o.inputs.push_back({a, false});
            continue;
        }
        if (a == "--") {
            options_done = true;
            continue;
        }
        if (a == "--help") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        // Options with a value: "-o FILE" or "-oFILE"; "--fill BYTE" or "--fill=BYTE".
        std::string name, value;
        if (a.rfind("--fill", 0) == 0 && (a.size() == 6 || a[6] == '=')) {
            name = "--fill";
            if (a.size() > 6) value = a.substr(7);
        } else if (a.size() >= 2 && std::strchr("ofslem", a[1]) && a[0] == '-' && a[1] != '-') {
            name = a.substr(0, 2);
            value = a.substr(2);
        } else {
            diag.error(PROGRAM, msg::unknown_option, a.c_str());
            continue;
        }
        if (value.empty() && !(name == "--fill" && a.size() > 6)) {
            if (i + 1 >= args.size()) {
                diag.error(PROGRAM, msg::missing_argument, name.c_str());
                continue;
            }
            value = args[++i];
        }
        switch (name[1] == '-' ? 'F' : name[1]) {
        case 'o': o.output = value; break;
        case 'm': o.map = value; break;
        case 'l': o.inputs.push_back({value, true}); break;
        case 'e': o.link.entry = value; break;
        case 'f':
            o.format = parse_format(value);
            if (!o.format) diag.error(PROGRAM, msg::bad_format, value.c_str());
            break;
        case 'F': {
            std::optional<uint32_t> fill = parse_number(value, 0xFF);
            if (fill)
                o.fill = static_cast<uint8_t>(*fill);
            else
                diag.error(PROGRAM, msg::bad_fill, value.c_str());
            break;
        }
        case 's': {
            std::size_t eq = value.find('=');
            std::optional<unsigned> section = eq == std::string::npos ? std::nullopt : parse_section(value.substr(0, eq));
            if (!section) {
                diag.error(PROGRAM, msg::bad_section_option, value.c_str());
                break;
            }
            std::optional<uint32_t> base = parse_number(value.substr(eq + 1), 0xFFFF);
            if (!base) {
                diag.error(PROGRAM, msg::bad_address, value.substr(eq + 1).c_str());
                break;
            }
            o.link.section_base[*section] = *base;
            break;
        }
        }
    }
}

// -o, or the first plainly named input's base name (as the assemblers cut it) with the
// format's extension.
std::string output_name(const Options& o, ImageFormat format) {
    if (o.output) return *o.output;
    const std::string* first = &o.inputs.front().name;
    for (const Input& in : o.inputs)
        if (!in.library) {
            first = &in.name;
            break;
        }
    static const char* const extensions[] = {".s19", ".bin", ".hex"};
    return cut_output_base(*first) + extensions[static_cast<int>(format)];
}

ImageFormat output_format(const Options& o) {
    if (o.format) return *o.format;
    if (o.output && ends_with(*o.output, ".bin")) return ImageFormat::bin;
    if (o.output && ends_with(*o.output, ".hex")) return ImageFormat::ihex;
    return ImageFormat::s19;
}

int finish(OutputSink& err, const Diagnostics& diag, int status) {
    for (const std::string& l : diag.lines()) {
        err.write(l);
        err.put('\n');
    }
    err.flush();
    return status;
}

}  // namespace

int run_linker(const std::vector<std::string>& args, LinkerFiles& files, OutputSink& out, OutputSink& err) {
    Diagnostics diag;
    Options o;
    parse_options(args, o, diag);
    if (o.help) {
        out.write(USAGE);
        out.flush();
        return finish(err, diag, diag.errors() ? 2 : 0);
    }
    if (o.version) {
        out.print("vorklink %d.%d%d\n", VERSION_MAJOR, VERSION_MINOR, VERSION_RELEASE);
        out.flush();
        return finish(err, diag, diag.errors() ? 2 : 0);
    }
    if (o.inputs.empty()) diag.error(PROGRAM, msg::no_input);
    if (diag.errors()) return finish(err, diag, 2);

    std::vector<Module> modules;
    std::string text;
    for (const Input& in : o.inputs) {
        if (!files.read(in.name, text)) {
            diag.error(in.name, msg::cannot_read);
            continue;
        }
        read_object_file(in.name, text, in.library, modules, diag);
    }
    // The link goes on after faulty inputs, so that one run reports every error it can find.
    Layout layout;
    link_modules(modules, o.link, layout, diag);
    if (diag.errors()) return finish(err, diag, 1);

    ImageFormat format = output_format(o);
    std::vector<std::pair<std::string, std::string>> outputs;
    switch (format) {
    case ImageFormat::s19: outputs.emplace_back(output_name(o, format), format_s19(layout.image, layout.start)); break;
    case ImageFormat::bin: outputs.emplace_back(output_name(o, format), format_binary(layout.image, o.fill)); break;
    case ImageFormat::ihex: outputs.emplace_back(output_name(o, format), format_ihex(layout.image)); break;
    }
    if (o.map) outputs.emplace_back(*o.map, format_map(layout));
    std::string failed;
    if (!files.write_all(outputs, failed)) {
        diag.error(PROGRAM, msg::cannot_write, failed.c_str());
        return finish(err, diag, 1);
    }
    return finish(err, diag, 0);
}

bool MemoryLinkerFiles::read(const std::string& name, std::string& text) {
    auto it = files.find(name);
    if (it == files.end()) return false;
    text = it->second;
    return true;
}

bool MemoryLinkerFiles::write_all(const std::vector<std::pair<std::string, std::string>>& outputs, std::string&) {
    for (const auto& [name, text] : outputs) files[name] = text;
    return true;
}

bool RealLinkerFiles::read(const std::string& name, std::string& text) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    text.clear();
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool RealLinkerFiles::write_all(const std::vector<std::pair<std::string, std::string>>& outputs, std::string& failed) {
    std::vector<std::string> temporaries;
    auto remove_all = [&] {
        for (const std::string& t : temporaries) std::remove(t.c_str());
    };
    for (const auto& [name, text] : outputs) {
        std::string temporary = name + ".vorklink-tmp";
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && std::fclose(f) != 0) ok = false;
        if (f) temporaries.push_back(temporary);
        if (!ok) {
            failed = name;
            remove_all();
            return false;
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (std::rename(temporaries[i].c_str(), outputs[i].first.c_str()) != 0) {
            failed = outputs[i].first;
            remove_all();
            return false;
        }
    }
    return true;
}

}  // namespace vorklink
