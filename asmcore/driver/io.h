// The outside world behind small seams: buffered output sinks, input files and file opening.
// The programs install the real ones; tests install in-memory fakes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// A buffered writer. All output of the assembler goes through one of these.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    void put(char c) {
        if (len_ == sizeof buf_) flush_buffer();
        buf_[len_++] = c;
    }
    void write(const char* data, std::size_t n) {
        if (n <= sizeof buf_ - len_) {
            std::memcpy(buf_ + len_, data, n);
            len_ += n;
        } else {
            write_past_buffer(data, n);
        }
    }
    void write(std::string_view s) { write(s.data(), s.size()); }
    // printf-style formatting into the buffer.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Pushes buffered bytes to the destination.
    void flush() { flush_buffer(); sync(); }

protected:
    virtual void write_through(const char* data, std::size_t n) = 0;
    virtual void sync() {}
    void flush_buffer() {
        if (len_) write_through(buf_, len_);
        len_ = 0;
    }
    // A write that does not fit the rest of the buffer.
    void write_past_buffer(const char* data, std::size_t n);

private:
    char buf_[1 << 16];
    std::size_t len_ = 0;
};

// Writes to a C stream; closes it on destruction when it owns it.
class FileSink final : public OutputSink {
public:
    FileSink(std::FILE* f, bool owned) : file_(f), owned_(owned) {}
    ~FileSink() override;

protected:
    void write_through(const char* data, std::size_t n) override;
    void sync() override;

private:
    std::FILE* file_;
    bool owned_;
};

// Appends to a string the caller owns.
class StringSink final : public OutputSink {
public:
    explicit StringSink(std::string& target) : target_(target) {}
    ~StringSink() override { flush_buffer(); }

protected:
    void write_through(const char* data, std::size_t n) override { target_.append(data, n); }

private:
    std::string& target_;
};

// A file opened for reading: hands out its bytes in blocks.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to cap bytes; 0 at the end of the file.
    virtual std::size_t read(char* buf, std::size_t cap) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // nullptr when the file cannot be opened.
    virtual std::unique_ptr<InputFile> open_read(const std::string& name) = 0;
    // nullptr when the file cannot be created. The file is complete when the sink is destroyed.
    virtual std::unique_ptr<OutputSink> create_write(const std::string& name) = 0;
};

class RealFileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> open_read(const std::string& name) override;
    std::unique_ptr<OutputSink> create_write(const std::string& name) override;
};

// Files held in memory, for tests. Created files appear in `files` (complete once their sink is gone).
class MemoryFileSystem final : public FileSystem {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, bool> unwritable;  // names whose creation fails
    std::unique_ptr<InputFile> open_read(const std::string& name) override;
    std::unique_ptr<OutputSink> create_write(const std::string& name) override;
};
