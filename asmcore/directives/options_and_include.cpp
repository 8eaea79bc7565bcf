// OPT and its keywords, the listing controls PAGE, SPC, WIDTH, TTL and STTL, INCLUDE and
// INCLUDEBIN.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "asmcore/driver/assembler.h"

namespace {

constexpr int32_t WIDTH_MIN = 40, WIDTH_MAX = 236;       // listing line length (WIDTH, OPT llen)
constexpr int32_t PAGE_LENGTH_MIN = 41, PAGE_LENGTH_MAX = 89;
constexpr int32_t SPACE_LINES_MIN = 1, SPACE_LINES_MAX = 98;

enum class OptEffect {
    list_on, list_off, no_cpu_option, cycles_on, cycles_off, symbol_table, cross_reference,
    gen_on, gen_off, macro_first_on, macro_first_off, mex_on, mex_off, relocatable, line_length,
    left_to_right_on, left_to_right_off, label_lines_on, label_lines_off, strict_on, strict_off,
    offset0_on, offset0_off, cycle_totals_on, cycle_totals_off, cycle_total_clear,
    relax_on, relax_off, auto_branch_on, auto_branch_off
};

struct OptKeyword {
    const char* keyword;  // lower case
    OptEffect effect;
};

// Tried in this order; a keyword matches only when a separator follows it. A new keyword is one
// row here and one case of apply_opt.
constexpr OptKeyword opt_keywords[] = {
    {"list", OptEffect::list_on},
    {"lis", OptEffect::list_on},
    {"l", OptEffect::list_on},
    {"z01", OptEffect::no_cpu_option},  // where the CPU does not make it its own
    {"nolist", OptEffect::list_off},
    {"nolis", OptEffect::list_off},
    {"nol", OptEffect::list_off},
    {"cycle", OptEffect::cycles_on},
    {"noc", OptEffect::cycles_off},
    {"contc", OptEffect::cycles_on},
    {"ct", OptEffect::cycle_totals_on},
    {"noct", OptEffect::cycle_totals_off},
    {"cc", OptEffect::cycle_total_clear},
    {"symbol", OptEffect::symbol_table},
    {"cref", OptEffect::cross_reference},
    {"cre", OptEffect::cross_reference},
    {"gen", OptEffect::gen_on},
    {"nogen", OptEffect::gen_off},
    {"first", OptEffect::macro_first_on},
    {"nofirst", OptEffect::macro_first_off},
    {"last", OptEffect::macro_first_off},
    {"mex", OptEffect::mex_on},
    {"nomex", OptEffect::mex_off},
    {"rel", OptEffect::relocatable},
    {"llen", OptEffect::line_length},
    {"lle", OptEffect::line_length},
    {"ltr", OptEffect::left_to_right_on},
    {"noltr", OptEffect::left_to_right_off},
    {"label", OptEffect::label_lines_on},
    {"nolabel", OptEffect::label_lines_off},
    {"strict", OptEffect::strict_on},
    {"nostrict", OptEffect::strict_off},
    {"offset0", OptEffect::offset0_on},
    {"nooffset0", OptEffect::offset0_off},
    {"relax", OptEffect::relax_on},
    {"norelax", OptEffect::relax_off},
    {"autobranch", OptEffect::auto_branch_on},
    {"noautobranch", OptEffect::auto_branch_off},
};

}  // namespace

std::vector<std::string_view> opt_keyword_names() {
    std::vector<std::string_view> names;
    for (const OptKeyword& k : opt_keywords) names.emplace_back(k.keyword);
    return names;
}

