#include "app/Validate.h"

#include <cstdio>
#include <algorithm>
#include <filesystem>

#include "dungeon/DungeonTools.h"
#include "platform/input/InputBindings.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Time.h"
#include "player/MovementDetailsSO.h"

namespace mh {

namespace {

// Asset paths of the files below a folder of the first asset root that holds it, whose names end so.
std::vector<std::string> AssetsEndingWith(const std::string& folder, const std::string& ending) {
    std::vector<std::string> paths;
    for (const std::filesystem::path& root : Assets::Roots()) {
        std::error_code ec;
        std::filesystem::path dir = root / folder;
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
            std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || !name.ends_with(ending)) continue;
            paths.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        }
        break;
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

std::vector<std::string> ValidateMovementContent() {
    std::vector<std::string> findings;
    float fixedStep = TimeState{}.fixedDeltaTime;
    for (const std::string& path : AssetsEndingWith("data", "Movement.json")) {
        const auto* movement = Assets::Load<MovementDetailsSO>(path);
        if (!movement) {
            findings.push_back(path + ": cannot be read");
            continue;
        }
        for (const std::string& p : movement->Problems(fixedStep))
            findings.push_back(path + ": " + p);
    }
    return findings;
}

std::vector<std::string> ValidateInputBindings() {
    std::vector<std::string> findings;
    const auto* bindings = Assets::Load<InputBindings>(InputBindings::kDefaultPath);
    if (!bindings) return {std::string(InputBindings::kDefaultPath) + ": cannot be read"};
    for (const std::string& p : bindings->Problems())
        findings.push_back(std::string(InputBindings::kDefaultPath) + ": " + p);
    return findings;
}

int RunValidate() {
    struct Part {
        const char* what;
        std::vector<std::string> (*check)();
    } parts[] = {
        {"dungeon content", &ValidateDungeonContent},
        {"movement", &ValidateMovementContent},
        {"input bindings", &ValidateInputBindings},
    };
    size_t total = 0;
    for (const Part& part : parts) {
        std::vector<std::string> findings = part.check();
        for (const std::string& f : findings)
            std::printf("%s\n", f.c_str());
        std::printf("validate: %s: %zu finding%s\n", part.what, findings.size(), findings.size() == 1 ? "" : "s");
        total += findings.size();
    }
    return total == 0 ? 0 : 1;
}

}  // namespace mh
