// The server's loop, the documents and programs, and the diagnostics.
#include "lsp/server.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "asmcore/driver/driver.h"
#include "asmcore/driver/lexical.h"
#include "targets/m6800/m6800.h"
#include "targets/m6809/m6809.h"
#include "targets/m68hc11/m68hc11.h"

namespace lsp {

namespace {

// JSON-RPC error codes.
constexpr int PARSE_ERROR = -32700, INVALID_REQUEST = -32600, METHOD_NOT_FOUND = -32601, INVALID_PARAMS = -32602,
              INTERNAL_ERROR = -32603, SERVER_NOT_INITIALIZED = -32002;

// The id goes back exactly as given. Callers pass null when a message could not be parsed or
// carried no id, since JSON-RPC still wants the member present.
json error_reply(const json& id, int code, const std::string& text) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}};
}

// "/a/b.asm" gives "/a", "/b.asm" gives "/", and a name without a slash gives ".". "/" gives "/"
// again, so a caller that climbs from folder to folder needs its own stop there.
std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A single string counts as a list of one. Elements that are not strings are skipped, and other
// kinds of value give an empty list.
std::vector<std::string> strings_of(const json& j) {
    std::vector<std::string> out;
    if (j.is_string()) out.push_back(j.get<std::string>());
    if (j.is_array())
        for (const json& e : j)
            if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

// Reads the keys of a settings object into s; names of files are taken from folder.
void apply_settings(Settings& s, const json& j, const std::string& folder) {
    // Null or any other value that is not an object leaves s as it was.
    if (!j.is_object()) return;
    // With folder "/w", "inc" becomes "/w/inc". Absolute names stay as they are, and so do empty
    // ones, which would otherwise turn into the folder itself.
    auto absolute = [&](const std::string& name) { return name.empty() || name[0] == '/' ? name : folder + "/" + name; };
    if (j.contains("cpu") && j["cpu"].is_string()) s.cpu = j["cpu"].get<std::string>();
    // Both keys fill the same list and each clears it first, so "sources", read second, wins when
    // both are present.
    for (const char* key : {"main", "sources"})
        if (j.contains(key)) {
            s.sources.clear();
            for (const std::string& n : strings_of(j[key])) s.sources.push_back(absolute(n));
        }
    // A key that is present replaces the earlier list and adds nothing to it. A second call with
    // other settings therefore overrides the first key by key, and an empty list clears it.
    if (j.contains("include")) {
        s.include_dirs.clear();
        for (const std::string& n : strings_of(j["include"])) s.include_dirs.push_back(absolute(n));
    }
    // Definitions and OPT keywords are not paths, so they are taken without the folder.
    if (j.contains("define")) s.definitions = strings_of(j["define"]);
    if (j.contains("opt")) s.opt_keywords = strings_of(j["opt"]);
    if (j.contains("macroFirst") && j["macroFirst"].is_boolean()) s.macro_first = j["macroFirst"].get<bool>();
    // The folder goes with the files named. Sources may also be left from an earlier call, and
    // then this later folder replaces the earlier one. Otherwise it may stay empty, and
    // settings_for fills it in.
    if (!s.sources.empty() || j.contains("include")) s.folder = folder;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_lower(c);
    return out;
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the tail.
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

uint64_t line_key(int file, int32_t line) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(file)) << 32) | static_cast<uint32_t>(line);
}

}  // namespace

// JSON does not tell 3 from 3.0, so a float with a whole value is taken too. 3.5, a string or null
// throws RequestError, which handle turns into an INVALID_PARAMS reply.
int64_t integer_of(const json& j) {
    if (j.is_number_integer()) {
        // An unsigned value above INT64_MAX would come out negative from get<int64_t>, so it is
        // held at the maximum.
        if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return INT64_MAX;
        return j.get<int64_t>();
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The range is tested before the cast because converting a double that does not fit
        // int64_t is undefined. NaN fails the comparisons and falls through to the throw.
        if (d >= -9.0e18 && d <= 9.0e18 && d == static_cast<double>(static_cast<int64_t>(d))) return static_cast<int64_t>(d);
    }
    throw RequestError{INVALID_PARAMS, "Invalid params: a whole number was expected"};
}

// Case does not matter. An unknown or empty name gives null, which cpu_for reads as "no CPU chosen
// here" and goes on to its next rule.
const Backend* backend_named(std::string_view cpu) {
    std::string c = lower(cpu);
    if (c == "6809") return &m6809_backend;
    if (c == "6800" || c == "6801") return &m6800_backend;
    if (c == "68hc11" || c == "hc11" || c == "6811") return &m68hc11_backend;
    return nullptr;
}

