"""Latency of vork-lsp after an edit: a generated 6809 program of 10,000 lines in a main file
and 20 included files, one included file open and edited; after every edit one request is sent
at once and the time to its reply measured (the server assembles the whole program again before
it answers). Prints the latency of each method (median, 95th percentile, worst) and the server's
resident memory at the start and the end of the session.

Usage: python3 bench/lsp_latency.py [build directory] [edits]   (defaults: build-rel 600)"""
import os
import random
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "lsp"))
from lsp_client import Client  # noqa: E402

INCLUDES = 20
LINES_PER_FILE = 476  # 20 files of 476 lines and a main file of 480: 10,000 lines in all


def generate(folder):
    rng = random.Random(1)
    main = ["* generated program", "        ORG     $0100", "BUFFER  RMB     64", "PORT    EQU     $E000",
            "PUT     MACRO", "        LDA     \\0", "        STA     PORT", "        ENDM"]
    for i in range(INCLUDES):
        main.append(f"        INCLUDE part{i:02d}.asm")
    main.append("START   LDS     #$7F00")
    while len(main) < 480 - 1:
        n = len(main)
        main.append(rng.choice([f"        JSR     R{rng.randrange(INCLUDES):02d}_{rng.randrange(40):03d}",
                                f"        PUT     #{n & 255}", f"M{n:04d}   LDX     #BUFFER", "        LEAX    1,X"]))
    main.append("        END     START")
    with open(os.path.join(folder, "main.asm"), "w") as f:
        f.write("\n".join(main) + "\n")
    for i in range(INCLUDES):
        lines = [f"* part {i}"]
        routine = 0
        while len(lines) < LINES_PER_FILE:
            lines += [f"R{i:02d}_{routine:03d}  LDA     #{routine & 255}", "        STA     BUFFER",
                      f"        LDB     BUFFER+{routine % 64}", "        ABX", f"L{i:02d}_{routine:03d}  DECB",
                      f"        BNE     L{i:02d}_{routine:03d}", "        PUT     #$41",
                      f"        FCB     {routine & 255},2,3", "        RTS"]
            routine += 1
        with open(os.path.join(folder, f"part{i:02d}.asm"), "w") as f:
            f.write("\n".join(lines[:LINES_PER_FILE]) + "\n")


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-rel"
    edits = int(sys.argv[2]) if len(sys.argv) > 2 else 600
    folder = tempfile.mkdtemp(prefix="vork-lsp-bench-")
    try:
        generate(folder)
        total = sum(1 for name in os.listdir(folder) for _ in open(os.path.join(folder, name)))
        with open(os.path.join(folder, "vork.json"), "w") as f:
            f.write('{"cpu": "6809", "main": "main.asm"}')
        client = Client(os.path.join(build, "vork-lsp"))
        client.initialize(folder)
        path = os.path.join(folder, "part07.asm")
        lines = open(path).read().split("\n")
        client.open(path, "\n".join(lines))
        client.diagnostics("file://" + path, timeout=30)
        start_rss = rss_kib(client.proc.pid)
        rng = random.Random(2)
        methods = {"textDocument/hover": [], "textDocument/completion": [], "textDocument/definition": [],
                   "textDocument/references": [], "textDocument/semanticTokens/full": [],
                   "textDocument/inlayHint": [], "textDocument/documentSymbol": []}
        for version in range(2, edits + 2):
            at = rng.randrange(1, len(lines) - 1)
            if rng.random() < 0.5:
                lines.insert(at, f"        LDA     #{version & 255}")
            elif len(lines) > LINES_PER_FILE - 20:
                del lines[at]
            client.change(path, "\n".join(lines), version)
            method = list(methods)[version % len(methods)]
            line = rng.randrange(len(lines))
            params = {"textDocument": {"uri": "file://" + path}, "position": {"line": line, "character": 17},
                      "context": {"includeDeclaration": True},
                      "range": {"start": {"line": max(0, line - 40), "character": 0}, "end": {"line": line, "character": 0}}}
            t0 = time.perf_counter()
            reply = client.request(method, params, timeout=30)
            methods[method].append((time.perf_counter() - t0) * 1000)
            if "error" in reply:
                raise SystemExit(f"{method}: {reply['error']}")
        end_rss = rss_kib(client.proc.pid)
        client.close()
        print(f"program: {total} lines in 1 main file and {INCLUDES} included files; {edits} edits, one request after each")
        print(f"{'method':34} {'median ms':>10} {'95% ms':>8} {'worst ms':>9}")
        everything = []
        for method, times in methods.items():
            everything += times
            times.sort()
            print(f"{method:34} {statistics.median(times):10.1f} {times[int(len(times) * 0.95) - 1]:8.1f} {times[-1]:9.1f}")
        everything.sort()
        print(f"{'all requests':34} {statistics.median(everything):10.1f} {everything[int(len(everything) * 0.95) - 1]:8.1f} {everything[-1]:9.1f}")
        print(f"resident memory: {start_rss / 1024:.1f} MiB after opening, {end_rss / 1024:.1f} MiB after the session")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
