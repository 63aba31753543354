// The per-user data folder. The system's folder comes from SDL, which knows where each platform keeps
// application data (the phone builds get theirs the same way).

#include "platform/DataFolder.h"

#include <SDL.h>

#include "platform/Log.h"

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

const std::string& SystemFolder() {
    static const std::string folder = [] {
        char* pref = SDL_GetPrefPath("Murkhold", "Murkhold");
        if (!pref) {
            Log::Error(std::string("No per-user data folder (") + SDL_GetError() +
                       "); settings and high scores go to the current folder");
            return std::string(".");
        }
        std::string path = WithoutTrailingSeparator(pref);
        SDL_free(pref);
        return path;
    }();
    return folder;
}

}  // namespace

void SetDataFolder(const std::filesystem::path& folder) {
    ChosenFolder() = folder;
}

std::string DataFolder() {
    if (!ChosenFolder().empty()) return WithoutTrailingSeparator(ChosenFolder().string());
    return SystemFolder();
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace mh
