// The linker's run: options, inputs in command-line order, the link, and the outputs, written
// only when the whole run had no error.
#include "linker/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "asmcore/driver/driver.h"
#include "linker/link.h"
#include "linker/messages.h"
#include "linker/outputs.h"

namespace vorklink {

namespace {

// Takes a link from the command line to its written outputs. Options are parsed into one
// structure, inputs are read into modules, the modules are linked into a layout, and the image and
// an optional map are formatted in memory before a file is touched. The stages share one
// Diagnostics object: they go on past an error to gather more, and the run checks the count
// between stages, ending with status 2 for the command line and 1 for later errors. Files are
// reached through LinkerFiles, kept on disk or in a map.
constexpr const char* PROGRAM = "vorklink";

constexpr const char* USAGE =
    "usage: vorklink [options] file.ro... [-l library.ro]...\n"
    "Links relocatable modules of vork6809, vork6800 and vork68hc11 into one image.\n"
    "\n"
    "  -o FILE            output file (default: first input's base name with the format's\n"
    "                     extension: .s19, .hex or .bin)\n"
    "  -f FORMAT, --format FORMAT\n"
    "                     s19, s19+s0 (with an S0 header naming the first module), ihex, bin\n"
    "                     or decb (Color Computer LOADM file); default: from the extension\n"
    "                     of -o: .bin binary, .hex Intel HEX, S-records otherwise\n"
    "  -s SECTION=ADDRESS base of a section: 1 to 15, BSCT, CSCT, DSCT or PSCT; ADDRESS as\n"
    "                     $hex, 0xhex or decimal (repeatable)\n"
    "  -l FILE            library: its modules are linked only when they define a symbol\n"
    "                     that is still undefined (repeatable)\n"
    "  -e SYMBOL|ADDRESS  start address of the image\n"
    "  -m FILE            write a link map\n"
    "  --fill BYTE        gap filler of binary output (default $FF)\n"
    "  --bin-range START-END\n"
    "                     binary output covers exactly these addresses; bytes outside are\n"
    "                     left out with a warning\n"
    "  --help, --version\n"
    "  --                 ends the options\n";

struct Input {
    std::string name;
    bool library;
};

struct Options {
    std::vector<Input> inputs;
    std::optional<std::string> output, map;
    std::optional<image::Format> format;
    std::optional<uint8_t> fill;
    std::optional<image::AddressRange> range;
    LinkOptions link;
    bool help = false, version = false;
};

// Gives a section number from 1 to SECTION_COUNT - 1. Names are compared without regard to case,
// and their place in the table gives the number, so "dsct" is 3. Section 0 is refused because its
// contents have fixed addresses and no base to set.
std::optional<unsigned> parse_section(const std::string& s) {
    static const char* const names[] = {"BSCT", "CSCT", "DSCT", "PSCT"};
    for (unsigned i = 0; i < 4; ++i)
        if (strcasecmp(s.c_str(), names[i]) == 0) return i + 1;
    std::optional<uint32_t> n = parse_number(s, SECTION_COUNT - 1);
    if (n && *n >= 1) return *n;
    return std::nullopt;
}

// Adds two more spellings, "srec" and "hex", to those that image::parse_format knows.
std::optional<image::Format> parse_format(const std::string& s) {
    if (s == "srec") return image::Format::s19;
    if (s == "hex") return image::Format::ihex;
    return image::parse_format(s);
}

// "--name VALUE" or "--name=VALUE" for the long options that take a value.
constexpr const char* valued_long_options[] = {"--fill", "--format", "--bin-range"};

bool ends_with(const std::string& s, const char* suffix) {
    std::size_t n = std::strlen(suffix);
    // The length test comes first, so that the pointer cannot fall before the start of a short
    // name. Case is ignored: "OUT.BIN" ends with ".bin".
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// Goes through the arguments once. A bad one is reported and passed over, so that one run can
// report several. When an option that holds one value is repeated, the last one counts.
void parse_options(const std::vector<std::string>& args, Options& o, Diagnostics& diag) {
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is too short to be an option and is taken as a file name, as is everything
        // after "--".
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
        // Options with a value: "-o FILE" or "-oFILE"; "--fill BYTE" or "--fill=BYTE" (and
        // the other long ones).
        std::string name, value;
        bool value_given = false;
        for (const char* option : valued_long_options) {
            std::size_t n = std::strlen(option);
            // The name must end the argument or be followed by "=", so "--fillx" does not pass for
            // "--fill".
            if (a.compare(0, n, option) == 0 && (a.size() == n || a[n] == '=')) {
                name = option;
                value_given = a.size() > n;
                if (value_given) value = a.substr(n + 1);
            }
        }
        if (name.empty() && a[1] != '-' && std::strchr("ofslem", a[1])) {
            name = a.substr(0, 2);
            value = a.substr(2);
        }
        if (name.empty()) {
            diag.error(PROGRAM, msg::unknown_option, a.c_str());
            continue;
        }
        // "--fill=" has a value, though an empty one, and does not take the next argument.
        // Otherwise the next argument is taken whatever it looks like: "-o -m" names the output
        // "-m".
        if (value.empty() && !value_given) {
            if (i + 1 >= args.size()) {
                diag.error(PROGRAM, msg::missing_argument, name.c_str());
                continue;
            }
            value = args[++i];
        }
        // The long options need keys of their own, since --fill and --format would both yield '-'
        // as name[1]. 'F' and 'R' cannot come from a short option, because those letters are not
        // in the list accepted above.
        char key = name == "--fill" ? 'F' : name == "--format" ? 'f' : name == "--bin-range" ? 'R' : name[1];
        switch (key) {
        case 'o': o.output = value; break;
        case 'm': o.map = value; break;
        // Libraries share the list with plain inputs, which keeps the command-line order for
        // reading.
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
        case 'R':
            o.range = image::parse_address_range(value);
            if (!o.range) diag.error(PROGRAM, msg::bad_bin_range, value.c_str());
            break;
        case 's': {
            // Split at the first "=": "DSCT=$2000" sets the base of section 3 to $2000. Without
            // "=" the section stays empty and the whole value is reported.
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
std::string output_name(const Options& o, image::Format format) {
    // The inputs must not be empty here, because front() is used; run_linker has already ended
    // such a run. For "-l lib.ro main.ro" the name comes from main.ro; the first library serves
    // when there is no plain input.
    if (o.output) return *o.output;
    const std::string* first = &o.inputs.front().name;
    for (const Input& in : o.inputs)
        if (!in.library) {
            first = &in.name;
            break;
        }
    return cut_output_base(*first) + image::format_extension(format);
}

// An explicit -f wins over the extension of -o. The extension can select binary or Intel HEX; any
// other name gives S-records, so decb has to be asked for with -f.
image::Format output_format(const Options& o) {
    if (o.format) return *o.format;
    if (o.output && ends_with(*o.output, ".bin")) return image::Format::bin;
    if (o.output && ends_with(*o.output, ".hex")) return image::Format::ihex;
    return image::Format::s19;
}

// Every return of run_linker passes through here, so warnings of a successful run are written too.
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
    // Tested before the check for inputs, so --help needs no file. With a faulty option beside it
    // the usage text still appears, but the status is 2.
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
    const image::Format format = output_format(o);
    // The filler and the range have a meaning for plain binary alone; with another format, decb
    // included, they are refused instead of being ignored.
    if (format != image::Format::bin) {
        if (o.fill) diag.error(PROGRAM, msg::option_needs_binary, "--fill", image::format_name(format));
        if (o.range) diag.error(PROGRAM, msg::option_needs_binary, "--bin-range", image::format_name(format));
    }
    // Command-line errors end the run before an input is read.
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
    // The count covers unreadable and faulty inputs as well as the link itself, so the result of
    // link_modules is not needed.
    if (diag.errors()) return finish(err, diag, 1);

    image::ImageOptions image_options;
    image_options.format = format;
    image_options.start = layout.start;
    image_options.fill = o.fill.value_or(0xFF);
    image_options.range = o.range;
    // The list is empty when the inputs are libraries from which nothing was pulled in; the header
    // then keeps its default.
    if (!layout.modules.empty()) image_options.header = layout.modules.front()->name;
    if (o.range)
        if (uint32_t outside = image::bytes_outside(layout.image, *o.range))
            diag.warning(PROGRAM, msg::bytes_outside_range, static_cast<unsigned>(outside),
                         hex_address(o.range->low).c_str(), hex_address(o.range->high).c_str());
    // Both texts are complete before write_all is called once for the pair, so a failing temporary
    // file for the map also keeps the image from being replaced.
    std::vector<std::pair<std::string, std::string>> outputs;
    outputs.emplace_back(output_name(o, format), image::format_image(layout.image, image_options));
    if (o.map) outputs.emplace_back(*o.map, format_map(layout, &image_options));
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

// Outputs go into the same map that read() uses, so a later link can take them as inputs. It
// cannot report a failure and leaves the last argument alone.
bool MemoryLinkerFiles::write_all(const std::vector<std::pair<std::string, std::string>>& outputs, std::string&) {
    for (const auto& [name, text] : outputs) files[name] = text;
    return true;
}

bool RealLinkerFiles::read(const std::string& name, std::string& text) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    // The caller passes the same string for each input, so the previous file's text must go first.
    text.clear();
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // fread returns 0 both at the end of the file and on an error; the stream has to be asked
    // before it is closed.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Works in three passes: write the temporaries, write the outputs that must be written in place,
// then rename. Existing files are left alone during the first pass, where a full disk or a missing
// folder would show.
bool RealLinkerFiles::write_all(const std::vector<std::pair<std::string, std::string>>& outputs, std::string& failed) {
    // Each temporary file is registered, so that a signal that ends the link removes it. An
    // existing file that may be written, in a folder that takes no new file, is written in
    // place instead, once every temporary file is complete.
    std::vector<std::string> temporaries(outputs.size());
    std::vector<int> slots(outputs.size(), -1);
    std::vector<bool> in_place(outputs.size(), false);
    auto remove_all = [&] {
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            // An empty name marks an output without a temporary: it is written in place, could not
            // be opened, or has already been renamed.
            if (temporaries[i].empty()) continue;
            std::remove(temporaries[i].c_str());
            release_temporary(slots[i]);
        }
    };
    // Takes over the descriptor and closes it on each path; a negative one counts as a failed
    // write. The result of fclose matters because buffered bytes may reach the file only then.
    auto write_to = [](int fd, const std::string& text) {
        std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (fd >= 0 && !f) ::close(fd);
        bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f && std::fclose(f) != 0) ok = false;
        return ok;
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [name, text] = outputs[i];
        // Placed beside the output, since rename does not work across file systems. The process
        // number keeps simultaneous links to one output apart.
        std::string temporary = name + ".vorklink-tmp" + std::to_string(::getpid());
        std::remove(temporary.c_str());  // left by an earlier run of this process number
        int fd = open_registered_temporary(temporary.c_str(), O_WRONLY | O_CLOEXEC, 0666, slots[i]);
        // errno must be read before another call can change it. Other failures, such as a missing
        // folder, go on to write_to, which fails on the negative descriptor and so reports this
        // output.
        if (fd < 0 && (errno == EACCES || errno == EPERM) && ::access(name.c_str(), W_OK) == 0) {
            in_place[i] = true;
            continue;
        }
        // Recorded before writing, so that remove_all also deletes a half-written file.
        if (fd >= 0) temporaries[i] = temporary;
        if (!write_to(fd, text)) {
            failed = name;
            remove_all();
            return false;
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!in_place[i]) continue;
        // O_TRUNC destroys the old contents at once, which is why this pass waits for the
        // temporaries.
        if (!write_to(::open(outputs[i].first.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC), outputs[i].second)) {
            failed = outputs[i].first;
            remove_all();
            return false;
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (in_place[i]) continue;
        if (std::rename(temporaries[i].c_str(), outputs[i].first.c_str()) != 0) {
            failed = outputs[i].first;
            remove_all();
            return false;
        }
        // Released after the rename: until then a signal must still find the file registered. The
        // name is then cleared, so that a later failure does not remove or release it again.
        release_temporary(slots[i]);
        temporaries[i].clear();
    }
    return true;
}

}  // namespace vorklink