Server::Server(Transport& transport, std::string default_cpu)
    : transport_(transport), default_cpu_(std::move(default_cpu)) {}

// One cutter per CPU name, made at first use and kept. The name must be one that backend_named
// knows, because its result is dereferenced without a test.
FieldCutter& Server::cutter(const std::string& cpu) {
    auto& c = cutters_[cpu];
    if (!c) c = std::make_unique<FieldCutter>(*backend_named(cpu));
    return *c;
}

void Server::notify(const std::string& method, json params) {
    // The replace handler writes bytes that are not valid UTF-8 as U+FFFD. Without it dump would
    // throw on source text in another encoding that finds its way into a message.
    transport_.write(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Each turn waits for a message, but no longer than the next diagnostics deadline. A read without
// a body means either that the time ran out or that the input closed, and closed() tells the two
// apart.
int Server::run() {
    while (!exit_) {
        std::optional<std::string> body = transport_.read(next_deadline_ms());
        if (!body) {
            if (transport_.closed()) break;
            publish_due();
            continue;
        }
        json reply;
        // The false argument makes parse return a discarded value where it would otherwise throw.
        json message = json::parse(*body, nullptr, false);
        if (message.is_discarded()) {
            reply = error_reply(nullptr, PARSE_ERROR, "Parse error");
        } else {
            reply = handle(message);
        }
        // A null reply means there is nothing to send, as for a notification. A request whose
        // result is null still gets a reply object with "result": null.
        if (!reply.is_null()) transport_.write(reply.dump(-1, ' ', false, json::error_handler_t::replace));
        publish_due();  // and the programs no longer used are let go
    }
    // The protocol wants exit code 0 when a shutdown request came before the end, and 1 otherwise.
    return shutdown_ ? 0 : 1;
}

json Server::handle(const json& message) {
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
        // A response to a request of ours, or no message at all.
        if (message.is_object() && message.contains("id") && (message.contains("result") || message.contains("error")))
            return nullptr;
        return error_reply(message.is_object() && message.contains("id") ? message["id"] : json(nullptr),
                           INVALID_REQUEST, "Invalid request");
    }
    const std::string method = message["method"].get<std::string>();
    // JSON-RPC marks a request by its id. A message without one is a notification and must not be
    // answered, not even with an error, hence the tests of this flag on the return paths below.
    const bool request = message.contains("id");
    const json id = request ? message["id"] : json(nullptr);
    const json params = message.contains("params") ? message["params"] : json::object();
    // "exit" is let through so that a client can end a server it has not initialized.
    if (!initialized_ && method != "initialize" && method != "exit") {
        return request ? error_reply(id, SERVER_NOT_INITIALIZED, "Server not initialized") : json(nullptr);
    }
    if (shutdown_ && method != "exit") return request ? error_reply(id, INVALID_REQUEST, "Server shut down") : json(nullptr);
    try {
        bool handled = true;
        json result = dispatch(method, params, handled);
        if (!handled) {
            if (!request) return nullptr;  // notifications the server does not take are ignored
            return error_reply(id, METHOD_NOT_FOUND, "Method not found: " + method);
        }
        if (!request) return nullptr;
        return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}};
    } catch (const RequestError& e) {
        return request ? error_reply(id, e.code, e.message) : json(nullptr);
    } catch (const json::exception& e) {
        // A missing or mistyped field read through at() or get() ends up here and is reported as
        // the client's mistake. This handler must stand before the one for std::exception, its
        // base class, which would take these errors as internal ones.
        return request ? error_reply(id, INVALID_PARAMS, std::string("Invalid params: ") + e.what()) : json(nullptr);
    } catch (const std::exception& e) {
        return request ? error_reply(id, INTERNAL_ERROR, e.what()) : json(nullptr);
    }
}

