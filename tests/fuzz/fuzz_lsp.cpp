// Fuzz target of the language server: random edit sessions. The input's bytes are the
// decisions: a generated program opened as a document (and its included files), then edits
// (whole-text or ranged, at positions inside, at the end of and past the text, with generated
// lines or stray bytes) mixed with every request the server answers at random positions,
// closes, reopens and saves. The server must answer every request with a result or an error;
// a crash, a sanitizer report or a request left unanswered is a finding.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lsp/server.h"
#include "tests/fuzz/program_generator.h"

namespace {

using json = nlohmann::json;

// "shutdown" must stay last: step() leaves out the last entry 95% of the time, so it comes up in
// only about one request in 240. Add new methods before it.
constexpr const char* REQUESTS[] = {
    "textDocument/hover",         "textDocument/definition",    "textDocument/references",
    "textDocument/completion",    "textDocument/documentSymbol", "textDocument/semanticTokens/full",
    "textDocument/codeLens",      "textDocument/inlayHint",     "textDocument/prepareRename",
    "textDocument/rename",        "workspace/symbol",           "shutdown",
};

// Holds references only, so the Choices and the Server must outlive it. Every decision is drawn
// from the same c, so adding, removing or reordering a draw changes what a saved input replays.
struct Session {
    Choices& c;
    lsp::Server& server;
    int64_t id = 1;
    // Written only by open(); edits sent by step() are not applied here, so later positions are
    // drawn against the text as last opened.
    std::map<std::string, std::string> texts;  // uri -> text as the server has it (roughly)

    // Lines are counted as newlines plus one, so the count is at least 1 even for empty text and
    // below() never gets 0. For "a\nb\n" it is 3: valid lines are 0 to 2, and case 0 yields 3 to
    // 5. Half of the draws take the default, an existing line with a column up to 39, which may
    // still lie past that line's end.
    json position(const std::string& text) {
        int64_t lines = 1;
        for (char ch : text) lines += ch == '\n';
        json p;
        switch (c.below(6)) {
        case 0: p = {{"line", lines + c.below(3)}, {"character", c.below(5)}}; break;  // past the end
        case 1: p = {{"line", -1}, {"character", 0}}; break;
        case 2: p = {{"line", c.below(static_cast<uint32_t>(lines))}, {"character", 100000}}; break;
        default: p = {{"line", c.below(static_cast<uint32_t>(lines))}, {"character", c.below(40)}};
        }
        return p;
    }

    // Only messages with an id are requests and must be answered; an error object counts as an
    // answer. Replies to notifications are ignored.
    void send(json message) {
        const bool request = message.contains("id");
        json reply = server.handle(message);
        if (request && !(reply.is_object() && (reply.contains("result") || reply.contains("error")))) {
            std::fprintf(stderr, "request without an answer: %s\n", message.dump().c_str());
            std::abort();
        }
    }

    json document(const std::string& uri) { return {{"uri", uri}}; }

