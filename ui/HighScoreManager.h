#pragma once
// The high-score table of a scene (the game scene ranks and adds scores, the high-score scene shows them),
// read from the file when the manager is created and written whole every time a score is added.
//
// The file is untrusted: one that cannot be read as a table is kept aside as
// "MurkholdHighScores.dat.damaged" (one error line says so) and the manager starts with an empty table,
// so the next save never overwrites what a person may still want to look at. A table read from a file is
// sorted and trimmed to the table's size, so ranks hold whatever wrote it. A save that fails is logged and
// leaves isSaved() false; the table in memory keeps the entry, and the next save writes it.

#include <cstdint>

#include "core/SingletonComponent.h"
#include "ui/HighScores.h"

namespace mh {

class HighScoreManager : public SingletonComponent<HighScoreManager> {
public:
    // The live table; GetHighScores hands out this object, not a copy.
    HighScores highScores;

    void OnCreate() override;

    // The 1-based rank the score would take, or 0 when it does not enter the table.
    int GetRank(int64_t playerScore) const;
    // Inserts the entry at the rank (as GetRank gave it for this table), trims the table and saves it. A
    // rank outside 1 … entries + 1 (or past the table's size) is ignored, with an information line.
    void AddScore(Score score, int rank);
    HighScores& GetHighScores() { return highScores; }
    // False after a save that failed, until one succeeds.
    bool isSaved() const { return saved_; }

private:
    void LoadScores();
    void ClearScoreList();
    bool SaveScores();
    // Renames an unreadable file to "<file>.damaged"; false (logged by the caller) when it cannot.
    bool KeepDamagedFileAside(std::string& error);

    bool saved_ = true;
    bool damagedFileInPlace_ = false;  // an unreadable file that could not be moved aside
};

}  // namespace mh
