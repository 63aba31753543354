// Safe replacement of a small file (settings, high scores) with POSIX calls: std::ofstream cannot flush
// to the disk, and without fsync a power cut after the rename can still leave an empty file.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/persistence/DataFolder.h"

namespace mh {

namespace {

std::string Reason(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

std::function<void(const std::filesystem::path&)>& AfterSave() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

}  // namespace

void SetAfterSaveHook(std::function<void(const std::filesystem::path&)> hook) {
    AfterSave() = std::move(hook);
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = "cannot create the folder " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    // Made afresh and exclusively: a temporary file left by a crash goes first, and a link planted at the
    // name is removed (unlink takes the link, never what it points at) or, if planted again in between,
    // refused, so the bytes never go anywhere else.
    ::unlink(temporary.c_str());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Reason("cannot create", temporary);
        return false;
    }
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    if (!written) error = Reason("cannot write", temporary);
    if (::close(fd) != 0 && written) {
        error = Reason("cannot write", temporary);
        written = false;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = Reason("cannot replace", path);
        written = false;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename lives in the folder's own entry; flushing it makes the new file survive a power cut.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (AfterSave()) AfterSave()(path);
    return true;
}

}  // namespace mh
