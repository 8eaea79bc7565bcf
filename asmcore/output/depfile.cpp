// The dependency file (--depfile): one Make rule, the object file depending on every source,
// included and printer-initialisation file the run read, for make and ninja, then an empty
// rule for each file besides the sources.
#include <algorithm>
#include <cerrno>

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
    if (!out) fatal_file_error(as, msg::cant_create_depfile, as.opt.depfile, errno);
    write_make_path(*out, object_path(as));
    out->put(':');
    std::vector<std::string> files = as.run.files_read;
    const std::string& init = as.opt.printer_init_file;
    if (as.opt.opt_listing && !init.empty() && std::find(files.begin(), files.end(), init) == files.end())
        files.push_back(init);
    for (const std::string& name : files) {
        out->write(" \\\n ");
        write_make_path(*out, name);
    }
    out->put('\n');
    // An empty rule for every file besides the command-line sources, as gcc -MP writes them:
    // a file renamed or deleted since then leaves make nothing to stop at.
    for (const std::string& name : files) {
        if (std::find(as.run.source_files.begin(), as.run.source_files.end(), name) != as.run.source_files.end())
            continue;
        out->put('\n');
        write_make_path(*out, name);
        out->write(":\n");
    }
    if (!out->commit()) fatal_file_error(as, msg::depfile_write_error, as.opt.depfile, 0);
}