// handled comes in true and is cleared only when no method matches, because a null result is also
// a normal answer. State is changed by the methods in the first half; those after the cache
// clearing answer queries.
json Server::dispatch(const std::string& method, const json& params, bool& handled) {
    if (method == "initialize") {
        // Set by the request itself and not by the later "initialized" notification, so handle
        // accepts other methods from the next message on.
        initialized_ = true;
        if (params.contains("rootUri") && params["rootUri"].is_string())
            root_folder_ = path_from_uri(params["rootUri"].get<std::string>());
        if (params.contains("initializationOptions")) {
            const json& o = params["initializationOptions"];
            // The settings may come bare or under a "vork" key; workspace/didChangeConfiguration
            // takes both forms as well.
            client_settings_ = o.is_object() && o.contains("vork") ? o["vork"] : o;
        }
        json legend = {{"tokenTypes", {"variable", "keyword", "macro", "type", "number", "string", "comment",
                                       "parameter", "function", "operator"}},
                       {"tokenModifiers", {"declaration", "defaultLibrary"}}};
        // Positions go to the client in UTF-16 units while columns here are bytes, so they pass
        // through utf16_column and byte_offset. Change kind 2 asks for incremental edits, which
        // change_document applies.
        return {{"capabilities",
                 {{"positionEncoding", "utf-16"},
                  {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
                  {"hoverProvider", true},
                  {"definitionProvider", true},
                  {"referencesProvider", true},
                  {"documentSymbolProvider", true},
                  {"workspaceSymbolProvider", true},
                  {"completionProvider", {{"triggerCharacters", json::array({" ", ","})}}},
                  {"semanticTokensProvider", {{"legend", legend}, {"full", true}}},
                  {"inlayHintProvider", true},
                  {"codeLensProvider", json::object()},
                  {"codeActionProvider", true},
                  {"executeCommandProvider", {{"commands", json::array({"vork.cycles"})}}},
                  {"renameProvider", {{"prepareProvider", true}}}}},
                {"serverInfo", {{"name", "vork-lsp"}, {"version", std::to_string(VERSION_MAJOR) + "." + std::to_string(VERSION_MINOR) + std::to_string(VERSION_RELEASE)}}}};
    }
    if (method == "initialized" || method == "$/cancelRequest" || method == "$/setTrace") return nullptr;
    if (method == "shutdown") {
        shutdown_ = true;
        return nullptr;
    }
    if (method == "exit") {
        exit_ = true;
        return nullptr;
    }
    // The comma operator runs the handler and then yields null as the result; the next three
    // methods do the same.
    if (method == "textDocument/didOpen") return open_document(params), nullptr;
    if (method == "textDocument/didChange") return change_document(params), nullptr;
    if (method == "textDocument/didClose") return close_document(params), nullptr;
    if (method == "textDocument/didSave") return saved_document(params), nullptr;
    if (method == "workspace/didChangeConfiguration") {
        if (params.contains("settings")) {
            const json& s = params["settings"];
            client_settings_ = s.is_object() && s.contains("vork") ? s["vork"] : s;
        }
        // Settings may move files to other programs: start over from the open documents.
        programs_.clear();
        // Files that share a program schedule it once each, which just sets its deadline again.
        for (auto& [path, doc] : documents_) schedule_publish(program_for(path));
        return nullptr;
    }
    if (method == "workspace/didChangeWatchedFiles") {
        // Any program may depend on the changed files, so all of them are marked for a new
        // assembly.
        for (auto& [key, p] : programs_) schedule_publish(*p);
        return nullptr;
    }
    // Disk contents are kept for one query: repeated lookups read a file once, and the next query
    // sees it as it then is. Pointers that document() gave into disk_documents_ end here.
    disk_cache_.clear();
    disk_documents_.clear();
    if (method == "textDocument/hover") return hover(params);
    if (method == "textDocument/definition") return definition(params);
    if (method == "textDocument/references") return references(params);
    if (method == "textDocument/documentSymbol") return document_symbols(params);
    if (method == "workspace/symbol") return workspace_symbols(params);
    if (method == "textDocument/completion") return completion(params);
    if (method == "textDocument/semanticTokens/full") return semantic_tokens(params);
    if (method == "textDocument/inlayHint") return inlay_hints(params);
    if (method == "textDocument/codeLens") return code_lenses(params);
    if (method == "textDocument/codeAction") return code_actions(params);
    if (method == "workspace/executeCommand") {
        // vork.cycles: the total of a selection, offered by its code action, shown as a message.
        const json& args = params.contains("arguments") ? params["arguments"] : json();
        // Absent arguments are null here and fail the array test, so args[0] is not reached for
        // them.
        if (params.value("command", "") != "vork.cycles" || !args.is_array() || args.empty() || !args[0].is_string())
            throw RequestError{INVALID_PARAMS, "Invalid params: unknown command"};
        // Type 3 is an informational message in the protocol.
        notify("window/showMessage", {{"type", 3}, {"message", args[0].get<std::string>()}});
        return nullptr;
    }
    if (method == "textDocument/prepareRename") return prepare_rename(params);
    if (method == "textDocument/rename") return rename(params);
    handled = false;
    return nullptr;
}

// Documents.

void Server::open_document(const json& params) {
    const json& td = params.at("textDocument");
    std::string uri = td.at("uri").get<std::string>();
    std::string path = path_from_uri(uri);
    // The empty path is what a URI without a usable file path leaves; such a document is not
    // tracked.
    if (path.empty()) return;
    Document& doc = documents_[path];
    doc.uri = uri;
    doc.path = path;
    doc.text = LineTable(td.at("text").get<std::string>());
    doc.version = td.contains("version") && td["version"].is_number_integer() ? td["version"].get<int64_t>() : 0;
    // Any program may include this file, so all of them get the buffer. A program made later
    // copies its buffers from documents_, which is why the document is stored before program_for
    // is called.
    for (auto& [key, p] : programs_) {
        p->files->set_buffer(path, doc.text.text());
        p->dirty = true;
    }
    Program& p = program_for(path);
    // Opening assembles at once, without the delay used for edits. The order matters: publish
    // reads the result that fresh brings up to date.
    fresh(p);
    publish(p);
}

void Server::change_document(const json& params) {
    const json& td = params.at("textDocument");
    std::string path = path_from_uri(td.at("uri").get<std::string>());
    auto it = documents_.find(path);
    // Edits to a document that is not open have no text to apply to and are ignored.
    if (it == documents_.end()) return;
    Document& doc = it->second;
    std::string text = doc.text.text();
    for (const json& change : params.at("contentChanges")) {
        if (!change.contains("range")) {
            // A change without a range carries the whole new text and discards the effect of the
            // changes before it in the list.
            text = change.at("text").get<std::string>();
            continue;
        }
        // A ranged change: positions on the text as the changes before it left it.
        LineTable t(text);
        auto offset_of = [&](const json& pos) {
            int64_t line = integer_of(pos.at("line")), ch = integer_of(pos.at("character"));
            if (line < 0) return std::size_t{0};
            if (static_cast<std::size_t>(line) >= t.size()) return text.size();
            std::string_view l = t.line(static_cast<std::size_t>(line));
            // The line is a view into t's own text, so the pointer difference is the byte at which
            // the line starts.
            return static_cast<std::size_t>(l.data() - t.text().data()) +
                   byte_offset(l, static_cast<int>(std::clamp<int64_t>(ch, 0, INT32_MAX)));
        };
        std::size_t a = offset_of(change.at("range").at("start")), b = offset_of(change.at("range").at("end"));
        // Reversed ends are put in order, since the unsigned b - a would wrap to a huge length.
        if (b < a) std::swap(a, b);
        text.replace(a, b - a, change.at("text").get<std::string>());
    }
    doc.text = LineTable(std::move(text));
    if (td.contains("version") && td["version"].is_number_integer()) doc.version = td["version"].get<int64_t>();
    for (auto& [key, p] : programs_) {
        p->files->set_buffer(path, doc.text.text());
        p->dirty = true;
    }
    // The assembly waits for debounce_ms after the last edit, so quick typing does not assemble at
    // each key.
    schedule_publish(program_for(path));
}

void Server::close_document(const json& params) {
    std::string path = path_from_uri(params.at("textDocument").at("uri").get<std::string>());
    // Nothing to do when the document was not open.
    if (!documents_.erase(path)) return;
    for (auto& [key, p] : programs_) {
        p->files->drop_buffer(path);
        p->dirty = true;
        // The pending mark set here keeps a program alive through the call below, even if this was
        // its last open document. It publishes once more from the files on disk, and publish_due
        // then lets it go.
        schedule_publish(*p);
    }
    forget_unused_programs();
}

void Server::saved_document(const json& params) {
    std::string path = path_from_uri(params.at("textDocument").at("uri").get<std::string>());
    if (!documents_.count(path)) return;
    Program& p = program_for(path);
    // A save forces a new assembly right away, even if the buffer did not change, so files changed
    // on disk are read again.
    p.dirty = true;
    fresh(p);
    publish(p);
}

// The nearest vork.json in the file's folder or above, over the client's settings.
Settings Server::settings_for(const std::string& path) {
    Settings s;
    std::string folder = folder_of(path);
    // Relative names in the client's settings count from the workspace root, or from the file's
    // own folder when there is no root.
    apply_settings(s, client_settings_, root_folder_.empty() ? folder : root_folder_);
    // Climbs one folder at a time and stops at the first vork.json found, even one that does not
    // parse, so files further up are not merged in.
    for (std::string f = folder;;) {
        std::ifstream in(f + "/vork.json");
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            json j = json::parse(ss.str(), nullptr, false);
            if (!j.is_discarded()) apply_settings(s, j, f);
            // A vork.json that names no files still sets the folder, unless the client's settings
            // have set one already.
            if (s.folder.empty()) s.folder = f;
            break;
        }
        // The root folder itself is still searched before the climb ends. For a file outside it,
        // the climb goes on to "/".
        if (f == "/" || f.empty() || (!root_folder_.empty() && f == root_folder_)) break;
        f = folder_of(f);
    }
    // rfind with position 0 tests for a prefix. The added slash keeps "/w2/a.asm" from counting as
    // inside "/w".
    if (s.folder.empty()) s.folder = !root_folder_.empty() && path.rfind(root_folder_ + "/", 0) == 0 ? root_folder_ : folder;
    return s;
}

