// The high-score manager: ranks and insertion, the file it reads when created and writes on every
// addition, and what it does with a file it cannot read or a save that fails.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>

#include "ScoreFixtures.h"
#include "platform/persistence/DataFolder.h"
#include "support/TestWorld.h"
#include "ui/HighScoreManager.h"
#include "ui/HighScoresFile.h"

namespace mh {
namespace {

// Checks the manager against the real file in the test's data folder. A manager reads the file as
// it is created, so a test first writes a table, then makes the manager, adds scores and reads the
// file back independently of it. File contents are compared as decoded tables where a save should
// succeed, and as raw bytes where the file must not change. Tests that go through several cases
// destroy each manager before making the next, since a second one alongside the first counts as a
// duplicate.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HighScoreManagerTest : public test::WorldTest {
protected:
    std::filesystem::path File() const { return HighScoresFilePath(); }
    // Creates the folder if needed and replaces any earlier file, so a loop can call it for each
    // case.
    void WriteFile(const HighScores& t) {
        std::filesystem::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary) << EncodeHighScores(t);
    }
    // Any file the manager should find must be written before this call.
    HighScoreManager* MakeManager() {
        return world.CreateEntity("HighScoreManager")->AddComponent<HighScoreManager>();
    }
    // Decodes the file itself instead of asking the manager. If it cannot be read the test fails
    // with the reason, and an empty table comes back.
    HighScores FileTable() {
        HighScores t;
        std::string error;
        EXPECT_EQ(ReadHighScoresFile(File(), t, error), HighScoresFileStatus::Read) << error;
        return t;
    }
    // Names only; comparing two of these sets shows whether a save left something behind. The
    // folder must exist, or the iterator throws.
    std::set<std::string> FolderEntries() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(File().parent_path()))
            names.insert(e.path().filename().string());
        return names;
    }
    static Score Entry(std::string name, int64_t points) {
        return {std::move(name), "LEVEL 1 - THE GATE", points};
    }
};

TEST_F(HighScoreManagerTest, WithoutAFileTheTableIsEmptyAndNothingIsWrittenUntilAScoreIsAdded) {
    EXPECT_EQ(File().string(), DataFolder() + "/MurkholdHighScores.dat");
    HighScoreManager* m = MakeManager();
    EXPECT_EQ(HighScoreManager::Instance(), m);
    EXPECT_TRUE(m->GetHighScores().scoreList.empty());
    // With nothing to compare against, every score ranks first, the extremes of the type included.
    for (int64_t points : {int64_t(0), int64_t(-5), INT64_MIN, INT64_MAX})
        EXPECT_EQ(m->GetRank(points), 1) << points;
    // Creating the manager and asking for ranks must not create the file.
    EXPECT_FALSE(FileExists(File()));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    // A score of zero is an entry like any other.
    m->AddScore(Entry("ADA", 0), 1);
    EXPECT_TRUE(m->isSaved());
    EXPECT_EQ(FileTable().scoreList.items(), std::vector<Score>{Entry("ADA", 0)});
    // The live table, not a copy.
    EXPECT_EQ(&m->GetHighScores(), &m->highScores);
}

TEST_F(HighScoreManagerTest, RanksPlaceEqualScoresAboveOlderOnesAndAdditionsAreSaved) {
    WriteFile(test::TableOf(10));  // 100, 90, … 10
    HighScoreManager* m = MakeManager();
    ASSERT_EQ(m->GetHighScores().scoreList.size(), 10u);
    EXPECT_EQ(m->GetRank(5), 11);
    // A rank is one more than the number of entries with a higher score. For 85 those are 100 and
    // 90, which gives 3.
    EXPECT_EQ(m->GetRank(101), 1);
    EXPECT_EQ(m->GetRank(85), 3);
    EXPECT_EQ(m->GetRank(80), 3);  // equal to rank 3, below rank 2

    m->AddScore(Entry("NEW", 80), 3);
    // A reference to the live table, so the second addition below shows through it too.
    const ScoreList& list = m->GetHighScores().scoreList;
    EXPECT_EQ(list[2], Entry("NEW", 80));
    // The older 80 moved down one place, from index 2 to index 3.
    EXPECT_EQ(list[3].playerName, "P3");
    // Eleven entries are all above 5, so the rank is 12, one past the end.
    m->AddScore(Entry("LAST", 5), m->GetRank(5));
    EXPECT_EQ(list.size(), 12u);
    EXPECT_EQ(list[11], Entry("LAST", 5));
    EXPECT_EQ(FileTable().scoreList.items(), list.items());
}

