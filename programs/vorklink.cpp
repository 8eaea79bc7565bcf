// vorklink: links the relocatable modules of the three assemblers into one image.
#include <cstdio>

#include "asmcore/driver/program_main.h"
#include "linker/driver.h"

int main(int argc, char** argv) {
    open_standard_descriptors();
    remove_temporaries_on_signals();
    FileSink out(stdout);
    FileSink err(stderr);
    vorklink::RealLinkerFiles files;
    std::vector<std::string> args(argv + 1, argv + argc);
    return vorklink::run_linker(args, files, out, err);
}
