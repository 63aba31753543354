#include "platform/runtime/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mh {

FileReadStatus ReadFileBytes(const std::filesystem::path& path, size_t maxBytes, std::string& out,
                             std::string& error) {
    out.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that may never come.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return FileReadStatus::Missing;
        error = std::strerror(errno);
        return FileReadStatus::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "is not a regular file";
        ::close(fd);
        return FileReadStatus::Unreadable;
    }
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return FileReadStatus::Unreadable;
    }
    // The size may change while the file is read: the limit holds for what is read, not for what stat
    // said.
    out.resize(size_t(st.st_size));
    size_t have = 0;
    for (;;) {
        if (have == out.size()) {
            if (out.size() >= maxBytes + 1) break;
            out.resize(std::min(maxBytes + 1, std::max<size_t>(out.size() * 2, 4096)));
        }
        ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            out.clear();
            return FileReadStatus::Unreadable;
        }
        if (n == 0) break;
        have += size_t(n);
    }
    ::close(fd);
    if (have > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        out.clear();
        return FileReadStatus::Unreadable;
    }
    out.resize(have);
    return FileReadStatus::Read;
}

}  // namespace mh
