// The per-user data folder. The system's folder is told by the program at start (the window backend knows
// where each platform keeps application data); without it, files go to the current folder.

#include "platform/persistence/DataFolder.h"

#include "platform/runtime/Log.h"

namespace mh {

namespace {

std::filesystem::path& ChosenFolder() {
    static std::filesystem::path folder;
    return folder;
}

std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

std::string& SystemFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

void SetDataFolder(const std::filesystem::path& folder) {
    ChosenFolder() = folder;
}

void SetSystemDataFolder(const std::filesystem::path& folder) {
    SystemFolder() = WithoutTrailingSeparator(folder.string());
}

std::string DataFolder() {
    if (!ChosenFolder().empty()) return WithoutTrailingSeparator(ChosenFolder().string());
    if (SystemFolder().empty()) {
        static bool told = false;
        if (!told) Log::Error("No per-user data folder; settings and high scores go to the current folder");
        told = true;
        return ".";
    }
    return SystemFolder();
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace mh