// The CPU: the settings, the file's extension, an OPT line that only one CPU takes, the
// command line's --cpu.
std::string Server::cpu_for(const Settings& s, const std::string& path, std::string_view text) {
    // 6801 is folded into 6800, which has the same backend, so both go under one name from here
    // on. An unknown name in the settings falls through to the next rules.
    if (backend_named(s.cpu)) return lower(s.cpu) == "6801" ? "6800" : lower(s.cpu);
    std::string name = lower(path);
    for (auto [ext, cpu] : {std::pair{".a09", "6809"}, {".s09", "6809"}, {".6809", "6809"}, {".asm09", "6809"},
                            {".a68", "6800"}, {".s68", "6800"}, {".a01", "6800"}, {".6800", "6800"},
                            {".6801", "6800"}, {".a11", "68hc11"}, {".s11", "68hc11"}, {".hc11", "68hc11"},
                            {".68hc11", "68hc11"}})
        if (ends_with(name, ext)) return cpu;
    // The first 65536 bytes are enough to look for an OPT line; the rest of a large file is not
    // cut into fields.
    LineTable t{std::string(text.substr(0, 1 << 16))};
    // The CPU is not known yet, so the 6809 cutter is used to find the fields of any source.
    FieldCutter& cut = cutter("6809");
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::string_view line = t.line(i);
        LineFields f = cut.cut(line);
        // Columns count from 1, hence the - 1, and an operand column of 0 means there is no
        // operand.
        if (!f.statement || f.opcode_length != 3 || lower(line.substr(f.opcode_column - 1, 3)) != "opt") continue;
        std::string operand = f.operand_column ? lower(line.substr(f.operand_column - 1)) : "";
        // The keyword may stand anywhere in the operand, in either case. The first OPT line that
        // holds one of the three decides, so "OPT Z01" gives 6800 whatever follows.
        if (operand.find("z01") != std::string::npos) return "6800";
        if (operand.find("h6309") != std::string::npos) return "6809";
        if (operand.find("h6301") != std::string::npos) return "6800";
    }
    return default_cpu_;
}

