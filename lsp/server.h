// vork-lsp: the language server. It holds the open documents, groups them into programs (a
// top-level source with its includes), assembles each program with the assembly service and
// answers the editor's requests from the result.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "asmcore/service/assembly_service.h"
#include "lsp/text.h"
#include "lsp/transport.h"

namespace lsp {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The settings of a program: from vork.json in the file's folder or above, over those the
// client sends.
struct Settings {
    std::string cpu;                   // "6809", "6800" or "68hc11"; empty: from the file
    std::vector<std::string> sources;  // the top-level source(s) of a multi-file program
    std::vector<std::string> include_dirs, definitions, opt_keywords;
    bool macro_first = false;
    std::string folder;  // where relative names are taken from
};

struct Document {
    std::string uri, path;
    LineTable text;
    int64_t version = 0;
};

struct Program {
    std::string key;
    Settings settings;
    std::string cpu;
    const Backend* backend = nullptr;
    AssemblyRequest request;
    std::unique_ptr<OverlayFileSystem> files;
    AssemblyResult result;
    bool assembled = false;
    bool dirty = true;
    bool publish_pending = false;
    bool superseded = false;  // another program includes its file: it goes at the next safe point
    Clock::time_point publish_at;
    std::set<std::string> published;  // paths that were given diagnostics
    std::unordered_map<uint64_t, std::vector<uint32_t>> line_index;  // (file, line) -> lines
    // (file, line) -> the symbols named there, each with the column of its name.
    std::unordered_map<uint64_t, std::vector<std::pair<int, uint32_t>>> symbol_sites;
    double last_assembly_ms = 0;
};

// A whole number of a message (a line, a character): an integer in JSON, or a fraction-free
// number within range; anything else is refused as invalid parameters.
int64_t integer_of(const json& j);

// A request refused with an LSP error (rename of a name defined by -D, say).
struct RequestError {
    int code;
    std::string message;
};

// The place of a request: the document, its program, the line (from 1) and the byte in it.
struct Place {
    const Document* doc = nullptr;
    Program* program = nullptr;
    int file = -1;  // in the program's result; -1 when the program does not read the file
    int32_t line = 0;
    std::string_view text;
    std::size_t byte = 0;
};

class Server {
public:
    Server(Transport& transport, std::string default_cpu);
    // Serves until exit (0 after shutdown, 1 otherwise) or the end of the input.
    int run();
    // One message: the reply (null for a notification or a refused response).
    json handle(const json& message);

    int debounce_ms = 200;

private:
    json dispatch(const std::string& method, const json& params, bool& handled);
    void notify(const std::string& method, json params);

    // Documents and programs.
    void open_document(const json& params);
    void change_document(const json& params);
    void close_document(const json& params);
    void saved_document(const json& params);
    Settings settings_for(const std::string& path);
    std::string cpu_for(const Settings& s, const std::string& path, std::string_view text);
    Program& program_for(const std::string& path);
    void assemble(Program& p);
    void fresh(Program& p);  // assembled from the current buffers
    void publish(Program& p);
    void forget_unused_programs();
    void schedule_publish(Program& p);
    int next_deadline_ms() const;
    void publish_due();

    // Queries.
    const Document* document(const json& params);
    std::string_view file_line(const std::string& path, int32_t line);  // line from 1
    json location(const Program& p, const ServiceSite& site, int length);
    json range_at(const std::string& path, int32_t line, int column, int length);
    // The assembled lines (indexes into the result) that stand at a line of a file.
    std::span<const uint32_t> lines_at(const Program& p, int file, int32_t line) const;
    // The cost of the statements at a line of a file: macro expansions included.
    struct LineCost {
        int cycles = 0, alternate_cycles = 0, bytes = 0;
    };
    LineCost line_cost(const Program& p, int file, int32_t line) const;
    // The lines (from 0) of a request's range, clamped to the document; first > last when empty.
    static void range_lines(const json& range, const Document& doc, int64_t& first, int64_t& last);
    std::string word_at(std::string_view line, std::size_t byte, std::size_t& start) const;
    // The symbol named at the place: by the sites the assembly found (which tells local labels
    // of different spans apart), else by the name. start and word give the name in the line.
    const ServiceSymbol* symbol_at(const Place& pl, std::size_t& start, std::string& word) const;

    bool place_of(const json& params, Place& place);
    const ServiceLine* own_line(const Program& p, int file, int32_t line) const;
    // The site's column moved onto the name in the line (0: not found there).
    ServiceSite site_of_name(const Program& p, ServiceSite site, std::string_view name);

    json hover(const json& params);
    json definition(const json& params);
    json references(const json& params);
    json document_symbols(const json& params);
    json workspace_symbols(const json& params);
    json completion(const json& params);
    json semantic_tokens(const json& params);
    json inlay_hints(const json& params);
    json code_lenses(const json& params);
    json code_actions(const json& params);
    json prepare_rename(const json& params);
    json rename(const json& params);
    std::string instruction_forms(Program& p, std::string_view mnemonic);

    Transport& transport_;
    std::string default_cpu_;
    json client_settings_ = json::object();
    std::string root_folder_;
    bool initialized_ = false, shutdown_ = false, exit_ = false;
    std::map<std::string, Document> documents_;  // by path
    std::map<std::string, std::unique_ptr<Program>> programs_;
    std::map<std::string, std::unique_ptr<FieldCutter>> cutters_;  // by CPU
    std::map<std::string, std::string> forms_cache_;
    std::map<std::string, LineTable> disk_cache_;  // files read for one request
    std::map<std::string, Document> disk_documents_;  // files asked about but not open, for one request
    FieldCutter& cutter(const std::string& cpu);
};

const Backend* backend_named(std::string_view cpu);

}  // namespace lsp
