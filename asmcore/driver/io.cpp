// Buffered sinks and the two file systems (real and in-memory).
#include "asmcore/driver/io.h"

#include <cstring>

void OutputSink::write_past_buffer(const char* data, std::size_t n) {
    flush_buffer();
    if (n >= sizeof buf_) {
        write_through(data, n);
        return;
    }
    std::memcpy(buf_, data, n);
    len_ = n;
}

void OutputSink::print(const char* format, ...) {
    char tmp[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(tmp, sizeof tmp, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof tmp) {
        write(tmp, static_cast<std::size_t>(n));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    write(big.data(), static_cast<std::size_t>(n));
}

FileSink::~FileSink() {
    flush_buffer();
    if (owned_)
        std::fclose(file_);
    else
        std::fflush(file_);
}

void FileSink::write_through(const char* data, std::size_t n) { std::fwrite(data, 1, n, file_); }

void FileSink::sync() { std::fflush(file_); }

namespace {

class CFileInput final : public InputFile {
public:
    explicit CFileInput(std::FILE* f) : file_(f) {}
    ~CFileInput() override { std::fclose(file_); }
    std::size_t read(char* buf, std::size_t cap) override { return std::fread(buf, 1, cap, file_); }

private:
    std::FILE* file_;
};

class StringInput final : public InputFile {
public:
    explicit StringInput(std::string text) : text_(std::move(text)) {}
    std::size_t read(char* buf, std::size_t cap) override {
        std::size_t n = std::min(cap, text_.size() - pos_);
        std::memcpy(buf, text_.data() + pos_, n);
        pos_ += n;
        return n;
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> RealFileSystem::open_read(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return nullptr;
    return std::make_unique<CFileInput>(f);
}

std::unique_ptr<OutputSink> RealFileSystem::create_write(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) return nullptr;
    return std::make_unique<FileSink>(f, true);
}

std::unique_ptr<InputFile> MemoryFileSystem::open_read(const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    return std::make_unique<StringInput>(it->second);
}

std::unique_ptr<OutputSink> MemoryFileSystem::create_write(const std::string& name) {
    if (unwritable.count(name)) return nullptr;
    std::string& target = files[name];
    target.clear();
    return std::make_unique<StringSink>(target);
}