Program& Server::program_for(const std::string& path) {
    Settings s = settings_for(path);
    // Without sources in the settings the file is a program of its own, unless an assembled
    // program already includes it. A program whose first source is this very file is passed over
    // here and found by its key below.
    if (s.sources.empty()) {
        // A file some program includes belongs to that program.
        for (auto& [key, p] : programs_)
            if (!p->superseded && p->assembled && p->settings.sources.front() != path && p->result.file_index(path) >= 0)
                return *p;
        s.sources = {path};
    }
    std::string key;
    // Each source ends with a newline so that names cannot run together: {"/a", "/b"} gives
    // "/a\n/b\n". Files whose settings name the same sources in the same order share one program.
    for (const std::string& src : s.sources) key += src + '\n';
    auto it = programs_.find(key);
    if (it != programs_.end() && !it->second->superseded) return *it->second;
    if (it != programs_.end()) {
        it->second->superseded = false;  // asked for by its settings again
        return *it->second;
    }
    auto p = std::make_unique<Program>();
    p->key = key;
    p->settings = s;
    // The CPU is judged from the open buffer when there is one, since it may differ from the file
    // on disk.
    const Document* root = documents_.count(s.sources.front()) ? &documents_.at(s.sources.front()) : nullptr;
    std::string root_text;
    if (!root) {
        std::ifstream in(s.sources.front());
        std::stringstream ss;
        ss << in.rdbuf();
        root_text = ss.str();
    }
    p->cpu = cpu_for(s, s.sources.front(), root ? std::string_view(root->text.text()) : std::string_view(root_text));
    p->backend = backend_named(p->cpu);
    p->files = std::make_unique<OverlayFileSystem>(s.folder);
    // Later opens and edits reach the programs that exist at that moment, so a new one must start
    // with every document already open.
    for (auto& [dpath, doc] : documents_) p->files->set_buffer(dpath, doc.text.text());
    p->request.backend = p->backend;
    p->request.sources = s.sources;
    p->request.include_dirs = s.include_dirs;
    p->request.definitions = s.definitions;
    p->request.opt_keywords = s.opt_keywords;
    p->request.macro_first = s.macro_first;
    // Taken before the move. The Program stays at its place on the heap when the pointer goes into
    // the map, so the reference remains good.
    Program& ref = *p;
    programs_[key] = std::move(p);
    return ref;
}

