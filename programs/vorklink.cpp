// vorklink: links the relocatable modules of the three assemblers into one image.
#include <cstdio>

#include "linker/driver.h"

int main(int argc, char** argv) {
    FileSink out(stdout);
    FileSink err(stderr);
    vorklink::RealLinkerFiles files;
    std::vector<std::string> args(argv + 1, argv + argc);
    return vorklink::run_linker(args, files, out, err);
}
