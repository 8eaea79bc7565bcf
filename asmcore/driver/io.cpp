// Buffered sinks and the two file systems (real and in-memory).
#include "asmcore/driver/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

void OutputSink::write_past_buffer(const char* data, std::size_t n) {
    const std::size_t room = size_ - len_;
    std::memcpy(buf_.get() + len_, data, room);
    len_ = size_;
    flush_buffer();
    data += room;
    n -= room;
    const std::size_t whole = n - n % size_;
    if (whole > 0) write_through(data, whole);
    std::memcpy(buf_.get(), data + whole, n - whole);
    len_ = n - whole;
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
    std::fflush(file_);
}

void FileSink::write_through(const char* data, std::size_t n) {
    if (std::fwrite(data, 1, n, file_) != n) set_failed();
}

void FileSink::sync() {
    if (std::fflush(file_) != 0) set_failed();
}

namespace {

class CFileInput final : public InputFile {
public:
    explicit CFileInput(std::FILE* f) : file_(f) {}
    ~CFileInput() override { std::fclose(file_); }
    std::size_t read(char* buf, std::size_t cap) override { return std::fread(buf, 1, cap, file_); }
    bool failed() const override { return std::ferror(file_) != 0; }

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

// A file written through its descriptor. With a temporary name it is renamed to the final
// name at commit and removed otherwise; without one it is the final file itself.
class DescriptorSink final : public OutputSink {
public:
    DescriptorSink(int fd, std::string temporary, std::string final_name)
        : OutputSink(FILE_BUFFER_SIZE),
          fd_(fd), temporary_(std::move(temporary)), final_(std::move(final_name)) {}
    ~DescriptorSink() override {
        if (fd_ >= 0) ::close(fd_);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }
    bool finish() override {
        if (fd_ < 0) return !failed();
        flush();
        if (::close(fd_) != 0) set_failed();
        fd_ = -1;
        return !failed();
    }
    bool commit() override {
        finish();
        if (!failed() && !temporary_.empty()) {
            if (::rename(temporary_.c_str(), final_.c_str()) != 0) set_failed();
            else temporary_.clear();
        }
        return !failed();
    }

protected:
    void write_through(const char* data, std::size_t n) override {
        while (n > 0 && fd_ >= 0) {
            ssize_t done = ::write(fd_, data, n);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) {
                set_failed();
                return;
            }
            data += done;
            n -= static_cast<std::size_t>(done);
        }
    }

private:
    int fd_;
    std::string temporary_;
    std::string final_;
};

// The folder part of a path, with its separator ("" for a name without one).
std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::unique_ptr<InputFile> RealFileSystem::open_read(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return nullptr;
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        int reason = S_ISDIR(st.st_mode) ? EISDIR : errno;
        std::fclose(f);
        errno = reason;
        return nullptr;
    }
    // A stream whose first read fails cannot be read at all.
    int first = std::fgetc(f);
    if (first == EOF ? std::ferror(f) != 0 : std::ungetc(first, f) == EOF) {
        int reason = errno;
        std::fclose(f);
        errno = reason;
        return nullptr;
    }
    return std::make_unique<CFileInput>(f);
}

std::unique_ptr<OutputSink> RealFileSystem::create_write(const std::string& name) {
    // The file that will carry the bytes: a symbolic link's target, so the link stays.
    std::string target = name;
    struct stat st;
    bool exists = ::stat(name.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // A device, a pipe: written in place (a directory fails to open).
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return nullptr;
        return std::make_unique<DescriptorSink>(fd, std::string(), name);
    }
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(name.c_str(), resolved)) target = resolved;
    }
    std::string folder = folder_of(target);
    std::string base = target.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = folder + "." + base + ".tmp" + std::to_string(::getpid()) + "-" +
                                std::to_string(attempt);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        // A replaced file keeps its permissions.
        if (exists) ::fchmod(fd, st.st_mode & 07777);
        return std::make_unique<DescriptorSink>(fd, std::move(temporary), target);
    }
    return nullptr;
}

std::optional<FileId> RealFileSystem::identify(const std::string& name) {
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return std::nullopt;
    return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

namespace {

// An in-memory file: its text takes the name at commit; with `failing` every write fails.
class MemoryFileSink final : public OutputSink {
public:
    MemoryFileSink(std::map<std::string, std::string>& files, std::string name, bool failing)
        : files_(files), name_(std::move(name)), failing_(failing) {}
    bool commit() override {
        if (!finish()) return false;
        files_[name_] = std::move(text_);
        return true;
    }

protected:
    void write_through(const char* data, std::size_t n) override {
        if (failing_)
            set_failed();
        else
            text_.append(data, n);
    }

private:
    std::map<std::string, std::string>& files_;
    std::string name_;
    std::string text_;
    bool failing_;
};

}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::open_read(const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) {
        errno = ENOENT;
        return nullptr;
    }
    return std::make_unique<StringInput>(it->second);
}

std::unique_ptr<OutputSink> MemoryFileSystem::create_write(const std::string& name) {
    if (unwritable.count(name)) {
        errno = EACCES;
        return nullptr;
    }
    return std::make_unique<MemoryFileSink>(files, name, failing_writes.count(name) > 0);
}

std::optional<FileId> MemoryFileSystem::identify(const std::string& name) {
    if (!files.count(name)) return std::nullopt;
    auto [it, added] = ids_.emplace(name, ids_.size() + 1);
    return FileId{0, it->second};
}