// Replaces the result and rebuilds both indexes. They hold positions in p.result.lines and
// p.result.symbols, so they must change together with it, and pointers into the old result end
// here.
void Server::assemble(Program& p) {
    auto start = Clock::now();
    p.result = assemble_program(p.request, *p.files);
    p.line_index.clear();
    for (std::size_t i = 0; i < p.result.lines.size(); ++i) {
        const ServiceLine& l = p.result.lines[i];
        // One source line can have several entries in the result, so each key holds a list.
        p.line_index[line_key(l.site.file, l.site.line)].push_back(static_cast<uint32_t>(i));
    }
    p.symbol_sites.clear();
    for (std::size_t i = 0; i < p.result.symbols.size(); ++i) {
        const ServiceSymbol& s = p.result.symbols[i];
        auto add = [&](const ServiceSite& site) {
            // Sites without a file or a column cannot be matched to a cursor and are left out of
            // the index.
            if (site.file >= 0 && site.column > 0)
                p.symbol_sites[line_key(site.file, site.line)].push_back({site.column, static_cast<uint32_t>(i)});
        };
        add(s.definition);
        for (const ServiceSite& site : s.references) add(site);
    }
    p.assembled = true;
    p.dirty = false;
    p.last_assembly_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // A program of a file alone gives way to a program that includes the file (it is let go
    // by forget_unused_programs, when no request holds it).
    const std::string& root = p.settings.sources.front();
    // The other program is just marked, not erased, because a caller may still hold a reference to
    // it. Only programs with a single source give way, and never one with the same root.
    for (auto& [key, other] : programs_)
        if (other.get() != &p && other->settings.sources.size() == 1 && other->settings.sources.front() != root &&
            p.result.file_index(other->settings.sources.front()) >= 0)
            other->superseded = true;
}

// Assembly is put off until someone needs the result, so several changes in a row cost one run.
void Server::fresh(Program& p) {
    if (p.dirty || !p.assembled) assemble(p);
}

// Each call moves the deadline on, so the diagnostics go out debounce_ms after the last change.
void Server::schedule_publish(Program& p) {
    p.dirty = true;
    p.publish_pending = true;
    p.publish_at = Clock::now() + std::chrono::milliseconds(debounce_ms);
}

// The wait for transport_.read: -1 when nothing is pending, 0 when a deadline has passed,
// otherwise the shortest wait.
int Server::next_deadline_ms() const {
    int best = -1;
    auto now = Clock::now();
    for (const auto& [key, p] : programs_) {
        if (!p->publish_pending) continue;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(p->publish_at - now).count();
        // The limit of one minute keeps the value within int. Waking early does no harm, as the
        // loop finds nothing due and waits again.
        int wait = ms < 0 ? 0 : static_cast<int>(std::min<int64_t>(ms, 60000));
        if (best < 0 || wait < best) best = wait;
    }
    return best;
}

void Server::publish_due() {
    auto now = Clock::now();
    for (auto& [key, p] : programs_)
        if (p->publish_pending && p->publish_at <= now && !p->superseded) {
            fresh(*p);
            publish(*p);
        }
    // Done after the loop, since erasing from programs_ inside it would break the iteration.
    forget_unused_programs();
}

// Lines count from 1. An open document comes before the disk, and a file that cannot be read is
// cached as empty text. The view points into the stored table, so it lasts until the document
// changes or the cache is cleared.
std::string_view Server::file_line(const std::string& path, int32_t line) {
    if (line <= 0) return {};
    auto d = documents_.find(path);
    if (d != documents_.end()) return d->second.text.line(static_cast<std::size_t>(line - 1));
    auto c = disk_cache_.find(path);
    if (c == disk_cache_.end()) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        c = disk_cache_.emplace(path, LineTable(ss.str())).first;
    }
    return c->second.line(static_cast<std::size_t>(line - 1));
}

