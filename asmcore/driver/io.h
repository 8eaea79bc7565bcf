// The outside world behind small seams: buffered output sinks, input files and file opening.
// The programs install the real ones; tests install in-memory fakes.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <compare>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// A buffered writer. All output of the assembler goes through one of these. The buffer goes
// to the destination only when full (or at a flush), so the writes to a file fall at offsets
// that are multiples of the buffer size: measured on Linux with ext4, a listing file of 100 MB
// written so cost the kernel about half the time of the same bytes in unaligned pieces.
class OutputSink {
public:
    static constexpr std::size_t DEFAULT_BUFFER_SIZE = std::size_t{1} << 16;
    static constexpr std::size_t FILE_BUFFER_SIZE = std::size_t{1} << 20;  // files written by a run

    static constexpr std::size_t RESERVE_LIMIT = 2048;  // bytes a writer may build in place

    // The buffer has RESERVE_LIMIT bytes of room past its size for the text built in place.
    explicit OutputSink(std::size_t buffer_size = DEFAULT_BUFFER_SIZE)
        : buf_(std::make_unique_for_overwrite<char[]>(buffer_size + RESERVE_LIMIT)), size_(buffer_size) {}
    virtual ~OutputSink() = default;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    void put(char c) {
        if (len_ == size_) flush_buffer();
        buf_[len_++] = c;
    }
    void write(const char* data, std::size_t n) {
        if (n <= size_ - len_) {
            std::memcpy(buf_.get() + len_, data, n);
            len_ += n;
        } else {
            write_past_buffer(data, n);
        }
    }
    void write(std::string_view s) { write(s.data(), s.size()); }
    // Room for RESERVE_LIMIT bytes behind the buffered output, for a text built in place and
    // handed over with commit_reserved. Any other write to the sink in between takes the room.
    char* reserve() { return buf_.get() + len_; }
    // Takes the first n bytes of the reserved room (at most RESERVE_LIMIT) as written.
    void commit_reserved(std::size_t n) {
        len_ += std::min(n, RESERVE_LIMIT);
        if (len_ >= size_) {
            // Whole buffers go out; what lies past them moves to the front.
            const std::size_t whole = len_ - len_ % size_;
            write_through(buf_.get(), whole);
            len_ -= whole;
            std::memmove(buf_.get(), buf_.get() + whole, len_);
        }
    }
    // printf-style formatting into the buffer.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Pushes buffered bytes to the destination.
    void flush() { flush_buffer(); sync(); }
    // A write to the destination has failed (the bytes are lost).
    bool failed() const { return failed_; }
    // Ends the output: flushes it and, for a file, closes it. False when any write or the close
    // failed. Nothing more can be written.
    virtual bool finish() {
        flush();
        return !failed_;
    }
    // Finishes the output and, for a file, puts it in place under its name. False when the
    // finish or the renaming failed. A file sink destroyed without commit is removed, and an
    // earlier file of its name stays as it was.
    virtual bool commit() { return finish(); }

protected:
    virtual void write_through(const char* data, std::size_t n) = 0;
    virtual void sync() {}
    void set_failed() { failed_ = true; }
    void flush_buffer() {
        if (len_) write_through(buf_.get(), len_);
        len_ = 0;
    }
    // A write that does not fit the rest of the buffer: it fills the buffer, and whole buffers
    // of it go out directly.
    void write_past_buffer(const char* data, std::size_t n);

private:
    std::unique_ptr<char[]> buf_;
    std::size_t size_;
    std::size_t len_ = 0;
    bool failed_ = false;
};

// Writes to a C stream the caller owns (standard output and standard error).
class FileSink final : public OutputSink {
public:
    explicit FileSink(std::FILE* f) : file_(f) {}
    ~FileSink() override;

protected:
    void write_through(const char* data, std::size_t n) override;
    void sync() override;

private:
    std::FILE* file_;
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
    // Reads up to cap bytes; 0 at the end of the file or when the read failed.
    virtual std::size_t read(char* buf, std::size_t cap) = 0;
    // A read has failed: the 0 of read is not the end of the file.
    virtual bool failed() const { return false; }
    // The file can be opened again for another pass; false for a pipe (a FIFO) or a socket,
    // which hand out their bytes once.
    virtual bool rereadable() const { return true; }
};

// Hands out the bytes of a text the caller keeps alive.
class TextInput final : public InputFile {
public:
    explicit TextInput(std::string_view text) : text_(text) {}
    std::size_t read(char* buf, std::size_t cap) override {
        std::size_t n = std::min(cap, text_.size() - pos_);
        std::memcpy(buf, text_.data() + pos_, n);
        pos_ += n;
        return n;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// What makes two names the same file (for files on disk: device and inode).
struct FileId {
    uint64_t device = 0;
    uint64_t node = 0;
    auto operator<=>(const FileId&) const = default;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // nullptr when the file cannot be opened or is no file to read (a directory); errno then
    // holds the reason.
    virtual std::unique_ptr<InputFile> open_read(const std::string& name) = 0;
    // nullptr when the file cannot be created (errno: the reason). The bytes written take the
    // name only at a successful commit (OutputSink::commit).
    virtual std::unique_ptr<OutputSink> create_write(const std::string& name) = 0;
    // The identity of an existing file; none when the name names nothing.
    virtual std::optional<FileId> identify(const std::string& name) = 0;
};

class RealFileSystem final : public FileSystem {
public:
    std::unique_ptr<InputFile> open_read(const std::string& name) override;
    // A new regular file is written under a temporary name in the folder of the final file
    // (of the file a symbolic link points to) and renamed at commit; a device or pipe is
    // written in place, and so is an existing file that may be written in a folder that may
    // not (emptied at the first write, so a run that fails before it keeps the file).
    std::unique_ptr<OutputSink> create_write(const std::string& name) override;
    std::optional<FileId> identify(const std::string& name) override;
};

// Temporary files removed when a signal ends the program. A program that writes files under
// temporary names calls remove_temporaries_on_signals once at start; from then on SIGHUP,
// SIGINT, SIGPIPE and SIGTERM (unless ignored when the program started) remove every file
// registered at that moment and end the program by the same signal, so that its parent sees
// the signal (a shell: status 128 + n). The handler calls only async-signal-safe functions.
void remove_temporaries_on_signals();
// Creates a temporary file (open with O_CREAT | O_EXCL, the flags and mode given) and
// registers it, with the signals held off in between; -1 and errno as open's on failure.
// `slot` receives the registration to release (or -1 when the table was full).
int open_registered_temporary(const char* path, int flags, int mode, int& slot);
// The file has been renamed or removed: a signal no longer removes it.
void release_temporary(int slot);

// Files held in memory, for tests. A created file appears in `files` when its sink commits.
class MemoryFileSystem final : public FileSystem {
public:
    std::map<std::string, std::string> files;
    std::set<std::string> unwritable;     // names whose creation fails
    std::set<std::string> failing_writes;  // names whose every write fails (a full disk)
    std::set<std::string> read_once;       // names read like a pipe: once, then empty
    std::unique_ptr<InputFile> open_read(const std::string& name) override;
    std::unique_ptr<OutputSink> create_write(const std::string& name) override;
    std::optional<FileId> identify(const std::string& name) override;

private:
    std::map<std::string, uint64_t> ids_;
};