TEST_F(HighScoreManagerTest, AFullTableKeepsTheBestHundred) {
    // 1000 … 10, written anew for each case, with a fresh manager reading it.
    struct Case {
        const char* what;
        int64_t points;
        // 0 means that the score has no place in the table.
        int rank;
    } cases[] = {{"below the 100th", 5, 0}, {"equal to the 100th", 10, 100}, {"above the first", 2000, 1}};
    for (const Case& c : cases) {
        WriteFile(test::TableOf(100));
        HighScoreManager* m = MakeManager();
        EXPECT_EQ(m->GetRank(c.points), c.rank) << c.what;
        // A score without a rank is never added, so this case ends with the rank check.
        if (c.rank == 0) {
            world.Destroy(&m->entity());
            continue;
        }
        m->AddScore(Entry("NEW", c.points), c.rank);
        const ScoreList& list = m->GetHighScores().scoreList;
        // Stopping here keeps the index below within the list.
        ASSERT_EQ(list.size(), 100u) << c.what;
        EXPECT_EQ(list[size_t(c.rank) - 1], Entry("NEW", c.points)) << c.what;
        // The entry pushed to 101st is the one dropped: the former 100th (score 10).
        EXPECT_EQ(
            std::count_if(list.begin(), list.end(), [](const Score& s) { return s.playerName == "P100"; }), 0)
            << c.what;
        EXPECT_EQ(FileTable().scoreList.items(), list.items()) << c.what;
        world.Destroy(&m->entity());
    }
}

TEST_F(HighScoreManagerTest, ARankOutsideTheTableIsIgnored) {
    WriteFile(test::TableOf(3));
    const std::string before = ReadBytes(File());
    HighScoreManager* m = MakeManager();
    // Drops what creating the manager logged, so the count below covers the refused additions
    // alone.
    log.Clear();
    // Three entries allow ranks 1 to 4. Rank 5 would leave a gap, and 101 is beyond a full table
    // as well.
    for (int rank : {0, -1, 5, 101}) {
        m->AddScore(Entry("X", 1), rank);
        EXPECT_EQ(m->GetHighScores().scoreList.size(), 3u) << rank;
    }
    EXPECT_EQ(ReadBytes(File()), before);
    // One information line for each of the four refusals; being refused is not an error.
    EXPECT_EQ(log.Count(LogLevel::Info), 4u);
    m->AddScore(Entry("X", 1), 4);  // count + 1 is a rank
    EXPECT_EQ(m->GetHighScores().scoreList.size(), 4u);
}

TEST_F(HighScoreManagerTest, AnUnreadableFileIsKeptAsideAndTheTableStartsEmpty) {
    std::filesystem::create_directories(File().parent_path());
    // Cuts the file off before its end, which makes it unreadable.
    const std::string damaged = test::TwoEntryFile().substr(0, 500);
    std::ofstream(File(), std::ios::binary) << damaged;

    HighScoreManager* m = MakeManager();
    EXPECT_TRUE(m->GetHighScores().scoreList.empty());
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "MurkholdHighScores.dat.damaged"))
        << log.Texts(LogLevel::Error)[0];
    EXPECT_FALSE(FileExists(File()));
    // Kept byte for byte, so nothing the player had is lost by starting over.
    EXPECT_EQ(ReadBytes(File().string() + ".damaged"), damaged);

    m->AddScore(Entry("ADA", 10), 1);
    EXPECT_EQ(FileTable().scoreList.items(), std::vector<Score>{Entry("ADA", 10)});
    // A later save writes a new table and leaves the kept file alone.
    EXPECT_EQ(ReadBytes(File().string() + ".damaged"), damaged);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(HighScoreManagerTest, AFileOfTooManyUnsortedEntriesIsSortedStablyAndTrimmed) {
    std::vector<Score> entries;
    // 37 and 50 share no factor, so 150 steps give each score from 0 to 49 exactly three times, in
    // mixed order.
    for (int i = 0; i < 150; ++i)
        entries.push_back(Entry("E" + std::to_string(i), (i * 37) % 50));
    HighScores file;
    // Goes around the manager and its limit of 100, with a capacity of 256 for the 150 entries.
    file.scoreList.Assign(entries, 256, 150);
    WriteFile(file);

    HighScoreManager* m = MakeManager();
    std::vector<Score> expected = entries;
    // Equal scores must keep the order they had in the file, which a plain sort would not promise.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Score& a, const Score& b) { return a.playerScore > b.playerScore; });
    expected.resize(100);
    EXPECT_EQ(m->GetHighScores().scoreList.items(), expected);
    // Ranks hold: a score ties into place above the older equal ones, and the table is full.
    EXPECT_EQ(m->GetRank(expected[99].playerScore), 100);
    EXPECT_EQ(m->GetRank(expected[99].playerScore - 1), 0);
}

