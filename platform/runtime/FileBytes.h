#pragma once
// Reading a whole file the game was given: an asset, the settings, the high-score table, an input script.
// Any of them may be damaged or hostile, so the reader takes regular files only (a symlink is followed,
// but a FIFO, a device such as /dev/zero or a folder is refused without blocking or reading it) and no
// more than a limit of bytes, checked before anything is allocated for them.

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/runtime/Limits.h"

namespace mh {

enum class FileReadStatus { Read, Missing, Unreadable };

// The file's bytes into out. Missing when nothing is at the path; Unreadable, with the reason in error
// ("is not a regular file", "is larger than N bytes", the system's reason), for everything else that is
// not a readable regular file of at most maxBytes bytes.
FileReadStatus ReadFileBytes(const std::filesystem::path& path, size_t maxBytes, std::string& out,
                             std::string& error);

}  // namespace mh
