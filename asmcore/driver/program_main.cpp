// The real world around run_assembler: standard streams, the file system and the clock.
#include "asmcore/driver/program_main.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "asmcore/driver/assembler.h"

namespace {

// The run's date: SOURCE_DATE_EPOCH (seconds, read as UTC) when set, for reproducible
// listings; the local clock otherwise.
std::tm run_time() {
    std::tm t{};
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(epoch, &end, 10);
        if (errno == 0 && end != epoch && *end == '\0' && v >= 0) {
            std::time_t when = static_cast<std::time_t>(v);
            gmtime_r(&when, &t);
            return t;
        }
    }
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &t);
    return t;
}

}  // namespace

void open_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            ::dup2(null_fd, fd);
            ::close(null_fd);
        }
    }
}

int program_main(const Backend& backend, int argc, char** argv) {
    open_standard_descriptors();
    remove_temporaries_on_signals();
    FileSink out(stdout);
    FileSink err(stderr);
    RealFileSystem files;
    auto as = std::make_unique<Assembler>();
    as->env = Environment{&out, &err, &files, run_time};
    as->backend = &backend;
    int status = run_assembler(*as, argc, argv);
    as.reset();
    err.flush();
    out.flush();
    return status;
}