TEST_F(HighScoreManagerTest, AFailedSaveLeavesTheOldFileAndNothingBehind) {
    // One way to make saving fail, with the step that lifts it again so the same manager can save
    // afterwards.
    struct Way {
        const char* what;
        std::function<bool()> fail;  // false: this way cannot be tried here
        std::function<void()> undo;
    };
    const std::filesystem::path folder = File().parent_path();
    const std::filesystem::path temporary = File().string() + ".tmp";
    // Shared by the two lambdas of the size limit: one stores the old limit here and the other
    // restores it.
    struct rlimit oldLimit {};
    Way ways[] = {
        {"the temporary file's name is taken by a folder",
         [&] { return std::filesystem::create_directory(temporary); },
         [&] { std::filesystem::remove(temporary); }},
        {"the disk has no room for the new file",
         [&] {
             // Passing the limit raises this signal, which would end the test process. Ignored, it
             // lets the write fail with an error instead.
             std::signal(SIGXFSZ, SIG_IGN);
             getrlimit(RLIMIT_FSIZE, &oldLimit);
             struct rlimit small = oldLimit;
             // Smaller than any table file, as even an empty table takes 429 bytes. Only the soft
             // limit is lowered, so it can be raised again without special rights.
             small.rlim_cur = 200;
             return setrlimit(RLIMIT_FSIZE, &small) == 0;
         },
         [&] { setrlimit(RLIMIT_FSIZE, &oldLimit); }},
        // Root writes into any folder, so the plain read-only folder only tells something to other users.
        {"a read-only folder",
         [&] {
             if (geteuid() == 0) return false;
             // The folder can still be listed and its files read, but no file can be created or
             // renamed in it.
             std::filesystem::permissions(
                 folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
             return true;
         },
         [&] { std::filesystem::permissions(folder, std::filesystem::perms::owner_all); }},
    };
    for (const Way& way : ways) {
        WriteFile(test::TableOf(3));
        const std::string before = ReadBytes(File());
        HighScoreManager* m = MakeManager();
        const std::set<std::string> initial = FolderEntries();
        // A way that does not work here is skipped, after removing the manager made for it.
        if (!way.fail()) {
            world.Destroy(&m->entity());
            continue;
        }
        // Taken after the obstacle is in place, because the folder planted under the temporary
        // name belongs to the listing too.
        const std::set<std::string> planted = FolderEntries();
        log.Clear();
        m->AddScore(Entry("NEW", 1000), 1);
        const bool saved = m->isSaved();
        // Outcome and listing are taken while the failure still holds; the checks run after it is
        // undone.
        const std::set<std::string> after = FolderEntries();
        way.undo();
        EXPECT_FALSE(saved) << way.what;
        EXPECT_EQ(ReadBytes(File()), before) << way.what;
        EXPECT_EQ(after, planted) << way.what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "not saved")) << way.what;
        // The entry is still in the table; the next save writes it.
        EXPECT_EQ(m->GetHighScores().scoreList[0], Entry("NEW", 1000)) << way.what;
        // The table now holds four entries, NEW included, so 5 is the next free rank.
        m->AddScore(Entry("NEXT", 1), 5);
        EXPECT_TRUE(m->isSaved()) << way.what;
        EXPECT_EQ(FileTable().scoreList.size(), 5u) << way.what;
        // Compared with the state before the obstacle, so a leftover temporary file from either
        // save would show.
        EXPECT_EQ(FolderEntries(), initial) << way.what;
        world.Destroy(&m->entity());
    }
}

TEST_F(HighScoreManagerTest, NamesAreStoredAsTheyWereTyped) {
    HighScoreManager* m = MakeManager();
    // The length is given as 12 because it counts bytes: tab, line breaks, a control byte and a
    // two-byte letter. The missing level must also come back missing, not empty.
    const Score odd{std::string("A\tB\nC\r\\D\x01 \xC3\x85", 12), std::nullopt, 7};
    m->AddScore(odd, 1);
    EXPECT_EQ(FileTable().scoreList.items(), std::vector<Score>{odd});
}

TEST_F(HighScoreManagerTest, ADuplicateManagerReadsTheFileTooAndGoes) {
    WriteFile(test::TableOf(2));
    HighScoreManager* first = MakeManager();
    HighScoreManager* second = MakeManager();
    EXPECT_EQ(HighScoreManager::Instance(), first);
    EXPECT_EQ(second->GetHighScores().scoreList.size(), 2u);
    // The duplicate is still there and readable until this flush, and only then is it gone.
    world.Flush();
    EXPECT_EQ(world.FindObjectsOfType<HighScoreManager>().size(), 1u);
}

}  // namespace
}  // namespace mh