namespace {

const OptKeyword* find_opt_keyword(const char* p) {
    for (const OptKeyword& k : opt_keywords)
        if (match_keyword(p, k.keyword)) return &k;
    return nullptr;
}

// The CPU's own keywords come first: one of them may take a word of the core's list (z01).
const CpuOption* find_cpu_option(const Assembler& as, const char* p) {
    if (!as.backend) return nullptr;
    for (const CpuOption& c : as.backend->cpu_options)
        if (match_keyword(p, c.keyword)) return &c;
    return nullptr;
}

void apply_cpu_option(Assembler& as, const CpuOption& c) {
    OptionState& o = as.opt;
    o.cpu_modes |= c.modes;
    o.cpu_modes_this_pass |= c.modes;
    if (c.modes & CPU_MODE_SECONDARY) o.secondary_table_enabled = o.secondary_table_this_pass = true;
}

const char* skip_symbol_run(const char* p) {
    while (is_symbol_char(*p)) ++p;
    return p;
}

// "llen=expr" / "lle=expr": the length is set only with "="; returns where the skipping of
// step 3 starts.
const char* apply_line_length(Assembler& as, const char* keyword_start) {
    const char* p = keyword_start + 3;  // after "lle"
    if (to_lower(*p) == 'n') ++p;
    if (*p != '=') return keyword_start;
    as.stmt.operand_cursor = p + 1;
    bool present = evaluate_expression(as);
    int32_t v = as.eval.last_expr.value;
    if (present && v >= WIDTH_MIN && v <= WIDTH_MAX)
        as.listing.listing_width = v;
    else
        report_error(as, msg::illegal_llen);
    return p + 1;
}

void apply_opt(Assembler& as, OptEffect effect) {
    OptionState& o = as.opt;
    switch (effect) {
    case OptEffect::list_on: as.listing.listing_on = true; break;
    case OptEffect::list_off: as.listing.listing_on = false; break;
    case OptEffect::no_cpu_option: break;
    case OptEffect::cycles_on: o.opt_cycles = true; break;
    case OptEffect::cycles_off: o.opt_cycles = false; break;
    case OptEffect::symbol_table: o.opt_symbol_table = true; break;
    case OptEffect::cross_reference: o.opt_cross_reference = true; break;
    case OptEffect::gen_on: o.opt_expanded_constants = true; break;
    case OptEffect::gen_off: o.opt_expanded_constants = false; break;
    case OptEffect::macro_first_on: o.opt_macro_first = true; break;
    case OptEffect::macro_first_off: o.opt_macro_first = false; break;
    case OptEffect::mex_on: o.opt_macro_expansion = true; break;
    case OptEffect::mex_off: o.opt_macro_expansion = false; break;
    case OptEffect::relocatable: as.sections.relocatable_output = true; break;
    case OptEffect::left_to_right_on: o.left_to_right = true; break;
    case OptEffect::left_to_right_off: o.left_to_right = false; break;
    case OptEffect::label_lines_on: o.label_only_lines = true; break;
    case OptEffect::label_lines_off: o.label_only_lines = false; break;
    case OptEffect::cycle_totals_on:
        // The totals are shown in the cycle column, so they bring it.
        o.opt_cycles = true;
        o.cycle_totals = true;
        break;
    case OptEffect::cycle_totals_off: o.cycle_totals = false; break;
    case OptEffect::cycle_total_clear: o.cycle_total = 0; break;
    case OptEffect::strict_on:
        o.strict = true;
        o.label_only_lines = false;
        break;
    case OptEffect::strict_off:
        o.strict = false;
        o.label_only_lines = true;
        break;
    case OptEffect::offset0_on: o.zero_offset_kept = true; break;
    case OptEffect::offset0_off: o.zero_offset_kept = false; break;
    case OptEffect::relax_on: o.relax = true; break;
    case OptEffect::relax_off: o.relax = false; break;
    // Branches are sized by the same rounds as the other operands.
    case OptEffect::auto_branch_on: o.auto_branch = o.relax = true; break;
    case OptEffect::auto_branch_off: o.auto_branch = false; break;
    case OptEffect::line_length: break;  // handled with its value
    }
}

bool ends_opt_list(char c) { return c == ' ' || c == '\t' || is_line_end(c); }

// Walks a keyword list at p, applying each keyword when `apply` is set; returns where the list
// ended, and whether every keyword was known and the list well formed.
const char* walk_opt_list(Assembler& as, const char* p, bool apply, bool& well_formed) {
    well_formed = true;
    for (;;) {
        const char* run = p;
        if (const CpuOption* c = find_cpu_option(as, p)) {
            if (apply) apply_cpu_option(as, *c);
        } else if (const OptKeyword* k = find_opt_keyword(p)) {
            if (k->effect != OptEffect::line_length) {
                if (apply) apply_opt(as, k->effect);
            } else if (apply) {
                run = apply_line_length(as, p);
            } else if (const char* eq = std::strchr(p, '='); eq && eq <= p + 4) {
                run = eq + 1;
            }
        } else {
            well_formed = false;
            // Keywords of other assemblers are passed over with a warning naming them; the
            // classic reading refuses them.
            if (apply && as.opt.strict)
                report_error(as, msg::unrecognized_opt);
            else if (apply) {
                char text[STATEMENT_BUFFER_SIZE + 32];
                std::snprintf(text, sizeof text, "%s: %.*s", msg::opt_keyword_ignored,
                              static_cast<int>(skip_symbol_run(p) - p), p);
                report_warning(as, text);
            }
        }
        p = skip_symbol_run(run);
        if (*p == ',') {
            ++p;
            continue;
        }
        if (!ends_opt_list(*p)) {
            well_formed = false;
            if (apply) report_error(as, msg::opt_syntax);
        }
        return p;
    }
}

}  // namespace

