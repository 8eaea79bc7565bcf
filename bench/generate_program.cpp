// Writes a generated 6809 program of N lines (default 1,000,000) to standard output: a mix of
// labels, comments, instructions in every common addressing mode, data directives and
// equates, restarting with ORG every 16,384 lines so that the code stays in the address space.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    static const char* const body[] = {
        " LDA #$41 load a character",
        " STA ,X+",
        " LDB 5,Y",
        " LDD %s+2",
        " STD $0120",
        " CMPX #$1234",
        " BNE %s",
        " LEAX -1,X",
        " PSHS A,B,X",
        " PULS A,B,X",
        " TFR X,Y",
        " FCB 1,2,3,$FF",
        " FDB %s,$1000",
        " JSR [$FFFE]",
        "* a comment line",
        " ADDA 127,U",
    };
    constexpr int body_count = sizeof body / sizeof body[0];
    char label[32];
    long label_number = 0;
    std::printf("* generated benchmark program\nCONST EQU $55\n ORG $1000\n");
    long written = 3;
    while (written < lines) {
        if (written % 16384 == 7) {
            std::printf(" ORG $1000\n");
            ++written;
            continue;
        }
        if (written % 8 == 0) {
            std::snprintf(label, sizeof label, "L%06ld", label_number++);
            std::printf("%s NOP\n", label);
        } else {
            const char* line = body[written % body_count];
            std::snprintf(label, sizeof label, "L%06ld", label_number ? label_number - 1 : 0);
            std::printf(line, label, label);
            std::putchar('\n');
        }
        ++written;
    }
    std::printf(" END\n");
    return 0;
}
