// Fuzz target of vorklink's reader: the input is one to three .ro files (split at the marker
// LINK_FILE_MARKER) and a first byte choosing options (map, image format, a section base, the
// last file as a library). One link in memory; a crash or a sanitizer report is a finding.
#include <cstdint>
#include <cstring>
#include <string>

#include "linker/driver.h"
#include "tests/fuzz/program_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t options = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::map<std::string, std::string> files;
    std::vector<std::string> args{"-o", options & 0x06 ? "out.bin" : "out.s19"};
    if ((options & 0x06) == 0x04) args = {"-o", "out.hex"};
    if (options & 0x01) args.insert(args.end(), {"-m", "out.map"});
    if (options & 0x08) args.insert(args.end(), {"-s", "PSCT=$1000"});
    if (options & 0x10) args.insert(args.end(), {"-e", "$1000"});
    std::size_t at = 0;
    for (int n = 0; n < 3; ++n) {
        std::size_t marker = rest.find(LINK_FILE_MARKER, at);
        std::string name = "f" + std::to_string(n) + ".ro";
        files[name] = rest.substr(at, marker == std::string::npos ? std::string::npos : marker - at);
        if (n > 0 && (options & 0x20) && marker == std::string::npos) args.push_back("-l");
        args.push_back(name);
        if (marker == std::string::npos) break;
        at = marker + std::strlen(LINK_FILE_MARKER);
    }
    vorklink::MemoryLinkerFiles linker_files;
    linker_files.files = std::move(files);
    std::string out_text, err_text;
    StringSink out(out_text), err(err_text);
    vorklink::run_linker(args, linker_files, out, err);
    return 0;
}
