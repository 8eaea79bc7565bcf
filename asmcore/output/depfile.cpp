// The dependency file (--depfile): one Make rule, the object file depending on every source,
// included and printer-initialisation file the run read, for make and ninja.
#include "asmcore/driver/assembler.h"

namespace {

// A path as Make reads it in a rule: blanks, '#' and ':' escaped with a backslash, '$' doubled.
void write_make_path(OutputSink& out, const std::string& path) {
    for (char c : path) {
        if (c == '$')
            out.put('$');
        else if (c == ' ' || c == '#' || c == ':' || c == '\\')
            out.put('\\');
        out.put(c);
    }
}

}  // namespace

void write_depfile(Assembler& as) {
    std::unique_ptr<OutputSink> out = as.env.files->create_write(as.opt.depfile);
    if (!out) fatal_error(as, msg::cant_create_depfile);
    write_make_path(*out, as.opt.output_base + (as.sections.relocatable_output ? ".ro" : ".s19"));
    out->put(':');
    for (const std::string& name : as.run.files_read) {
        out->write(" \\\n ");
        write_make_path(*out, name);
    }
    if (as.opt.opt_listing && !as.opt.printer_init_file.empty()) {
        out->write(" \\\n ");
        write_make_path(*out, as.opt.printer_init_file);
    }
    out->put('\n');
}
