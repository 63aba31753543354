// The player's files and the game's own readers against a damaged phone or a hostile folder: files that
// are no regular files, files too large to be what they claim, temporary names planted as links, a full
// disk, and template chains that multiply. Nothing blocks, nothing is lost, everything says why.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/persistence/DataFolder.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/render/PngFile.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/FileBytes.h"
#include "platform/runtime/Prefab.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

namespace fs = std::filesystem;
class FileSafetyTest : public test::WorldTest {};

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FileSafetyTest, OnlyRegularFilesWithinTheLimitAreRead) {
    fs::path fifo = scratch.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::path zero = scratch.path() / "zero";
    fs::create_symlink("/dev/zero", zero);
    fs::path big = scratch.Write("big", std::string(2000, 'x'));
    fs::path small = scratch.Write("small", "{}");
    struct Case {
        fs::path path;
        FileReadStatus status;
        const char* why;
    } cases[] = {
        {fifo, FileReadStatus::Unreadable, "is not a regular file"},  // and does not wait for a writer
        {zero, FileReadStatus::Unreadable, "is not a regular file"},
        {scratch.path(), FileReadStatus::Unreadable, ""},
        {big, FileReadStatus::Unreadable, "is larger than 1000 bytes"},
        {scratch.path() / "none", FileReadStatus::Missing, ""},
        {small, FileReadStatus::Read, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string bytes, why;
        EXPECT_EQ(ReadFileBytes(c.path, 1000, bytes, why), c.status);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (c.status != FileReadStatus::Read) {
            EXPECT_TRUE(bytes.empty());
        }
    }
}

// A settings file that cannot be read, or cannot be moved aside, still holds the player's values: the
// game plays with defaults and never writes over it.
TEST_F(FileSafetyTest, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
    fs::path file = SettingsStore::FilePath();
    struct Case {
        const char* name;
        std::string contents;
        bool blockAside;  // a folder where the damaged file would be moved
        const char* said;
    } cases[] = {
        {"too large", "{\"musicVolume\": 3" + std::string(kMaxSettingsFileBytes, ' ') + "}", false,
         "cannot be read (is larger than"},
        {"damaged, cannot be moved aside", "{\"musicVolume\": 3,", true, "could not be moved aside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file.parent_path());
        scratch.Write(fs::relative(file, scratch.path()).string(), c.contents);
        if (c.blockAside) scratch.Write(fs::relative(file, scratch.path()).string() + ".damaged/keep", "x");
        log.Clear();
        SettingsStore::Reload();
        EXPECT_EQ(SettingsStore::GetInt("musicVolume", 7), 7);
        SettingsStore::SetInt("musicVolume", 1);
        EXPECT_FALSE(SettingsStore::Save());
        EXPECT_EQ(Bytes(file), c.contents);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.said))
            << (log.Lines().empty() ? "" : log.Lines()[0].text);
        EXPECT_FALSE(fs::exists(fs::path(file.string() + ".tmp")));
    }
}

TEST_F(FileSafetyTest, ASettingsFileThatIsNoRegularFileIsLeftAloneWithoutWaiting) {
    fs::path file = SettingsStore::FilePath();
    fs::create_directories(file.parent_path());
    fs::create_symlink("/dev/zero", file);
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("musicVolume", 7), 7);
    SettingsStore::SetInt("musicVolume", 1);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not a regular file"));

    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("musicVolume", 7), 7);  // returns: the FIFO has no writer
    SettingsStore::SetInt("musicVolume", 1);
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FileSafetyTest, APlantedTemporaryLinkIsNotFollowed) {
    fs::path target = scratch.path() / "data" / "scores.dat";
    fs::path victim = scratch.Write("victim.txt", "keep me");
    fs::create_directories(target.parent_path());
    fs::create_symlink(victim, fs::path(target.string() + ".tmp"));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, "new table", error)) << error;
    EXPECT_EQ(Bytes(victim), "keep me");
    EXPECT_EQ(Bytes(target), "new table");
    EXPECT_FALSE(fs::exists(fs::path(target.string() + ".tmp")));
}