// OPT keyword[,keyword]...: keywords in any case, separated by "," with no blank after it.
void directive_opt(Assembler& as) {
    bool well_formed;
    as.stmt.operand_cursor = walk_opt_list(as, as.stmt.operand_text, true, well_formed);
}

bool opt_list_is_valid(Assembler& as, const char* text) {
    bool well_formed;
    const char* end = walk_opt_list(as, text, false, well_formed);
    return well_formed && *end == '\0';
}

void begin_pass_options(Assembler& as) {
    OptionState& o = as.opt;
    o.left_to_right = false;
    o.label_only_lines = true;
    o.strict = false;
    o.zero_offset_kept = false;
    o.direct_page_declared = false;
    o.direct_page = 0;
    o.secondary_table_this_pass = false;
    o.relax = false;
    o.auto_branch = false;
    o.cpu_modes_this_pass = 0;
    o.cycle_totals = false;
    o.cycle_total = 0;
    if (o.command_line_opt.empty()) return;
    // The keywords are read like the operand of an OPT line ahead of the source.
    set_operand_text(as.stmt, o.command_line_opt);
    directive_opt(as);
    set_operand_text(as.stmt, "");
}

// PAGE n: a length of 41 to 89 lines sets the page length; anything else starts a new page.
void directive_page(Assembler& as) {
    bool present = evaluate_expression(as);
    int32_t v = as.eval.last_expr.value;
    if (present && v >= PAGE_LENGTH_MIN && v <= PAGE_LENGTH_MAX) {
        as.listing.page_length = v;
        return;
    }
    as.stmt.show_value = false;
    as.stmt.suppress_listing = true;
    page_header(as);
}

// SPC n: n empty lines in the listing file; the SPC line itself is never listed.
void directive_spc(Assembler& as) {
    evaluate_expression(as);
    int32_t v = as.eval.last_expr.value;
    as.stmt.suppress_listing = true;
    if (as.run.pass != 2 || !as.opt.opt_listing || !as.listing.listing_on) return;
    if (v >= SPACE_LINES_MIN && v <= SPACE_LINES_MAX)
        for (int32_t i = 0; i < v; ++i) listing_newline(as);
    // A listing forced by a message shows no text for this line.
    as.input.source_line[0] = '\0';
    as.input.source_length = 0;
}

// WIDTH n: listing line length of 40 to 236 characters.
void directive_width(Assembler& as) {
    bool present = evaluate_expression(as);
    int32_t v = as.eval.last_expr.value;
    if (present && v >= WIDTH_MIN && v <= WIDTH_MAX)
        as.listing.listing_width = v;
    else
        report_error(as, msg::illegal_width);
}

namespace {

// TTL and STTL take the whole rest of the line, blanks and comment included.
void take_rest_of_operand(Assembler& as, std::string& target) {
    const char* p = as.stmt.operand_cursor;
    std::size_t n = std::strlen(p);
    target.assign(p, n);
    as.stmt.operand_cursor = p + n;
}

// The object or listing file of the run (a file never reads its own output). Checked in both
// passes alike, so that both read the same lines.
bool is_output_file(Assembler& as, const std::string& name) {
    std::optional<FileId> id = as.env.files->identify(name);
    if (!id) return false;
    if (as.env.files->identify(object_path(as)) == id) return true;
    return as.opt.opt_listing && as.env.files->identify(listing_path(as)) == id;
}

}  // namespace

void directive_ttl(Assembler& as) { take_rest_of_operand(as, as.listing.title); }
void directive_sttl(Assembler& as) { take_rest_of_operand(as, as.listing.subtitle); }

namespace {

// A relative name beside the file that holds the INCLUDE, then in each -I folder in order, then
// as written (from the working folder); an absolute name as written. `name` becomes the path
// that was opened; `reason` the system's reason of the most telling failure (not merely a
// missing file, when there was one).
std::unique_ptr<InputFile> open_include_file(Assembler& as, std::string& name, int& reason) {
    reason = ENOENT;
    auto try_path = [&](std::string path) -> std::unique_ptr<InputFile> {
        std::unique_ptr<InputFile> file = open_source_file(as, path);
        if (file)
            name = std::move(path);
        else if (errno != ENOENT && errno != 0)
            reason = errno;
        return file;
    };
    if (name.empty() || name[0] == '/') return try_path(name);
    auto try_in = [&](const std::string& folder) -> std::unique_ptr<InputFile> {
        if (folder.empty()) return nullptr;
        return try_path(folder.back() == '/' ? folder + name : folder + "/" + name);
    };
    const std::string& holder = as.input.stack.input_levels[as.input.stack.input_top].name;
    std::size_t slash = holder.rfind('/');
    if (slash != std::string::npos)
        if (std::unique_ptr<InputFile> file = try_in(holder.substr(0, slash + 1))) return file;
    for (const std::string& folder : as.opt.include_dirs)
        if (std::unique_ptr<InputFile> file = try_in(folder)) return file;
    return try_path(name);
}

}  // namespace

