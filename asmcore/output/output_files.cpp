// Opening the object and listing files before pass 2 and finishing the object file after it:
// S-records written as the code comes, or a memory image written whole at the end (Intel HEX,
// binary, DECB), and the symbol file of a run without errors.
#include <cerrno>

#include "asmcore/driver/assembler.h"

namespace {

constexpr std::size_t PRINTER_INIT_LIMIT = 64 * 1024;  // bytes of the printer-initialisation file

// Copies the printer-initialisation file, byte for byte, to the head of the listing.
void copy_printer_init_file(Assembler& as) {
    std::unique_ptr<InputFile> in = as.env.files->open_read(as.opt.printer_init_file);
    if (!in) fatal_file_error(as, msg::cant_open_print_init, as.opt.printer_init_file, errno);
    char block[4096];
    std::size_t total = 0;
    for (std::size_t n; (n = in->read(block, sizeof block)) > 0;) {
        total += n;
        if (total > PRINTER_INIT_LIMIT) fatal_file_error(as, msg::print_init_too_large, as.opt.printer_init_file, 0);
        as.listing.listing_stream->write(block, n);
    }
    if (in->failed()) fatal_file_error(as, msg::print_init_read_error, as.opt.printer_init_file, 0);
}

// True when the output would replace a file this run reads: a source or included file of
// pass 1, or the printer-initialisation file.
bool replaces_input(Assembler& as, const std::string& output) {
    FileSystem& fs = *as.env.files;
    std::optional<FileId> id = fs.identify(output);
    if (!id) return false;
    for (const std::string& name : as.run.files_read)
        if (fs.identify(name) == id) return true;
    return as.opt.opt_listing && !as.opt.printer_init_file.empty() && fs.identify(as.opt.printer_init_file) == id;
}

// A path with its "." components, repeated separators and "folder/.." pairs taken out, for
// comparing names of files that do not exist yet.
std::string normalised_path(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        if (part == ".." && absolute) continue;
        parts.push_back(std::move(part));
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}

// True when two output names are one file: the same device and inode for files that exist;
// for files still to be made, the same name in the same folder (by the folder's identity when
// it exists, by the normalised path otherwise).
bool same_output_file(FileSystem& fs, const std::string& a, const std::string& b) {
    std::optional<FileId> ida = fs.identify(a), idb = fs.identify(b);
    if (ida || idb) return ida == idb;
    auto split = [](const std::string& path) {
        std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) return std::pair<std::string, std::string>(".", path);
        return std::pair<std::string, std::string>(slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1));
    };
    auto [folder_a, base_a] = split(a);
    auto [folder_b, base_b] = split(b);
    if (base_a != base_b) return false;
    std::optional<FileId> fa = fs.identify(folder_a), fb = fs.identify(folder_b);
    if (fa && fb) return fa == fb;
    return normalised_path(a) == normalised_path(b);
}

// Nothing is written while an output is one of the inputs or two outputs are one file.
void check_run_outputs(Assembler& as) {
    const std::vector<RunOutput>& outputs = as.run.outputs;
    for (const RunOutput& out : outputs)
        if (replaces_input(as, out.path)) fatal_error(as, out.is_input);
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (same_output_file(*as.env.files, outputs[i].path, outputs[j].path)) {
                if (const char* own = outputs[j].is_output ? outputs[j].is_output : outputs[i].is_output)
                    fatal_error(as, own);
                as.run.fatal_text = std::string(msg::outputs_same_file) + ": " + outputs[i].kind + " and " +
                                    outputs[j].kind + " [" + outputs[j].path + "]";
                fatal_error(as, as.run.fatal_text.c_str());
            }
}

// The S0 header names the module: its NAM name, or the file name of the outputs.
std::string header_text(const Assembler& as) {
    const SectionState& sec = as.sections;
    if (sec.has_module_name && !sec.module_name.empty()) return sec.module_name;
    std::size_t slash = as.opt.output_base.rfind('/');
    return slash == std::string::npos ? as.opt.output_base : as.opt.output_base.substr(slash + 1);
}

bool image_is_written_whole(const Assembler& as) {
    image::Format f = as.opt.image_format;
    return !as.sections.relocatable_output && f != image::Format::s19 && f != image::Format::s19_s0;
}

