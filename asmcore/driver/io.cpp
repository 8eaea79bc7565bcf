// Buffered sinks and the two file systems (real and in-memory).
#include "asmcore/driver/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

// Called by write only when n exceeds the free room, so the first copy fills the buffer exactly.
// With size_ 65536, len_ 65000 and n 200000, 536 bytes top up the buffer and it goes out; of the
// remaining 199464, three whole buffers (196608) bypass it and 2856 stay buffered.
void OutputSink::write_past_buffer(const char* data, std::size_t n) {
    const std::size_t room = size_ - len_;
    std::memcpy(buf_.get() + len_, data, room);
    // flush_buffer sends len_ bytes and then zeroes it, so the count has to include the bytes just
    // copied.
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
    // The returned length leaves out the NUL: 511 characters still fit tmp, while 512 would lose
    // the last one and take the long way.
    if (static_cast<std::size_t>(n) < sizeof tmp) {
        write(tmp, static_cast<std::size_t>(n));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it is started again for the second pass.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    write(big.data(), static_cast<std::size_t>(n));
}

// The buffer is emptied here because the base destructor runs too late to reach this class's
// write_through. The stream itself stays open.
FileSink::~FileSink() {
    flush_buffer();
    std::fflush(file_);
}

void FileSink::write_through(const char* data, std::size_t n) {
    if (std::fwrite(data, 1, n, file_) != n) set_failed();
}

// fwrite may only have filled the C library's own buffer; an error in passing those bytes on shows
// up here.
void FileSink::sync() {
    if (std::fflush(file_) != 0) set_failed();
}

namespace {

// The temporary files of the program, for the signal handler. A handler can reach no state but
// a static one, so this table is the one piece of process-wide mutable state: fixed buffers
// filled before a slot is marked used, read by the handler with nothing but unlink.
constexpr int TEMPORARY_SLOTS = 32;
struct TemporarySlot {
    char path[PATH_MAX];
    volatile std::sig_atomic_t used;
};
TemporarySlot temporary_slots[TEMPORARY_SLOTS];

constexpr int CLEANUP_SIGNALS[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};

sigset_t cleanup_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : CLEANUP_SIGNALS) sigaddset(&set, sig);
    return set;
}

extern "C" void remove_temporaries_and_end(int sig) {
    for (TemporarySlot& slot : temporary_slots)
        if (slot.used) ::unlink(slot.path);
    // Ended by the signal itself: the default action, unblocked, then raised again.
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::raise(sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::_exit(128 + sig);
}

}  // namespace

