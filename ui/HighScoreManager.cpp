/*
 * Connects the table in memory to its file: creation loads it, and each accepted score writes it
 * back whole. Ranking and insertion are left to the functions of HighScores, and the file format
 * to those of HighScoresFile. Loading and saving share damagedFileInPlace_, which is set when an
 * unreadable file could not be renamed and holds back every save until the rename succeeds.
 */
#include "ui/HighScoreManager.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/Settings.h"
#include "platform/persistence/DataFolder.h"
#include "platform/runtime/Log.h"
#include "ui/HighScoresFile.h"

namespace mh {

void HighScoreManager::OnCreate() {
    SingletonComponent::OnCreate();
    // A duplicate reads the file too, as the one it stands beside did.
    LoadScores();
}

int HighScoreManager::GetRank(int64_t playerScore) const {
    return RankOf(highScores, playerScore);
}

void HighScoreManager::AddScore(Score score, int rank) {
    // Taken before the insertion changes the size, and used just for the message: with 3 entries
    // the valid ranks run from 1 to 4, unless the table's limit is lower.
    const size_t highest =
        std::min(highScores.scoreList.size() + 1, size_t(Settings::numberOfHighScoresToSave));
    if (!InsertAtRank(highScores, std::move(score), rank)) {
        Log::Info("High score rank " + std::to_string(rank) + " is outside 1 to " + std::to_string(highest) +
                  "; the score is not stored");
        return;
    }
    SaveScores();
}

void HighScoreManager::LoadScores() {
    const std::string path = HighScoresFilePath();
    HighScores loaded;
    std::string error;
    switch (ReadHighScoresFile(path, loaded, error)) {
        case HighScoresFileStatus::Missing:
            // No file is the normal first start and not an error, so the table is left as it was
            // and nothing is logged.
            return;
        case HighScoresFileStatus::Read:
            highScores = std::move(loaded);
            return;
        case HighScoresFileStatus::Unreadable:
            break;
    }
    ClearScoreList();
    std::string moveError;
    damagedFileInPlace_ = !KeepDamagedFileAside(moveError);
    Log::Error("High-score file " + path + " is unreadable (" + error + "); starting with an empty table, " +
               (damagedFileInPlace_ ? "and the file could not be moved aside (" + moveError +
                                          "), so no score is saved over it"
                                    : "the file is kept as " + path + ".damaged"));
}

void HighScoreManager::ClearScoreList() {
    highScores.scoreList.Clear();
}

bool HighScoreManager::KeepDamagedFileAside(std::string& error) {
    const std::string path = HighScoresFilePath();
    // With no file there, nothing can be overwritten, so this counts as success and lets a blocked
    // save go ahead.
    if (!FileExists(path)) return true;
    std::error_code ec;
    std::filesystem::rename(path, path + ".damaged", ec);
    if (ec) error = ec.message();
    return !ec;
}

bool HighScoreManager::SaveScores() {
    const std::string path = HighScoresFilePath();
    std::string error;
    if (damagedFileInPlace_) {
        // The rename is tried again at each save, so once its cause has gone, scores are stored
        // again without a restart.
        if (!KeepDamagedFileAside(error)) {
            Log::Error("High scores were not saved: the unreadable file " + path +
                       " cannot be moved aside (" + error + ")");
            saved_ = false;
            return false;
        }
        damagedFileInPlace_ = false;
    }
    saved_ = WriteHighScoresFile(path, highScores, error);
    if (!saved_) Log::Error("High scores were not saved to " + path + ": " + error);
    return saved_;
}

}  // namespace mh