void write_image(Assembler& as) {
    image::ImageOptions options;
    options.format = as.opt.image_format;
    options.start = static_cast<uint32_t>(as.directives.start_address) & (image::MEMORY_SIZE - 1);
    options.fill = as.opt.image_fill.value_or(0xFF);
    options.range = as.opt.image_range;
    const image::MemoryImage& memory = *as.emit.memory;
    // The image holds one byte an address: code assembled over earlier code replaces it.
    if (memory.rewritten)
        as.env.standard_error->print(msg::bytes_rewritten, as.run.program_name.c_str(),
                                     static_cast<unsigned>(memory.rewritten), memory.first_rewritten);
    if (options.range)
        if (uint32_t outside = image::bytes_outside(*as.emit.memory, *options.range))
            as.env.standard_error->print(msg::bytes_outside_range, as.run.program_name.c_str(), static_cast<unsigned>(outside),
                                         options.range->low, options.range->high);
    if (OutputSink* out = as.emit.object_file.get()) out->write(image::format_image(*as.emit.memory, options));
}

}  // namespace

void add_run_output(Assembler& as, std::string path, const char* kind, const char* is_input_message,
                    const char* is_output_message) {
    as.run.outputs.push_back(RunOutput{std::move(path), kind, is_input_message, is_output_message});
}

std::string object_path(const Assembler& as) {
    return as.opt.output_base + (as.sections.relocatable_output ? ".ro" : image::format_extension(as.opt.image_format));
}

std::string listing_path(const Assembler& as) { return as.opt.output_base + ".lst"; }

void open_output_files(Assembler& as) {
    const bool relocatable = as.sections.relocatable_output;
    // The outputs of this module; other outputs of the run are added before this point.
    std::vector<RunOutput>& outputs = as.run.outputs;
    outputs.insert(outputs.begin(), RunOutput{object_path(as), "object file", msg::object_is_input});
    if (as.opt.opt_listing)
        outputs.insert(outputs.begin() + 1, RunOutput{listing_path(as), "listing file", msg::listing_is_input});
    if (!as.opt.depfile.empty()) add_run_output(as, as.opt.depfile, "dependency file", msg::depfile_is_input);
    if (!as.opt.symbols_file.empty())
        add_run_output(as, as.opt.symbols_file, "symbol file", msg::symbols_is_input, msg::symbols_is_output);
    check_run_outputs(as);

    as.emit.object_file = as.env.files->create_write(object_path(as));
    if (!as.emit.object_file) fatal_file_error(as, msg::cant_create_object, object_path(as), errno);

    if (as.opt.opt_listing) {
        as.listing.listing_file = as.env.files->create_write(listing_path(as));
        if (!as.listing.listing_file) fatal_file_error(as, msg::cant_create_listing, listing_path(as), errno);
        as.listing.listing_stream = as.listing.listing_file.get();
        if (!as.opt.printer_init_file.empty()) copy_printer_init_file(as);
    }

    page_header(as);

    if (relocatable) write_object_header(as);
    if (image_is_written_whole(as)) as.emit.memory = std::make_unique<image::MemoryImage>();
    if (!relocatable && as.opt.image_format == image::Format::s19_s0) {
        std::string header;
        image::append_s0_record(header, header_text(as));
        as.emit.object_file->write(header);
    }
    as.sections.section_counters.fill(0);
}

void close_listing_file(Assembler& as) {
    as.listing.listing_stream = as.env.standard_output;
    if (as.listing.listing_file && !as.listing.listing_file->finish())
        fatal_file_error(as, msg::listing_write_error, listing_path(as), 0);
}

// Both files are complete before either takes its name, so a failure keeps both earlier files.
void finish_object_file(Assembler& as) {
    flush_code_record(as);
    if (as.sections.relocatable_output) {
        write_cpu_record(as);
        write_relocatable_end(as);
    } else if (as.emit.memory) {
        write_image(as);
    } else {
        write_s9_record(as);
    }
    std::unique_ptr<OutputSink>& object = as.emit.object_file;
    std::unique_ptr<OutputSink>& listing = as.listing.listing_file;
    std::unique_ptr<OutputSink> symbols;
    if (!as.opt.symbols_file.empty() && as.diag.error_count == 0) {
        symbols = as.env.files->create_write(as.opt.symbols_file);
        if (!symbols) fatal_file_error(as, msg::cant_create_symbols, as.opt.symbols_file, errno);
        write_symbol_file(as, *symbols);
    }
    if (object && !object->finish()) fatal_file_error(as, msg::object_write_error, object_path(as), 0);
    if (symbols && !symbols->finish()) fatal_file_error(as, msg::symbols_write_error, as.opt.symbols_file, 0);
    close_listing_file(as);
    if (listing && !listing->commit()) fatal_file_error(as, msg::listing_write_error, listing_path(as), 0);
    if (object && !object->commit()) fatal_file_error(as, msg::object_write_error, object_path(as), 0);
    if (symbols && !symbols->commit()) fatal_file_error(as, msg::symbols_write_error, as.opt.symbols_file, 0);
    object.reset();
    listing.reset();
    as.emit.memory.reset();
}
