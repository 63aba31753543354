/*
 * Keeps the score table in descending order and within its size limit. RankOf finds the place for
 * a score and InsertAtRank puts an entry there without comparing scores, so the rank must come
 * from the same, unchanged table. Normalize restores order and size for a table from elsewhere.
 */
#include "ui/HighScores.h"

#include <algorithm>

#include "core/Settings.h"

namespace mh {

void ScoreList::Insert(size_t index, Score score) {
    // This capacity is a number of its own, apart from the vector's: the fifth entry takes it from
    // 4 to 8.
    if (items_.size() == size_t(capacity_)) capacity_ = capacity_ == 0 ? 4 : capacity_ * 2;
    items_.insert(items_.begin() + std::ptrdiff_t(index), std::move(score));
    Changed();
}

void ScoreList::RemoveAt(size_t index) {
    items_.erase(items_.begin() + std::ptrdiff_t(index));
    Changed();
}

void ScoreList::Clear() {
    items_.clear();
    Changed();
}

void ScoreList::Assign(std::vector<Score> items, int32_t capacity, int32_t version) {
    items_ = std::move(items);
    capacity_ = std::max(capacity, int32_t(items_.size()));
    version_ = version;
}

// Neither this nor Truncate counts as a change, so a table keeps its stored version through
// Normalize.
void ScoreList::SortBestFirst() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Score& a, const Score& b) { return a.playerScore > b.playerScore; });
}

void ScoreList::Truncate(size_t count) {
    if (items_.size() > count) items_.resize(count);
}

// With 900, 500 and 300 stored, a new 500 stops at the second entry and gets rank 2.
int RankOf(const HighScores& table, int64_t playerScore) {
    const ScoreList& list = table.scoreList;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].playerScore <= playerScore) return int(i) + 1;
    return list.size() < size_t(Settings::numberOfHighScoresToSave) ? int(list.size()) + 1 : 0;
}

bool InsertAtRank(HighScores& table, Score score, int rank) {
    ScoreList& list = table.scoreList;
    if (rank < 1 || size_t(rank) > list.size() + 1 || rank > Settings::numberOfHighScoresToSave) return false;
    list.Insert(size_t(rank) - 1, std::move(score));
    if (list.size() > size_t(Settings::numberOfHighScoresToSave))
        list.RemoveAt(size_t(Settings::numberOfHighScoresToSave));
    return true;
}

void Normalize(HighScores& table) {
    table.scoreList.SortBestFirst();
    table.scoreList.Truncate(size_t(Settings::numberOfHighScoresToSave));
}

}  // namespace mh