void remove_temporaries_on_signals() {
    struct sigaction action{};
    action.sa_handler = remove_temporaries_and_end;
    action.sa_mask = cleanup_signal_set();
    for (int sig : CLEANUP_SIGNALS) {
        struct sigaction previous{};
        // A signal ignored by whoever started the program (nohup, a background job) stays ignored.
        if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

int open_registered_temporary(const char* path, int flags, int mode, int& slot) {
    slot = -1;
    const std::size_t length = std::strlen(path);
    sigset_t held = cleanup_signal_set(), previous;
    ::sigprocmask(SIG_BLOCK, &held, &previous);
    int fd = ::open(path, flags | O_CREAT | O_EXCL, mode);
    const int open_errno = errno;
    if (fd >= 0 && length < PATH_MAX) {
        for (int i = 0; i < TEMPORARY_SLOTS; ++i) {
            if (temporary_slots[i].used) continue;
            std::memcpy(temporary_slots[i].path, path, length + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            temporary_slots[i].used = 1;
            slot = i;
            break;
        }
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = open_errno;
    return fd;
}

void release_temporary(int slot) {
    if (slot >= 0 && slot < TEMPORARY_SLOTS) temporary_slots[slot].used = 0;
}

namespace {

class CFileInput final : public InputFile {
public:
    CFileInput(std::FILE* f, bool rereadable) : file_(f), rereadable_(rereadable) {}
    ~CFileInput() override { std::fclose(file_); }
    std::size_t read(char* buf, std::size_t cap) override { return std::fread(buf, 1, cap, file_); }
    bool failed() const override { return std::ferror(file_) != 0; }
    bool rereadable() const override { return rereadable_; }

private:
    std::FILE* file_;
    bool rereadable_;
};

// A text of its own, handed out by a TextInput over it.
class StringInput final : public InputFile {
public:
    StringInput(std::string text, bool rereadable) : text_(std::move(text)), reader_(text_), rereadable_(rereadable) {}
    bool rereadable() const override { return rereadable_; }
    std::size_t read(char* buf, std::size_t cap) override { return reader_.read(buf, cap); }

private:
    std::string text_;
    TextInput reader_;
    bool rereadable_;
};

// A file written through its descriptor. With a temporary name it is renamed to the final
// name at commit and removed otherwise; without one it is the final file itself. A final file
// opened without truncation (`truncate_pending`) is emptied only at the first write or at the
// finish, so a run that ends before writing anything leaves it as it was.
class DescriptorSink final : public OutputSink {
public:
    DescriptorSink(int fd, std::string temporary, std::string final_name, int slot = -1, bool truncate_pending = false)
        : OutputSink(FILE_BUFFER_SIZE),
          fd_(fd), temporary_(std::move(temporary)), final_(std::move(final_name)), slot_(slot),
          truncate_pending_(truncate_pending) {}
    ~DescriptorSink() override {
        if (fd_ >= 0) ::close(fd_);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        release_temporary(slot_);
    }
    bool finish() override {
        if (fd_ < 0) return !failed();
        flush();
        truncate_once();
        if (::close(fd_) != 0) set_failed();
        fd_ = -1;
        return !failed();
    }
    bool commit() override {
        finish();
        if (!failed() && !temporary_.empty()) {
            if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
                set_failed();
            } else {
                temporary_.clear();
                release_temporary(slot_);
                slot_ = -1;
            }
        }
        return !failed();
    }

protected:
    void write_through(const char* data, std::size_t n) override {
        truncate_once();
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
    int slot_;  // the registration of the temporary file for the signal handler
    bool truncate_pending_;

    void truncate_once() {
        if (!truncate_pending_ || fd_ < 0) return;
        truncate_pending_ = false;
        if (::ftruncate(fd_, 0) != 0) set_failed();
    }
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
    // A pipe (a FIFO) or a socket hands out its bytes once; a file or a device is opened again
    // for the second pass (a device such as /dev/zero may be endless and is read as a stream).
    return std::make_unique<CFileInput>(f, !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode));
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
        int slot = -1;
        int fd = open_registered_temporary(temporary.c_str(), O_WRONLY | O_CLOEXEC, 0666, slot);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            // A folder that takes no new file, holding a file that may be written: the file is
            // written in place (without the safety of the renaming, every write still checked).
            if (exists && (errno == EACCES || errno == EPERM)) {
                int in_place = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
                if (in_place < 0) return nullptr;
                return std::make_unique<DescriptorSink>(in_place, std::string(), target, -1, true);
            }
            return nullptr;
        }
        // A replaced file keeps its permissions.
        if (exists) ::fchmod(fd, st.st_mode & 07777);
        return std::make_unique<DescriptorSink>(fd, std::move(temporary), target, slot);
    }
    return nullptr;
}

std::optional<FileId> RealFileSystem::identify(const std::string& name) {
    struct stat st;
    // stat follows symbolic links, so a link and its target get the same identity.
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
        // finish pushes the buffered rest into text_ before it is moved; on failure the map keeps
        // its earlier entry.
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
    if (read_once.count(name)) return std::make_unique<StringInput>(std::exchange(it->second, std::string()), false);
    return std::make_unique<StringInput>(it->second, true);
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
    // emplace leaves a known name's number alone: the first name asked for gets 1, the next new
    // one 2, and asking for the first again still gives 1.
    auto [it, added] = ids_.emplace(name, ids_.size() + 1);
    return FileId{0, it->second};
}