json Server::range_at(const std::string& path, int32_t line, int column, int length) {
    std::string_view text = file_line(path, line);
    std::size_t start = column > 0 ? static_cast<std::size_t>(column - 1) : 0;
    std::size_t end = length > 0 ? start + static_cast<std::size_t>(length) : start;
    int32_t l = line > 0 ? line - 1 : 0;
    return {{"start", {{"line", l}, {"character", utf16_column(text, start)}}},
            {"end", {{"line", l}, {"character", utf16_column(text, end)}}}};
}

json Server::location(const Program& p, const ServiceSite& site, int length) {
    // A site outside the file list gives null, so callers must test for it before using the
    // location.
    if (site.file < 0 || static_cast<std::size_t>(site.file) >= p.result.files.size()) return nullptr;
    const std::string& path = p.result.files[static_cast<std::size_t>(site.file)];
    return {{"uri", uri_from_path(path)}, {"range", range_at(path, site.line, site.column, length)}};
}

void Server::publish(Program& p) {
    disk_cache_.clear();  // the files as they are now
    p.publish_pending = false;
    std::map<std::string, json> by_file;
    // The client keeps a file's diagnostics until a new list comes. Files published before, the
    // root and all files of the result therefore start with an empty list, which clears what no
    // longer holds.
    for (const std::string& f : p.published) by_file[f] = json::array();
    const std::string& root = p.settings.sources.front();
    by_file[root] = json::array();
    for (const std::string& f : p.result.files) by_file[f] = json::array();
    const std::string source = "vork" + p.cpu;
    for (const ServiceMessage& m : p.result.messages) {
        // A message without a known file goes to the first line of the root, so that it still
        // shows up somewhere.
        bool placed = m.site.file >= 0 && static_cast<std::size_t>(m.site.file) < p.result.files.size();
        const std::string& path = placed ? p.result.files[static_cast<std::size_t>(m.site.file)] : root;
        int32_t line = placed ? m.site.line : 1;
        std::string_view text = file_line(path, line);
        // The range covers the word at the column, at least one character.
        std::size_t start = m.site.column > 0 ? static_cast<std::size_t>(m.site.column - 1) : 0;
        std::size_t end = start;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        // Holds when the column is at a blank or past the end of the line.
        if (end == start) end = start + 1;
        int32_t l = line > 0 ? line - 1 : 0;
        // Severity 1 is an error and 2 a warning in the protocol.
        json d = {{"range",
                   {{"start", {{"line", l}, {"character", utf16_column(text, start)}}},
                    {"end", {{"line", l}, {"character", utf16_column(text, end)}}}}},
                  {"severity", m.error ? 1 : 2},
                  {"source", source},
                  {"message", m.symbol.empty() ? m.text : m.text + ": " + m.symbol}};
        json related = json::array();
        for (const ServiceNote& n : m.notes)
            if (json loc = location(p, n.site, 0); !loc.is_null()) related.push_back({{"location", loc}, {"message", n.text}});
        if (!related.empty()) d["relatedInformation"] = related;
        by_file[path].push_back(std::move(d));
    }
    // Remembers just the files that got messages. One that leaves the program is then cleared by
    // the next publish, or by forget_unused_programs when the program goes.
    p.published.clear();
    for (auto& [path, list] : by_file) {
        if (!list.empty()) p.published.insert(path);
        notify("textDocument/publishDiagnostics", {{"uri", uri_from_path(path)}, {"diagnostics", list}});
    }
}

// Erases superseded programs, then those that no open document belongs to, and clears their
// diagnostics at the client. References to programs may end here, so callers must not use one
// afterwards.
void Server::forget_unused_programs() {
    for (auto it = programs_.begin(); it != programs_.end();) {
        Program& p = *it->second;
        if (p.superseded) {
            // Its diagnostics go, but for files the program that includes it publishes.
            for (const std::string& f : p.published) {
                bool covered = false;
                for (auto& [key, other] : programs_)
                    if (other.get() != &p && !other->superseded && other->assembled && other->result.file_index(f) >= 0)
                        covered = true;
                if (!covered) notify("textDocument/publishDiagnostics", {{"uri", uri_from_path(f)}, {"diagnostics", json::array()}});
            }
            it = programs_.erase(it);
            continue;
        }
        bool used = false;
        for (auto& [path, doc] : documents_)
            if (p.settings.sources.front() == path || (p.assembled && p.result.file_index(path) >= 0)) used = true;
        // A pending program stays until it has published, after which publish_due calls this
        // again.
        if (used || p.publish_pending) {
            ++it;
            continue;
        }
        for (const std::string& f : p.published)
            notify("textDocument/publishDiagnostics", {{"uri", uri_from_path(f)}, {"diagnostics", json::array()}});
        it = programs_.erase(it);
    }
}

