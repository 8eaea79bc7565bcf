// vork-lsp: the language server of the three assemblers, on standard input and output.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "asmcore/driver/driver.h"
#include "lsp/server.h"

// Reads the options from left to right, then runs the server over a Transport on standard input
// and output; the result of run() becomes the exit status. The first --help, --version or refused
// option ends the program before the transport exists, and a later --cpu replaces an earlier one.
int main(int argc, char** argv) {
    std::string cpu = "6809";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            std::printf("Usage: vork-lsp [--cpu 6809|6800|68hc11] [--stdio]\n"
                        "A language server (LSP 3.17) on standard input and output.\n");
            return 0;
        }
        if (a == "--version") {
            std::printf("vork-lsp %d.%d%d\n", VERSION_MAJOR, VERSION_MINOR, VERSION_RELEASE);
            return 0;
        }
        if (a == "--stdio") continue;
        std::string value;
        if (a.rfind("--cpu=", 0) == 0) value = a.substr(6);
        else if (a == "--cpu" && i + 1 < argc) value = argv[++i];
        else {
            // A --cpu with no argument after it ends up here too.
            std::fprintf(stderr, "vork-lsp: unknown option '%s'\n", a.c_str());
            return 1;
        }
        if (!lsp::backend_named(value)) {
            std::fprintf(stderr, "vork-lsp: unknown CPU '%s' (6809, 6800 or 68hc11)\n", value.c_str());
            return 1;
        }
        // One back-end covers both CPUs, the 6801's additions waiting for OPT z01.
        cpu = value == "6801" ? "6800" : value;
    }
    lsp::Transport transport(STDIN_FILENO, stdout);
    lsp::Server server(transport, cpu);
    return server.run();
}
