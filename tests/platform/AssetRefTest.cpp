/*
 * Checks references that hold an asset's path and load it only when followed. Each test writes
 * small JSON files, loads a LinksSO record and looks at both the references and the log. A path
 * that is refused or has no file fails the whole record as it is read, while a file with damaged
 * content shows only once its reference is followed. What a reference yields is the same object
 * that Assets::Load returns for that path.
 */
#include <string>
#include <vector>

#include "Fixtures.h"
#include "platform/runtime/AssetRef.h"
#include "platform/runtime/Assets.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

using namespace test;

// A record that names assets without loading them, as a low record names the assets of higher parts.
struct LinksSO : DataAsset {
    AssetRef<const SettingsSO> one;
    AssetRef<SettingsSO> writable;
    AssetRefList<const SettingsSO> many;
    // The names given here are the keys in the JSON, and they also appear in the error lines, as
    // in "many[1]".
    void Fields(FieldVisitor& v) {
        v("one", one);
        v("writable", writable);
        v("many", many);
    }
};

class AssetRefTest : public WorldTest {};

TEST_F(AssetRefTest, ReferencesLoadWhereTheyAreFollowedAndAreTheDatabasesObjects) {
    WriteAsset("data/A.json", R"({ "speed": 2 })");
    WriteAsset("data/B.json", R"({ "speed": 3 })");
    WriteAsset(
        "data/Links.json",
        R"({ "one": "data/A.json", "writable": "data/B.json", "many": ["data/B.json", "data/A.json"] })");
    const LinksSO* links = Assets::Load<LinksSO>("data/Links.json");
    ASSERT_NE(links, nullptr) << testing::PrintToString(log.Texts(LogLevel::Error));
    // The one loaded asset is the record itself. This has to be checked before the first reference
    // is followed, because even testing a reference for truth loads its asset.
    EXPECT_EQ(Assets::LoadedCount(), 1u) << "reading the record loads none of the assets it names";
    EXPECT_EQ(links->one.path(), "data/A.json");

    ASSERT_TRUE(links->one);
    EXPECT_EQ(links->one.get(), Assets::Load<SettingsSO>("data/A.json"));
    EXPECT_EQ(links->one->speed, 2);
    // The record is const, yet this reference yields an object that can be written to: that is
    // decided by the type in AssetRef and not by the record.
    SettingsSO* b = links->writable.get();
    ASSERT_NE(b, nullptr);
    b->speed = 4;  // the one asset that is written to is the same object everyone reads
    EXPECT_EQ(Assets::Load<SettingsSO>("data/B.json")->speed, 4);

    ASSERT_EQ(links->many.size(), 2u);
    // Walking the list yields plain pointers in the order of the file, B before A.
    std::vector<const SettingsSO*> walked(links->many.begin(), links->many.end());
    EXPECT_EQ(walked, (std::vector<const SettingsSO*>{b, links->one.get()}));
    EXPECT_EQ(links->many[1], links->one.get());
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AssetRefTest, NoPathOrNullIsNoAssetAndSaysNothing) {
    // Three ways to name nothing: null, an empty path and an empty list. The record still loads
    // and nothing is logged.
    WriteAsset("data/Links.json", R"({ "one": null, "writable": "", "many": [] })");
    const LinksSO* links = Assets::Load<LinksSO>("data/Links.json");
    ASSERT_NE(links, nullptr);
    EXPECT_FALSE(links->one);
    EXPECT_EQ(links->writable.get(), nullptr);
    EXPECT_TRUE(links->many.empty());
    EXPECT_FALSE(AssetRef<const SettingsSO>());
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(AssetRefTest, AMissingFileIsReportedAgainstTheFieldWhenTheRecordIsRead) {
    struct Case {
        const char* text;
        const char* logged;
    };
    // One bad reference makes the whole record null. In the list case the first entry exists, so
    // the message has to name index 1, counted from 0.
    const Case cases[] = {
        {R"({ "one": "data/Gone.json" })", "data/Links.json: one: asset data/Gone.json not found"},
        {R"({ "many": ["data/A.json", "data/Gone.json"] })",
         "data/Links.json: many[1]: asset data/Gone.json not found"},
        {R"({ "one": "../outside.json" })",
         "data/Links.json: one: asset ../outside.json leaves the assets folder"},
        {R"({ "one": 5 })", "data/Links.json: one: expected a string"},
    };
    WriteAsset("data/A.json", R"({ "speed": 2 })");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same path is loaded in each case, so the result of the case before must be forgotten
        // or the new text would not be read.
        Assets::Clear();
        log.Clear();
        WriteAsset("data/Links.json", c.text);
        EXPECT_EQ(Assets::Load<LinksSO>("data/Links.json"), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged))
            << testing::PrintToString(log.Texts(LogLevel::Error));
    }
}

TEST_F(AssetRefTest, ADamagedFileIsLoggedOnceWhenFollowedAndReadsAsNull) {
    // The text breaks off after the key, but the file exists, so the record naming it loads
    // without an error.
    WriteAsset("data/Broken.json", R"({ "speed": )");
    WriteAsset("data/Links.json", R"({ "one": "data/Broken.json" })");
    const LinksSO* links = Assets::Load<LinksSO>("data/Links.json");
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(log.Lines().size(), 0u);
    // This test for truth is the first to follow the reference, so the error is logged here.
    // Following it again below gives null and the count stays at 1.
    EXPECT_FALSE(links->one);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "data/Broken.json"));
    EXPECT_EQ(links->one.get(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace mh