// INCLUDE name: the named file is read in place of the statement, in both passes. The name
// ends at the first blank and is taken as written (quotes are part of it); a relative name is
// looked for beside the including file, in the -I folders and in the working folder.
void directive_include(Assembler& as) {
    const char* p = as.stmt.operand_cursor;
    const char* end = p;
    while (!is_field_end(*end)) ++end;
    as.stmt.operand_cursor = end;
    bool& overflow = as.macros.include_overflow;
    if (as.input.stack.input_top == 0) overflow = false;
    if (overflow) {
        report_error(as, msg::include_too_deep);
        return;
    }
    try {
        std::string name(p, static_cast<std::size_t>(end - p));
        int reason = 0;
        std::unique_ptr<InputFile> file = open_include_file(as, name, reason);
        if (!file) {
            report_missing_include(as, name, reason);
            return;
        }
        if (is_output_file(as, name)) {
            report_error(as, msg::file_being_written, name);
            return;
        }
        // Beyond the last file level (a file that includes itself, say) nothing more is read.
        if (!enter_include_level(as, name, std::move(file))) {
            report_error(as, msg::include_too_deep);
            overflow = true;
        }
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::heap_full_include);
    }
}

// INCLUDEBIN name[,offset[,length]]: the bytes of a file, found as INCLUDE finds it, emitted as
// data from `offset` (default 0) for `length` bytes (default: to the end of the file). The name
// ends at a comma or a blank; a pair of double quotes around it is dropped. Both values must be
// known in pass 1, and the bytes must lie within the file.
void directive_includebin(Assembler& as) {
    StatementState& st = as.stmt;
    st.show_value = true;
    const char*& p = st.operand_cursor;
    const char* name_start = p;
    const char* name_end;
    if (*p == '"') {
        name_start = ++p;
        while (*p && *p != '"') ++p;
        name_end = p;
        if (*p == '"') ++p;
    } else {
        while (!is_field_end(*p) && *p != ',') ++p;
        name_end = p;
    }
    int64_t offset = 0, length = -1;
    for (int64_t* value : {&offset, &length}) {
        if (*p != ',') break;
        ++p;
        if (!evaluate_expression(as) || as.eval.last_expr.value < 0) {
            report_error(as, msg::undefined_operand_pass1);
            return;
        }
        if (as.eval.expr_unfixed) {
            report_error(as, msg::illegal_forward_reference);
            return;
        }
        *value = as.eval.last_expr.value;
    }
    try {
        std::string name(name_start, static_cast<std::size_t>(name_end - name_start));
        int reason = 0;
        std::unique_ptr<InputFile> file = open_include_file(as, name, reason);
        if (!file) {
            report_error(as, msg::file_not_found, file_reason(name, reason));
            return;
        }
        if (is_output_file(as, name)) {
            report_error(as, msg::file_being_written, name);
            return;
        }
        note_file_read(as, name);
        // The file is read whole (at most what one statement may emit, and one byte more to
        // tell a longer file), then the part asked for is emitted.
        std::string bytes;
        char block[4096];
        for (std::size_t got; bytes.size() <= static_cast<std::size_t>(DATA_COUNT_LIMIT) &&
                              (got = file->read(block, sizeof block)) > 0;)
            bytes.append(block, got);
        if (file->failed()) fatal_error(as, msg::binary_file_read_failed, file_reason(name, errno));
        const int64_t size = static_cast<int64_t>(bytes.size());
        if (length < 0) length = size - offset;
        if (offset > size || length < 0 || offset + length > size) {
            report_error(as, msg::binary_file_too_short);
            return;
        }
        if (length > DATA_COUNT_LIMIT) {
            report_error(as, msg::count_too_large);
            return;
        }
        for (int64_t i = 0; i < length; ++i) emit_byte(as, static_cast<uint8_t>(bytes[static_cast<std::size_t>(offset + i)]));
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::heap_full_include);
    }
}
