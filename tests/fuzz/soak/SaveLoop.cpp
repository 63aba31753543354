// murkhold-save-loop settings|highscores DIR: saves the settings or the high-score table in DIR over and
// over, as the game does (SettingsStore, WriteHighScoresFile), until it is killed. scripts/soak.sh kills
// it with SIGKILL at random moments and checks after each kill, with
// murkhold-save-loop check-settings|check-highscores DIR, that the file is whole and readable (exit 0),
// missing (exit 3) or damaged (exit 1, with the reason).

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/persistence/DataFolder.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/FileBytes.h"
#include "ui/HighScores.h"
#include "ui/HighScoresFile.h"

namespace {

int CheckSettings() {
    std::string text, error;
    mh::FileReadStatus status =
        mh::ReadFileBytes(mh::SettingsStore::FilePath(), mh::kMaxSettingsFileBytes, text, error);
    if (status == mh::FileReadStatus::Missing) return 3;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    bool whole = status == mh::FileReadStatus::Read && j.is_object() && j.contains("soakSaves");
    for (const auto& [key, value] : j.is_object() ? j.items() : nlohmann::json::object().items())
        whole = whole && value.is_number_integer();
    if (!whole)
        std::fprintf(stderr, "settings file damaged: %s\n", error.empty() ? text.c_str() : error.c_str());
    return whole ? 0 : 1;
}

int CheckHighScores() {
    mh::HighScores table;
    std::string error;
    switch (mh::ReadHighScoresFile(mh::HighScoresFilePath(), table, error)) {
        case mh::HighScoresFileStatus::Missing:
            return 3;
        case mh::HighScoresFileStatus::Read:
            return table.scoreList.empty() ? 1 : 0;
        default:
            std::fprintf(stderr, "high-score file damaged: %s\n", error.c_str());
            return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "settings" && kind != "highscores" && kind != "check-settings" &&
        kind != "check-highscores") {
        std::fprintf(stderr, "usage: murkhold-save-loop [check-]settings|[check-]highscores DIR\n");
        return 2;
    }
    mh::SetDataFolder(argv[2]);
    if (kind == "check-settings") return CheckSettings();
    if (kind == "check-highscores") return CheckHighScores();
    if (kind == "settings") {
        for (int i = 1;; ++i) {
            mh::SettingsStore::SetInt("musicVolume", i % 21);
            mh::SettingsStore::SetInt("soakSaves", i);
        }
    }
    const std::string path = mh::HighScoresFilePath();
    mh::HighScores table;
    std::string error;
    if (mh::ReadHighScoresFile(path, table, error) == mh::HighScoresFileStatus::Unreadable) {
        std::fprintf(stderr, "murkhold-save-loop: %s %s\n", path.c_str(), error.c_str());
        return 1;
    }
    for (int64_t i = 1;; ++i) {
        mh::Score score{"SOAK", "Level " + std::to_string(i % 5 + 1), i};
        mh::InsertAtRank(table, score, mh::RankOf(table, i));
        mh::Normalize(table);
        if (!mh::WriteHighScoresFile(path, table, error)) {
            std::fprintf(stderr, "murkhold-save-loop: %s\n", error.c_str());
            return 1;
        }
    }
}
