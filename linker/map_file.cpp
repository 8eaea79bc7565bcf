// The link map: sections with their module parts, blocks, and the public symbols sorted by
// name and by address.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "linker/outputs.h"

namespace vorklink {

namespace {

// Builds the link map as one text string from a finished Layout, which it only reads. Text passes
// through two helpers: one formats and appends a line, the other turns a base and size into the
// columns shared by sections, parts and blocks. Sections come first, then modules, two symbol
// lists, and the start address and binary span where they apply. The symbol lists share one vector
// that is re-sorted between printings, so the order of those steps matters.
void line(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void line(std::string& out, const char* format, ...) {
    // vsnprintf cuts longer text to 511 characters plus the terminator. The newline is appended
    // separately, so even a cut line still ends properly.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out += text;
    out += '\n';
}

// "$1000  $10FF  $0100" (end inclusive; "-" for an empty range).
std::string range(uint32_t base, uint32_t size) {
    char text[48];
    // Zero is tested first because base + size - 1 would give an address below the base, and for
    // base 0 would wrap to $FFFFFFFF.
    if (size == 0)
        std::snprintf(text, sizeof text, "$%04X  -      $%04X", base, size);
    else
        std::snprintf(text, sizeof text, "$%04X  $%04X  $%04X", base, base + size - 1, size);
    return text;
}

}  // namespace

std::string format_map(const Layout& layout, const image::ImageOptions* image_options) {
    std::string out;
    line(out, "Sections");
    line(out, "  %-16s %-5s  %-5s  %s", "Section/module", "Base", "End", "Size");
    for (unsigned s = 0; s < SECTION_COUNT; ++s) {
        const SectionLayout& sec = layout.sections[s];
        // Section 0 is judged by its parts instead of its size, and its heading carries no range.
        if (s == 0) {
            // The absolute section: only the span each module wrote.
            if (std::none_of(layout.parts.begin(), layout.parts.end(), [](const PartLayout& p) { return p.section == 0; }))
                continue;
            line(out, "  %s", section_name(0).c_str());
        } else if (sec.size == 0) {
            // The size counts blocks as well as module parts, so a section holding only blocks is
            // still listed.
            continue;
        } else {
            line(out, "  %-16s %s", section_name(s).c_str(), range(sec.base, sec.size).c_str());
        }
        for (const PartLayout& p : layout.parts)
            if (p.section == s)
                line(out, "    %-14s %s  %s", p.module->name.c_str(), range(p.base, p.size).c_str(), p.module->file.c_str());
        for (const BlockLayout& b : layout.blocks)
            if (b.section == s)
                line(out, "    %-14s %s  %s block", b.name.c_str(), range(b.base, b.length).c_str(),
                     b.uncomm ? "UNCOMM" : "COMM");
    }
    line(out, "%s", "");
    line(out, "Modules");
    for (const Module* m : layout.modules)
        line(out, "  %-16s %s%s", m->name.c_str(), m->file.c_str(), m->from_library ? " (library)" : "");

    // Pointers are sorted instead of the symbols, which leaves the const layout in its own order.
    std::vector<const SymbolLayout*> symbols;
    symbols.reserve(layout.symbols.size());
    for (const SymbolLayout& s : layout.symbols) symbols.push_back(&s);
    // Captures the vector by reference, so each call prints the order left by the latest sort.
    auto print = [&](const char* heading) {
        line(out, "%s", "");
        line(out, "%s", heading);
        for (const SymbolLayout* s : symbols) line(out, "  %-16s $%04X  %s", s->name.c_str(), s->address, s->module->name.c_str());
    };
    std::stable_sort(symbols.begin(), symbols.end(), [](auto* a, auto* b) { return a->name < b->name; });
    print("Symbols by name");
    // Stability keeps the name order among equal addresses: B at $1000, A at $1000 and C at $0800
    // print as C, A, B. This relies on the name sort having run before.
    std::stable_sort(symbols.begin(), symbols.end(), [](auto* a, auto* b) { return a->address < b->address; });
    print("Symbols by address");
    if (layout.start) {
        line(out, "%s", "");
        line(out, "Start address $%04X", *layout.start);
    }
    // A raw binary holds no addresses: the map says where its first byte belongs.
    if (image_options && image_options->format == image::Format::bin) {
        line(out, "%s", "");
        // Both ends are inclusive, hence the + 1 in the size: $1000 to $10FF is $0100 bytes.
        if (std::optional<image::AddressRange> span = image::binary_span(layout.image, *image_options))
            line(out, "Binary image $%04X-$%04X ($%04X bytes, first byte at $%04X), gaps filled with $%02X", span->low,
                 span->high, span->high - span->low + 1, span->low, image_options->fill);
        else
            line(out, "Binary image empty");
    }
    return out;
}

}  // namespace vorklink
