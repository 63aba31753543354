#pragma once
// The high-score table: Score entries, best first, in a list that keeps the bookkeeping of the generic
// list the table's file stores (its capacity and change counter), so a table read from a file and written
// back stays what a .NET or Mono program would have made of it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mh {

// One entry. A name or level that was never set is null, and stays null through the file.
struct Score {
    std::optional<std::string> playerName;
    std::optional<std::string> levelDescription;
    int64_t playerScore = 0;

    bool operator==(const Score&) const = default;
};

// A list of Score that grows like .NET's List<T>: capacity 0 when new, 4 on the first insert, doubled
// whenever it is full; clearing keeps the capacity. Every insert, removal or clear counts one change.
class ScoreList {
public:
    using const_iterator = std::vector<Score>::const_iterator;

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const Score& operator[](size_t i) const { return items_[i]; }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const std::vector<Score>& items() const { return items_; }

    void Add(Score score) { Insert(items_.size(), std::move(score)); }
    // index 0 … size().
    void Insert(size_t index, Score score);
    void RemoveAt(size_t index);
    void Clear();

    int32_t capacity() const { return capacity_; }
    int32_t version() const { return version_; }
    // The list as a file stored it (capacity at least the number of entries).
    void Assign(std::vector<Score> items, int32_t capacity, int32_t version);
    // Stable sort, best score first (equal scores keep their order: the more recent one first).
    void SortBestFirst();
    // Drops entries past the first count.
    void Truncate(size_t count);

private:
    void Changed() { version_ = int32_t(uint32_t(version_) + 1); }
    std::vector<Score> items_;
    int32_t capacity_ = 0;
    int32_t version_ = 0;
};

struct HighScores {
    // The library the file names for HighScores and Score: a program reading the file loads the assembly
    // of this name, so a table read from a file is written back with the name it carried.
    static constexpr const char* kDefaultLibrary =
        "Murkhold, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    ScoreList scoreList;
    std::string libraryName = kDefaultLibrary;
};

// The 1-based rank the score would take in the table, or 0 when a full table has no place for it. An equal
// score ranks above the stored one.
int RankOf(const HighScores& table, int64_t playerScore);
// Inserts the entry at the rank and drops the entry pushed past the table's size. False, with nothing
// changed, for a rank outside 1 … entries + 1 or past the table's size.
bool InsertAtRank(HighScores& table, Score score, int rank);
// Sorts the entries best first (stably) and keeps the best numberOfHighScoresToSave: what a file of too
// many or unsorted entries becomes, so the ranks hold.
void Normalize(HighScores& table);

}  // namespace mh