TEST_F(FileSafetyTest, APictureIsWrittenWholeOrNotAtAll) {
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    std::string error;
    EXPECT_FALSE(WritePngFile("/dev/full", 2, 2, 4, pixels, PngRows::TopFirst, error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;

    fs::path file = scratch.Write("shot.png", "an older picture");
    ASSERT_TRUE(WritePngFile(file, 2, 2, 4, pixels, PngRows::TopFirst, error)) << error;
    EXPECT_EQ(Bytes(file).substr(1, 3), "PNG");
    for (const auto& entry : fs::directory_iterator(scratch.path()))
        EXPECT_EQ(entry.path().extension().string().find(".tmp"), std::string::npos) << entry.path();
}

// 24 templates each holding two copies of the next would be 2^24 entities: the load stops at the limit,
// measuring each named template before it is copied.
TEST_F(FileSafetyTest, TemplatesThatMultiplyAreRefusedAtTheEntityLimit) {
    WriteAsset("templates/chain/t24.json", R"({ "name": "Leaf" })");
    for (int i = 23; i >= 0; --i) {
        std::string next = "templates/chain/t" + std::to_string(i + 1) + ".json";
        WriteAsset("templates/chain/t" + std::to_string(i) + ".json",
                   R"({ "name": "T", "children": [ { "template": ")" + next + R"(" }, { "template": ")" +
                       next + R"(" } ] })");
    }
    EXPECT_EQ(Assets::Load<Prefab>("templates/chain/t0.json"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "makes more than 20000 entities here"));
}

std::string RunProgram(const std::string& arguments, int& status) {
    std::string data = (fs::temp_directory_path() / "murkhold-hostile-test").string();
    std::string command = std::string(MURKHOLD_BINARY) + " " + arguments + " --data-dir " + data + " 2>&1";
    std::string output;
    status = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 512> buffer;
        while (fgets(buffer.data(), int(buffer.size()), p))
            output += buffer.data();
        status = pclose(p);
    }
    return output;
}

TEST(HostileCommandLine, FailuresAreSaidAndSeenInTheExitStatus) {
    struct Case {
        const char* arguments;
        const char* said;
    } cases[] = {
        {"dungeon --level 4294967297 --seed 1", "--level needs a level number from 1, not 4294967297"},
        {"dungeon --level 1 --seed 1 --png /dev/full", "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        int status = 0;
        std::string output = RunProgram(c.arguments, status);
        EXPECT_NE(status, 0) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
}

// A level that cannot be built is said in an error line and the game goes on to its restart screen; the
// headless run then ends non-zero, so a script running it sees the broken content.
TEST(HostileCommandLine, AHeadlessRunOverBrokenContentFails) {
    fs::path assets = fs::temp_directory_path() / "murkhold-hostile-assets";
    fs::remove_all(assets);
    fs::copy(MURKHOLD_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    fs::path level = assets / "data/dungeon/levels/Level1.json";
    nlohmann::json j = nlohmann::json::parse(Bytes(level));
    nlohmann::json rooms = nlohmann::json::array();
    for (const auto& room : j["roomTemplateList"])
        if (room.get<std::string>().find("Entrance") == std::string::npos) rooms.push_back(room);
    j["roomTemplateList"] = rooms;
    std::ofstream(level) << j.dump();
    int status = 0;
    std::string output = RunProgram("--headless --frames 60 --seed 3 --assets " + assets.string(), status);
    fs::remove_all(assets);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("Couldn't build dungeon"), std::string::npos) << output;
    EXPECT_NE(output.find("murkhold: 1 error line during the run"), std::string::npos) << output;

    output = RunProgram("--headless --frames 60 --seed 3", status);
    EXPECT_EQ(status, 0) << output;
}

}  // namespace
}  // namespace mh