    void open(const std::string& uri, const std::string& text) {
        texts[uri] = text;
        send({{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
              {"params", {{"textDocument", {{"uri", uri}, {"languageId", "asm"}, {"version", 1}, {"text", text}}}}}});
    }

    // Returns the replacement text of an edit: nothing (a deletion when the range is not empty), a
    // line break, up to 11 arbitrary bytes, or a line from a freshly generated program.
    std::string edit_text(const CpuForms& cpu) {
        switch (c.below(5)) {
        case 0: return "";
        case 1: return "\n";
        case 2: {
            std::string junk;
            for (uint32_t n = c.below(12); n > 0; --n) junk += static_cast<char>(c.below(256));
            return junk;  // not UTF-8, NUL and control characters included
        }
        default: {
            // The new program draws from its own seeded Choices, so it costs the session's input
            // one draw instead of a whole program's worth.
            Choices inner(c.below(1u << 30));
            GeneratedProgram p = generate_program(inner, cpu);
            const std::string& t = p.files["prog.asm"];
            // Takes the line after the first newline at or beyond a random offset, with its own
            // newline. In "A\nBC\nD" with offset 0, at is 1 and end is 4, giving "BC\n". If no
            // newline follows the offset, the whole text is returned.
            std::size_t at = t.find('\n', c.below(static_cast<uint32_t>(t.size())));
            std::size_t end = at == std::string::npos ? t.size() : t.find('\n', at + 1);
            return t.substr(at == std::string::npos ? 0 : at + 1, end == std::string::npos ? std::string::npos : end - at);
        }
        }
    }

    // Of ten cases, three edit, one closes and reopens or saves, and six send a request. version
    // is a reference so that it keeps rising across steps.
    void step(const CpuForms& cpu, const std::string& uri, int64_t& version) {
        const std::string& text = texts[uri];
        switch (c.below(10)) {
        case 0:
        case 1:
        case 2: {
            json change;
            if (c.percent(20)) {
                change = {{"text", edit_text(cpu)}};
            } else {
                // With equal ends the edit is a pure insertion. Otherwise the end is drawn
                // independently and may come before the start.
                json start = position(text), end = c.percent(70) ? start : position(text);
                change = {{"range", {{"start", start}, {"end", end}}}, {"text", edit_text(cpu)}};
            }
            send({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"},
                  {"params", {{"textDocument", {{"uri", uri}, {"version", ++version}}}, {"contentChanges", json::array({change})}}}});
            break;
        }
        case 3:
            if (c.percent(50)) {
                send({{"jsonrpc", "2.0"}, {"method", "textDocument/didClose"}, {"params", {{"textDocument", document(uri)}}}});
                // Reopening at once keeps the document open for later steps. text refers to the
                // entry in texts, so open() assigns that string to itself, which std::string
                // allows.
                open(uri, text);
            } else {
                send({{"jsonrpc", "2.0"}, {"method", "textDocument/didSave"}, {"params", {{"textDocument", document(uri)}}}});
            }
            break;
        default: {
            const char* method = REQUESTS[c.below(std::size(REQUESTS) - (c.percent(95) ? 1 : 0))];
            json params = {{"textDocument", document(c.percent(90) ? uri : "file:///w/absent.asm")}, {"position", position(text)}};
            if (std::string(method) == "textDocument/references") params["context"] = {{"includeDeclaration", c.percent(50)}};
            if (std::string(method) == "textDocument/rename") params["newName"] = c.percent(80) ? "NEWNAME" : "1 bad";
            if (std::string(method) == "workspace/symbol") params = {{"query", c.percent(50) ? "L" : ""}};
            if (std::string(method) == "textDocument/inlayHint")
                params["range"] = {{"start", position(text)}, {"end", position(text)}};
            // This has to come after the additions above: indexing a JSON array with a string key
            // throws in nlohmann::json.
            if (c.percent(3)) params = json::array({1, 2});  // malformed parameters
            send({{"jsonrpc", "2.0"}, {"id", id++}, {"method", method}, {"params", params}});
        }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Choices choices(data, size);
    static constexpr const char* cpus[] = {"6809", "6800", "68hc11"};
    const uint32_t which = choices.below(3);
    // The order must match cpus, so that the generated program and the server are for the same
    // CPU.
    const CpuForms& cpu = which == 0 ? m6809_forms() : which == 1 ? m6800_forms() : m68hc11_forms();
    // Whatever the transport writes is discarded; send() checks the value handle() returns
    // instead. If the sink cannot be opened, the input is skipped.
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) return 0;
    {
        // The inner block destroys the server and the transport before the sink they were given is
        // closed.
        lsp::Transport transport(-1, sink);
        lsp::Server server(transport, cpus[which]);
        Session session{choices, server, 1, {}};
        // The protocol wants initialize first, then the initialized notification. Its id is 0,
        // which is why the session counts from 1.
        session.send({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"},
                      {"params", {{"rootUri", "file:///w"}, {"capabilities", json::object()}}}});
        session.send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
        GeneratedProgram program = generate_program(choices, cpu);
        // The included files are opened first now and then; the main file always.
        for (const auto& [name, text] : program.files)
            if (name != "prog.asm" && choices.percent(50)) session.open("file:///w/" + name, text);
        session.open("file:///w/prog.asm", program.files["prog.asm"]);
        int64_t version = 1;
        // Runs 1 to 30 steps, all on the main file; included files are only opened.
        for (uint32_t n = 1 + choices.below(30); n > 0; --n) session.step(cpu, "file:///w/prog.asm", version);
    }
    std::fclose(sink);
    return 0;
}
