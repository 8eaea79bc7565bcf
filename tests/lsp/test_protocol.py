"""Protocol tests of vork-lsp: every method on a small three-file program, the settings, and
the server's robustness against bad input and a long session of random edits.
Run: VORK_LSP=build/vork-lsp python3 -m unittest tests/lsp/test_protocol.py"""
import json
import os
import random
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from lsp_client import Client  # noqa: E402

SERVER = os.environ.get("VORK_LSP", "vork-lsp")

MAIN = """\
* A small program in three files
        ORG     $1000
START   LDX     #TABLE
        LDA     #COUNT
LOOP    JSR     PUTC
        DECA
        BNE     LOOP
        INCLUDE io.asm
        INCLUDE data.asm
        BRA     MISSING
        END     START
"""
IO = """\
* Output
PUTC    STA     PORT
        RTS
PORT    EQU     $E000
"""
DATA = """\
COUNT   EQU     3
TABLE   FCB     1,2,COUNT
TEXT    FCC     /COUNT/
"""


def uri(path):
    return "file://" + path


def pos(line, character):
    return {"line": line, "character": character}


def position_of(text, offset):
    """The LSP position (line, UTF-16 units) of a character offset of text."""
    before = text[:offset]
    line = before.count("\n")
    column = before[before.rfind("\n") + 1:]
    return pos(line, len(column.encode("utf-16-le")) // 2)


def ranged_change(old, new):
    """The change from old to new as one replaced range of old."""
    start = 0
    while start < min(len(old), len(new)) and old[start] == new[start]:
        start += 1
    end_old, end_new = len(old), len(new)
    while end_old > start and end_new > start and old[end_old - 1] == new[end_new - 1]:
        end_old -= 1
        end_new -= 1
    return {"range": {"start": position_of(old, start), "end": position_of(old, end_old)}, "text": new[start:end_new]}


class ProgramTest(unittest.TestCase):
    """The methods on the three-file program."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="vork-lsp-")
        for name, text in (("main.asm", MAIN), ("io.asm", IO), ("data.asm", DATA)):
            with open(os.path.join(cls.dir, name), "w") as f:
                f.write(text)
        cls.main = os.path.join(cls.dir, "main.asm")
        cls.io = os.path.join(cls.dir, "io.asm")
        cls.data = os.path.join(cls.dir, "data.asm")
        cls.client = Client(SERVER)
        cls.client.initialize(cls.dir)
        cls.client.open(cls.main, MAIN)

    @classmethod
    def tearDownClass(cls):
        status = cls.client.close()
        shutil.rmtree(cls.dir)
        assert status == 0, f"the server ended with status {status}"

    def call(self, method, params):
        reply = self.client.request(method, params)
        self.assertNotIn("error", reply, reply)
        return reply["result"]

    def at(self, path, line, character):
        return {"textDocument": {"uri": uri(path)}, "position": pos(line, character)}

    def test_diagnostics_of_every_file(self):
        main = self.client.diagnostics(uri(self.main))
        self.assertEqual({(d["range"]["start"]["line"], d["range"]["start"]["character"], d["severity"]) for d in main},
                         {(9, 16, 1)})
        self.assertEqual(main[0]["message"], "Symbol Undefined on pass 2: MISSING")
        self.assertEqual(self.client.diagnostics(uri(self.io)), [])
        self.assertEqual(self.client.diagnostics(uri(self.data)), [])

    def test_hover_on_symbol_instruction_and_directive(self):
        text = self.call("textDocument/hover", self.at(self.main, 3, 18))["contents"]["value"]
        self.assertIn("**COUNT** = `$0003` (3)", text)
        self.assertIn("defined at `data.asm:1`, 2 references", text)
        # LDX #TABLE: its address, bytes and cycles, and the forms of LDX.
        text = self.call("textDocument/hover", self.at(self.main, 2, 9))["contents"]["value"]
        self.assertIn("`$1000: 8E 10 ", text)
        self.assertIn("3 bytes, 3 cycles", text)
        self.assertIn("| extended | `LDX >$1234` | BE 12 34 | 6 |", text)
        self.assertIn("**LDX** — load index register X from memory", text)
        text = self.call("textDocument/hover", self.at(self.main, 7, 10))["contents"]["value"]
        self.assertIn("INCLUDE file", text)
        text = self.call("textDocument/hover", self.at(self.main, 7, 18))["contents"]["value"]
        self.assertIn("INCLUDE opens `" + self.io + "`", text)
        self.assertIsNone(self.call("textDocument/hover", self.at(self.main, 0, 5)))  # a comment

    def test_definition_into_include_and_of_include(self):
        loc = self.call("textDocument/definition", self.at(self.main, 4, 17))
        self.assertEqual(loc, [{"uri": uri(self.io), "range": {"start": pos(1, 0), "end": pos(1, 4)}}])
        loc = self.call("textDocument/definition", self.at(self.main, 8, 18))
        self.assertEqual(loc[0]["uri"], uri(self.data))
        self.assertEqual(self.call("textDocument/definition", self.at(self.main, 9, 18)), None)  # undefined

    def test_references_across_files(self):
        refs = self.call("textDocument/references", {**self.at(self.data, 0, 2), "context": {"includeDeclaration": True}})
        got = sorted((r["uri"].rsplit("/", 1)[1], r["range"]["start"]["line"], r["range"]["start"]["character"]) for r in refs)
        self.assertEqual(got, [("data.asm", 0, 0), ("data.asm", 1, 20), ("main.asm", 3, 17)])
        refs = self.call("textDocument/references", {**self.at(self.main, 7, 18), "context": {"includeDeclaration": True}})
        self.assertEqual([(r["uri"], r["range"]) for r in refs], [(uri(self.main), {"start": pos(7, 16), "end": pos(7, 22)})])

    def test_rename_across_files_and_refusals(self):
        edit = self.call("textDocument/rename", {**self.at(self.main, 4, 17), "newName": "PUTCHAR"})
        changes = {u.rsplit("/", 1)[1]: [(e["range"]["start"]["line"], e["range"]["start"]["character"], e["newText"])
                                         for e in v] for u, v in edit["changes"].items()}
        self.assertEqual(changes, {"io.asm": [(1, 0, "PUTCHAR")], "main.asm": [(4, 16, "PUTCHAR")]})
        # COUNT is also the text of an FCC: renaming it would leave the string behind.
        reply = self.client.request("textDocument/rename", {**self.at(self.data, 0, 1), "newName": "N"})
        self.assertIn("used in a string", reply["error"]["message"])
        reply = self.client.request("textDocument/rename", {**self.at(self.main, 4, 17), "newName": "LOOP"})
        self.assertIn("already", reply["error"]["message"])
        reply = self.client.request("textDocument/rename", {**self.at(self.main, 4, 17), "newName": "9X"})
        self.assertIn("error", reply)
        prepared = self.call("textDocument/prepareRename", self.at(self.main, 6, 18))
        self.assertEqual(prepared["range"], {"start": pos(6, 16), "end": pos(6, 20)})

    def test_document_and_workspace_symbols(self):
        names = {s["name"]: s["kind"] for s in self.call("textDocument/documentSymbol", {"textDocument": {"uri": uri(self.data)}})}
        self.assertEqual(names, {"COUNT": 14, "TABLE": 13, "TEXT": 13})
        found = self.call("workspace/symbol", {"query": "put"})
        self.assertEqual([(s["name"], s["location"]["uri"]) for s in found], [("PUTC", uri(self.io))])

    def test_completion_by_field(self):
        def labels(line, character, text):
            self.client.change(self.main, MAIN.replace("        END     START\n", text), 50)
            items = self.call("textDocument/completion", self.at(self.main, line, character))
            self.client.change(self.main, MAIN, 51)
            return {i["label"] for i in items}
        got = labels(10, 10, "        LD\n")
        self.assertTrue({"LDA", "LDX", "LEAX", "FCB", "INCLUDE"} <= got, got)
        self.assertTrue({"ld", "fcb"} & labels(10, 10, "        ld\n"))
        got = labels(10, 20, "        OPT     c\n")
        self.assertTrue({"CYCLE", "LIST", "Z01"} <= {g.upper() for g in got}, got)
        got = labels(10, 18, "        LDA     C\n")
        self.assertTrue({"COUNT", "PORT", "START", "B", "X"} <= got, got)
        self.assertEqual(labels(10, 30, "        LDA     COUNT  com\n"), set())

    def test_semantic_tokens(self):
        data = self.call("textDocument/semanticTokens/full", {"textDocument": {"uri": uri(self.main)}})["data"]
        tokens, line, char = [], 0, 0
        for i in range(0, len(data), 5):
            dl, dc, length, kind, mods = data[i:i + 5]
            line += dl
            char = dc if dl else char + dc
            tokens.append((line, char, length, kind, mods))
        lines = MAIN.split("\n")
        words = {(lines[l][c:c + n], k, m) for l, c, n, k, m in tokens}
        for expected in (("START", 0, 1), ("LDX", 1, 0), ("ORG", 2, 0), ("#", 9, 0), ("TABLE", 0, 0),
                         ("$1000", 4, 0), ("* A small program in three files", 6, 0), ("io.asm", 0, 0)):
            self.assertIn(expected, words)

    def test_hover_on_a_macro_call_shows_its_expansion(self):
        path = os.path.join(self.dir, "macro.asm")
        text = "PUT     MACRO\n        LDA     \\0\n        STA     $E000\n        ENDM\n        ORG     $2000\n        PUT     #1\n"
        self.client.open(path, text)
        value = self.call("textDocument/hover", self.at(path, 5, 9))["contents"]["value"]
        self.assertIn("**PUT** — macro, defined at `macro.asm:1`", value)
        self.assertIn("expansion: 2 lines, 5 bytes, 7 cycles", value)
        self.assertIn("2000 86 01            2~          LDA     #1\n", value)
        self.client.notify("textDocument/didClose", {"textDocument": {"uri": uri(path)}})

    def test_inlay_hints_and_code_lenses(self):
        hints = self.call("textDocument/inlayHint", {"textDocument": {"uri": uri(self.main)},
                                                     "range": {"start": pos(4, 0), "end": pos(6, 0)}})
        self.assertEqual([(h["position"]["line"], h["label"]) for h in hints], [(4, "8~"), (5, "2~ Σ10"), (6, "3~ Σ13")])
        actions = self.call("textDocument/codeAction", {"textDocument": {"uri": uri(self.main)}, "context": {"diagnostics": []},
                                                         "range": {"start": pos(4, 0), "end": pos(7, 0)}})
        self.assertEqual([a["title"] for a in actions], ["Σ 13 cycles, 6 bytes in lines 5-7"])
        self.assertIsNone(self.call("workspace/executeCommand", actions[0]["command"]))
        shown = [n for n in self.client.notifications if n.get("method") == "window/showMessage"]
        self.assertEqual(shown[-1]["params"], {"type": 3, "message": "Σ 13 cycles, 6 bytes in lines 5-7"})
        lenses = self.call("textDocument/codeLens", {"textDocument": {"uri": uri(self.main)}})
        titles = {l["range"]["start"]["line"]: l["command"]["title"] for l in lenses}
        self.assertEqual(titles[4], "16 cycles, 8 bytes to the next label")


class ServerTest(unittest.TestCase):
    """Settings, CPU choice and robustness, each with a server of its own."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vork-lsp-")
        self.client = Client(SERVER)

    def tearDown(self):
        status = self.client.close()
        shutil.rmtree(self.dir)
        self.assertEqual(status, 0)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def read(self, path):
        with open(path) as f:
            return f.read()

    def messages(self, path):
        return [d["message"] for d in self.client.diagnostics(uri(path))]

    def test_cpu_from_extension_opt_line_and_settings(self):
        self.client.initialize(self.dir)
        cases = [("a.a11", "  LDAA #1\n  BSET 0,X,#1\n", []),
                 ("b.asm", "  OPT z01\n  LDD #1\n", []),
                 ("c.asm", "  IDIV\n", ["Unrecognized Mnemonic: IDIV"]),  # 6809 by default
                 ("d.asm", "  LDD #1\n  PSHA\n", [])]  # 6800 by vork.json of the folder below
        os.mkdir(os.path.join(self.dir, "hc"))
        self.write("hc/vork.json", json.dumps({"cpu": "6800"}))
        for name, text, expected in cases:
            path = self.write(("hc/" if name == "d.asm" else "") + name, text)
            self.client.open(path, text)
            got = self.messages(path)
            if name == "d.asm":
                # LDD is a 6801 instruction: not without OPT z01
                expected = ["Unrecognized Mnemonic: LDD (a 6801 instruction: OPT z01 turns it on)"]
            self.assertEqual(got, expected, name)

    def test_forms_of_the_neighbouring_assemblers(self):
        # Local labels: each name@ belongs to the span between two ordinary labels.
        self.client.initialize(self.dir)
        text = ("        org     $1000\nstart:  lda     #1      ; count\nloop@   deca\n        bne     loop@\n"
                "next    bra     loop@\nloop@   rts\n")
        path = self.write("local.asm", text)
        self.client.open(path, text)
        self.assertEqual(self.messages(path), [])
        def at(line, ch, **more):
            return {"textDocument": {"uri": uri(path)}, "position": pos(line, ch), **more}
        defs = [(d["range"]["start"]["line"], d["range"]["end"]["character"])
                for line in (3, 4) for d in self.client.request("textDocument/definition", at(line, 17))["result"]]
        self.assertEqual(defs, [(2, 5), (5, 5)])
        hover = self.client.request("textDocument/hover", at(4, 17))["result"]["contents"]["value"]
        self.assertIn("**loop@** = `$1007`", hover)
        edit = self.client.request("textDocument/rename", at(3, 17, newName="again@"))["result"]
        self.assertEqual(sorted((e["range"]["start"]["line"], e["range"]["start"]["character"], e["range"]["end"]["character"])
                                for e in edit["changes"][uri(path)]), [(2, 0, 5), (3, 16, 21)])
        self.assertIn("local label", self.client.request("textDocument/rename", at(3, 17, newName="again"))["error"]["message"])
        self.assertEqual(self.client.request("textDocument/definition", at(1, 2))["result"][0]["range"]["end"], pos(1, 5))

    def test_both_cycle_figures_of_a_6309_program(self):
        self.client.initialize(self.dir)
        path = self.write("fast.asm", "        OPT     h6309\n        LDW     <$12\n        LDA     <$12\n")
        self.client.open(path, self.read(path))
        self.assertEqual(self.messages(path), [])
        at = {"textDocument": {"uri": uri(path)}, "position": pos(1, 9)}
        text = self.client.request("textDocument/hover", at)["result"]["contents"]["value"]
        self.assertIn("`$0000: 10 96 12` — 3 bytes, 6 cycles (5 with OPT native)", text)
        self.assertIn("| direct | `LDW <$12` | 10 96 12 | 6 / 5 |", text)
        text = self.client.request("textDocument/hover", {**at, "position": pos(2, 9)})["result"]["contents"]["value"]
        self.assertIn("| direct | `LDA <$12` | 96 12 | 4 / 3 |", text)
        hints = self.client.request("textDocument/inlayHint", {"textDocument": {"uri": uri(path)},
                                                               "range": {"start": pos(0, 0), "end": pos(2, 0)}})["result"]
        self.assertEqual([h["label"] for h in hints], ["6/5~", "4/3~ Σ10/8"])

    def test_settings_name_the_program_and_definitions(self):
        self.write("vork.json", json.dumps({"main": "top.asm", "define": ["FAST=2"], "include": ["inc"]}))
        os.mkdir(os.path.join(self.dir, "inc"))
        self.write("inc/part.asm", "PART LDA #FAST\n  IF FAST-2\n  FAIL wrong\n  ENDIF\n")
        top = self.write("top.asm", "  INCLUDE part.asm\n  BRA PART\n")
        self.client.initialize(self.dir)
        part = os.path.join(self.dir, "inc/part.asm")
        # Opening the include alone assembles the program it belongs to.
        self.client.open(part, self.read(part))
        self.assertEqual(self.messages(part), [])
        self.assertEqual(self.messages(top), [])
        reply = self.client.request("textDocument/rename", {"textDocument": {"uri": uri(part)},
                                                            "position": pos(0, 13), "newName": "SLOW"})
        self.assertIn("command line", reply["error"]["message"])
        hover = self.client.request("textDocument/hover", {"textDocument": {"uri": uri(part)}, "position": pos(0, 13)})
        self.assertIn("defined on the command line", hover["result"]["contents"]["value"])

    def test_an_include_opened_first_joins_its_program(self):
        self.client.initialize(self.dir)
        inc = self.write("inc.asm", "        LDA     #LIMIT\n")
        main = self.write("main.asm", "LIMIT   EQU     9\n        INCLUDE inc.asm\n")
        self.client.open(inc, self.read(inc))
        self.assertEqual(self.messages(inc), ["Symbol Undefined on pass 2: LIMIT"])
        self.client.notifications.clear()
        self.client.open(main, self.read(main))
        self.assertEqual(self.messages(main), [])
        self.assertEqual(self.messages(inc), [])
        hover = self.client.request("textDocument/hover", {"textDocument": {"uri": uri(inc)}, "position": pos(0, 18)})
        self.assertIn("= `$0009` (9)", hover["result"]["contents"]["value"])
        self.assertEqual([s["name"] for s in self.client.request("workspace/symbol", {"query": "LIM"})["result"]], ["LIMIT"])
        # Without the INCLUDE the file is a program of its own again.
        self.client.change(main, "LIMIT   EQU     9\n", 2)
        self.client.notify("textDocument/didSave", {"textDocument": {"uri": uri(main)}})
        self.client.notifications.clear()
        self.client.change(inc, "        LDA     #LIMIT\n ", 2)
        self.assertEqual(self.messages(inc), ["Symbol Undefined on pass 2: LIMIT"])

    def test_notes_become_related_places(self):
        self.client.initialize(self.dir)
        text = "PUT     MACRO\n        LDA     NOWHERE\n        ENDM\n        PUT\nX       NOP\nX       NOP\n"
        path = self.write("notes.asm", text)
        self.client.open(path, text)
        got = [(d["range"]["start"]["line"], d["message"],
                [(r["location"]["range"]["start"]["line"], r["message"]) for r in d.get("relatedInformation", [])])
               for d in self.client.diagnostics(uri(path))]
        self.assertEqual(got[0][:2], (1, "Symbol Undefined on pass 2: NOWHERE"))
        self.assertEqual(got[0][2], [(3, "in expansion of macro 'PUT' called from " + path + ":4")])
        self.assertEqual(got[1][:2], (5, "Symbol Redefined: X"))
        self.assertIn((4, "first defined here"), got[1][2])

    def test_debounced_diagnostics_after_change(self):
        self.client.initialize(self.dir)
        path = self.write("a.asm", "  NOP\n")
        self.client.open(path, "  NOP\n")
        self.assertEqual(self.messages(path), [])
        self.client.notifications.clear()
        self.client.change(path, "  NOP\n  FOO\n", 2)
        self.assertEqual(self.messages(path), ["Unrecognized Mnemonic: FOO"])

    def test_bad_messages_get_errors_and_the_session_goes_on(self):
        c = self.client
        reply = c.request("textDocument/hover", {})
        self.assertEqual(reply["error"]["code"], -32002)  # before initialize
        c.initialize(self.dir)
        c.send_raw(b"Content-Length: 9\r\n\r\n{not json")
        c.send_raw(b"Content-Length: 2\r\n\r\n[]")
        c.send_raw(b"X-Nothing: 1\r\n\r\n")
        c.settle()
        codes = [r["error"]["code"] for r in c.unnumbered]
        self.assertEqual(sorted(codes), [-32700, -32700, -32600])
        self.assertEqual(c.request("no/such/method", {})["error"]["code"], -32601)
        c.notify("no/such/notification", {})
        self.assertEqual(c.request("textDocument/hover", {"textDocument": 5})["error"]["code"], -32602)
        path = self.write("a.asm", "  NOP\n")
        c.open(path, "  NOP\n")
        for line, ch in ((99, 0), (0, 999), (-1, 0), (0, -5), (2**63 + 5, 0), (3.0, 0)):
            reply = c.request("textDocument/hover", {"textDocument": {"uri": uri(path)}, "position": pos(line, ch)})
            self.assertNotIn("error", reply)
        for bad in ("1", 0.5, None, 1e300, -1e300):
            reply = c.request("textDocument/hover", {"textDocument": {"uri": uri(path)}, "position": pos(bad, 0)})
            self.assertEqual(reply["error"]["code"], -32602, bad)
        unknown = {"textDocument": {"uri": uri(self.dir + "/never.asm")}, "position": pos(0, 0)}
        self.assertIsNone(c.request("textDocument/definition", unknown)["result"])
        self.assertEqual(c.request("textDocument/documentSymbol", {"textDocument": {"uri": "untitled:1"}})["result"], None)

    def test_half_typed_lines_deleted_and_self_included_files(self):
        c = self.client
        c.initialize(self.dir)
        inc = self.write("inc.asm", "VALUE EQU 1\n")
        path = self.write("a.asm", "  INCLUDE inc.asm\n  LDA #VALUE\n")
        c.open(path, self.read(path))
        self.assertEqual(self.messages(path), [])
        c.open(inc, "VALUE EQU 1\n")
        os.remove(inc)  # deleted on disk, still open: its buffer is read
        for i, text in enumerate(["  INCLUDE inc.asm\n  LDA #VAL", "  INCLUDE inc.asm\n  LDA #'", "  INCLUDE inc.asm\nX FCC /ab",
                                  "  INCLUDE inc.asm\n  LDA #VALUE\n"], start=2):
            c.change(path, text, i)
            for ch in range(0, 12, 3):
                for method in ("textDocument/hover", "textDocument/completion", "textDocument/definition"):
                    reply = c.request(method, {"textDocument": {"uri": uri(path)}, "position": pos(1, ch)})
                    self.assertNotIn("error", reply)
        self.assertEqual(self.messages(path), [])
        c.notify("textDocument/didClose", {"textDocument": {"uri": uri(inc)}})
        c.notifications.clear()
        c.notify("textDocument/didSave", {"textDocument": {"uri": uri(path)}})
        self.assertIn("File not found: inc.asm: No such file or directory", self.messages(path))
        looped = self.write("loop.asm", "  INCLUDE loop.asm\n")
        c.open(looped, "  INCLUDE loop.asm\n")
        self.assertTrue(self.messages(looped))

    def test_replayed_session_of_random_edits(self):
        rng = random.Random(22)
        c = self.client
        c.initialize(self.dir)
        inc = self.write("defs.asm", "BASE EQU $2000\n  MACRO\nPUT  LDA \\1\n  ENDM\n")
        path = self.write("prog.asm", MAIN)
        lines = ["START LDA #BASE", "  INCLUDE defs.asm", "  PUT #1", "LOOP BRA LOOP", "  FCB 1,2,3", "  FCC /x y/",
                 "  IF BASE", "  ELSE", "  ENDIF", "  OPT z01,cycle", "  LDX [,Y++]", "  SECTION 2", "X  RMB 4",
                 "  INCLUDE prog.asm", "  ORG *+$FFFF", "  FILL 1,$10000", "  END"]
        text = ["  INCLUDE defs.asm", "  NOP"]
        old = "\n".join(text)
        c.open(path, old)
        methods = ["textDocument/hover", "textDocument/completion", "textDocument/definition",
                   "textDocument/references", "textDocument/semanticTokens/full", "textDocument/documentSymbol",
                   "textDocument/inlayHint", "textDocument/codeLens", "textDocument/codeAction",
                   "textDocument/prepareRename"]
        for version in range(2, 302):
            kind = rng.randrange(4)
            at = rng.randrange(len(text) + 1)
            if kind == 0 or len(text) < 3:
                text.insert(at, rng.choice(lines))
            elif kind == 1:
                del text[min(at, len(text) - 1)]
            elif kind == 2:
                line = text[min(at, len(text) - 1)]
                cut = rng.randrange(len(line) + 1)
                text[min(at, len(text) - 1)] = line[:cut] + rng.choice(["", "\\", "'", "#", "$", " ", "\u00e9", "\t", "ZZ",
                                                                         "\U0001F600"])
            else:
                text = text[:60]
            new = "\n".join(text)
            if version % 10 == 0:  # now and then the whole text; the last edits are ranged
                c.change(path, new, version)
            else:
                c.change_range(path, ranged_change(old, new), version)
            old = new
            method = rng.choice(methods)
            params = {"textDocument": {"uri": uri(path)}, "position": pos(rng.randrange(len(text) + 2), rng.randrange(30)),
                      "context": {"includeDeclaration": True},
                      "range": {"start": pos(0, 0), "end": pos(len(text), 0)}}
            reply = c.request(method, params)
            # A rename is refused for a name the program does not define; all else has a result.
            if "error" in reply:
                self.assertEqual((method, reply["error"]["code"]), ("textDocument/prepareRename", -32803))
            else:
                self.assertIn("result", reply)
        self.assertIsNone(c.proc.poll())
        # The text the server holds after the ranged changes is the text of the client: a second
        # server given the whole text says the same.
        c.notifications.clear()
        c.notify("textDocument/didSave", {"textDocument": {"uri": uri(path)}})
        after_edits = self.messages(path)
        fresh = Client(SERVER)
        try:
            fresh.initialize(self.dir)
            fresh.open(path, old)
            self.assertEqual(after_edits, [d["message"] for d in fresh.diagnostics(uri(path))])
            tokens = {"textDocument": {"uri": uri(path)}}
            self.assertEqual(c.request("textDocument/semanticTokens/full", tokens)["result"],
                             fresh.request("textDocument/semanticTokens/full", tokens)["result"])
        finally:
            self.assertEqual(fresh.close(), 0)


if __name__ == "__main__":
    unittest.main()