// The span points into p.line_index and lasts until the next assembly. A line that gave no entries
// has an empty span.
std::span<const uint32_t> Server::lines_at(const Program& p, int file, int32_t line) const {
    auto it = p.line_index.find(line_key(file, line));
    if (it == p.line_index.end()) return {};
    return it->second;
}

// Adds up all entries of the line, so one that was assembled three times at 4 cycles and 2 bytes
// counts 12 cycles and 6 bytes.
Server::LineCost Server::line_cost(const Program& p, int file, int32_t line) const {
    LineCost cost;
    for (uint32_t k : lines_at(p, file, line)) {
        const ServiceLine& l = p.result.lines[k];
        if (l.kind != LineKind::statement) continue;
        cost.cycles += l.cycles;
        cost.alternate_cycles += l.alternate_cycles;
        cost.bytes += l.byte_count;
    }
    return cost;
}

// Lines count from 0 and both ends are included. In a document of 10 lines, 4 to 500 becomes 4 to
// 9. last can come out below first, as for a range past the end, and then no line is meant.
void Server::range_lines(const json& range, const Document& doc, int64_t& first, int64_t& last) {
    first = std::max<int64_t>(0, integer_of(range.at("start").at("line")));
    last = std::min<int64_t>(static_cast<int64_t>(doc.text.size()) - 1, integer_of(range.at("end").at("line")));
}

// Finds the word around a byte position and sets start to its first byte, from 0. In "lda count",
// byte 6 gives "count" with start 4. The result is empty when no symbol is there.
std::string Server::word_at(std::string_view line, std::size_t byte, std::size_t& start) const {
    if (byte > line.size()) byte = line.size();
    std::size_t a = byte, b = byte;
    if (a > 0 && a == line.size() && line[a - 1] == '@') --a;  // just past a local label's '@'
    // On the '@' itself the search steps back onto the name. For "lp@" with byte 3, the line above
    // moves a to 2, this one to 1, and the walk ends at 0 with the whole "lp@".
    if (a < line.size() && line[a] == '@' && a > 0) --a;
    while (a > 0 && is_symbol_char(line[a - 1])) --a;
    while (b < line.size() && is_symbol_char(line[b])) ++b;
    if (b < line.size() && line[b] == '@') ++b;  // a local label: name@
    // A word begins with a symbol start character (not a digit or '$' of a number).
    while (a < b && !is_symbol_start(line[a])) ++a;
    start = a;
    return std::string(line.substr(a, b - a));
}

// The open document, or the file as it is on disk (a client may ask about a file it has not
// opened, such as one it found by workspace symbols).
const ServiceSymbol* Server::symbol_at(const Place& pl, std::size_t& start, std::string& word) const {
    // The place is tried before the name, because the same local label can stand for different
    // symbols in different places. Site columns count from 1, hence start + 1 below. The pointer
    // goes into the program's result and ends with its next assembly.
    word = word_at(pl.text, pl.byte, start);
    if (word.empty()) return nullptr;
    const Program& p = *pl.program;
    auto it = p.symbol_sites.find(line_key(pl.file, pl.line));
    if (pl.file >= 0 && it != p.symbol_sites.end())
        for (auto [column, index] : it->second)
            if (static_cast<std::size_t>(column) == start + 1) return &p.result.symbols[index];
    if (word.back() == '@') return nullptr;  // a local label is known only by its place
    // The lookup uses no more than the first SYMBOL_LENGTH characters, so a longer spelling in the
    // source is cut before it is compared.
    return p.result.find_symbol(std::string_view(word).substr(0, std::min(word.size(), SYMBOL_LENGTH)));
}

// Tries the open documents, then the files read earlier in this query, then the disk. Null means
// an empty path or a file that cannot be opened.
const Document* Server::document(const json& params) {
    std::string path = path_from_uri(params.at("textDocument").at("uri").get<std::string>());
    auto it = documents_.find(path);
    if (it != documents_.end()) return &it->second;
    if (path.empty()) return nullptr;
    auto d = disk_documents_.find(path);
    if (d != disk_documents_.end()) return &d->second;
    std::ifstream in(path);
    if (!in) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    Document& doc = disk_documents_[path];
    doc.path = path;
    doc.uri = uri_from_path(path);
    doc.text = LineTable(ss.str());
    return &doc;
}

}  // namespace lsp
