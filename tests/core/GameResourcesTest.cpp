/*
 * Tests how the shared GameResources record is found, kept and replaced through
 * GameResources::Instance(). The fixture first writes a small record and the template it names, so
 * each test starts with assets that can be loaded. The tests then look at the record's place in
 * the persistent scene, at which world it belongs to, and at what happens once it is destroyed.
 * The last two tests call Assets::Clear() and choose other asset roots, a temporary folder per
 * damaged record or the game's own assets, before they ask for the record again.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/GameTypes.h"
#include "audio/SoundEffectSO.h"
#include "core/GameResources.h"
#include "dungeon/RoomNodeTypeListSO.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/World.h"
#include "player/CurrentPlayerSO.h"
#include "player/PlayerDetailsSO.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

class GameResourcesTest : public test::WorldTest {
protected:
    // Both files must be in place before a test first asks for the record. The record names the
    // template by asset path, so the first test can load the same path itself and compare.
    GameResourcesTest() {
        WriteAsset("templates/Heart.json", R"({ "name": "Heart" })");
        WriteAsset("resources/GameResources.json", R"({ "name": "GameResources",
            "components": [ { "type": "GameResources",
                              "fields": { "heartPrefab": "templates/Heart.json" } } ] })");
    }

    // Compares by name and adds each result as 0 or 1. Looks at the roots of the persistent scene
    // only, so an entity of that name in another scene or below a root does not count. A result of
    // 1 after several lookups shows that none of them stored a second copy.
    size_t CountStoredCopies() {
        size_t n = 0;
        for (Entity* e : world.persistentScene()->roots)
            n += e->name() == "GameResources";
        return n;
    }
};

TEST_F(GameResourcesTest, LoadsOnceAsAnInactiveSharedRecord) {
    GameResources* first = GameResources::Instance();
    ASSERT_NE(first, nullptr);
    // Compares pointers: the record must hold the same loaded template that any other caller gets
    // for this path, not a copy.
    EXPECT_EQ(first->heartPrefab, Assets::Load<Prefab>("templates/Heart.json"));
    EXPECT_EQ(first->entity().scene(), world.persistentScene());
    EXPECT_FALSE(first->entity().activeSelf());

    WriteAsset("scenes/Next.json", R"({ "entities": [ { "name": "Thing" } ] })");
    world.LoadScene("Next");  // scene changes leave the persistent scene alone
    // Lets work put off to the end of a frame finish before the record is looked up again.
    RunFrames(2);
    EXPECT_EQ(GameResources::Instance(), first);
    // Loading by resource name must lead to the same object as Instance(); a second object would
    // also raise the count below to 2.
    EXPECT_EQ(Resources::Load<GameResources>("GameResources"), first);
    EXPECT_EQ(CountStoredCopies(), 1u);
}

TEST_F(GameResourcesTest, EachWorldLoadsItsOwnCopy) {
    // Held weakly because it is read after its world is gone, when a raw pointer would dangle.
    Weak<GameResources> fromEarlierWorld;
    {
        // While this inner world is alive, Instance() answers for it and not for the fixture's
        // world, which exists too.
        World earlier;
        fromEarlierWorld = GameResources::Instance();
        ASSERT_TRUE(fromEarlierWorld);
        EXPECT_EQ(&fromEarlierWorld->world(), &earlier);
    }
    // The record went with its world, so the weak reference now reads as empty.
    EXPECT_FALSE(fromEarlierWorld);

    GameResources* mine = GameResources::Instance();
    ASSERT_NE(mine, nullptr);
    // With the inner world gone, the lookup is back on the fixture's world and loads a record
    // there.
    EXPECT_EQ(&mine->world(), &world);
    EXPECT_NE(mine->heartPrefab, nullptr);

    // A second World alive beside this one gets its own too, and this one keeps its record.
    {
        World beside;
        GameResources* theirs = GameResources::Instance();
        ASSERT_NE(theirs, nullptr);
        EXPECT_EQ(&theirs->world(), &beside);
    }
    // The same pointer as before the block: neither making nor ending the second world replaced
    // this world's record.
    EXPECT_EQ(GameResources::Instance(), mine);
    EXPECT_EQ(CountStoredCopies(), 1u);
}

TEST_F(GameResourcesTest, DestroyedRecordIsLoadedAgain) {
    GameResources* first = GameResources::Instance();
    ASSERT_NE(first, nullptr);
    // From here on first must not be followed. Its address is not compared with the new record
    // either, as a new object may reuse it.
    world.Destroy(&first->entity());
    GameResources* again = GameResources::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->entity().IsDestroyRequested());
    EXPECT_EQ(CountStoredCopies(), 1u);
}

TEST_F(GameResourcesTest, MissingOrDamagedRecordLogsAndYieldsNone) {
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
        const char* logged;
    };
    // The first three cases share one message, so "is missing" is also logged for a file that
    // exists but cannot be turned into a template. The last two messages spell out the path to the
    // failing reference: playerDetailsList[0] is the first element of that list on the root's
    // first component.
    const Case cases[] = {
        {"missing", nullptr, "Resources: cannot load GameResources: resources/GameResources.json is missing"},
        {"not JSON",
         "{ \"name\": ", "Resources: cannot load GameResources: resources/GameResources.json is missing"},
        {"unknown template", R"({ "components": [ { "type": "GameResources",
                                  "fields": { "heartPrefab": "templates/Gone.json" } } ] })",
         "Resources: cannot load GameResources: resources/GameResources.json is missing"},
        {"no record on the root", R"({ "name": "GameResources", "children": [
                                        { "components": [ { "type": "GameResources" } ] } ] })",
         "Resources: resources/GameResources.json has no GameResources component on its root"},
        // The references to higher parts' assets are paths, still checked when the record is read.
        {"a sound that is not there", R"({ "components": [ { "type": "GameResources",
                                          "fields": { "doorOpenCloseSoundEffect": "data/Gone.json" } } ] })",
         "resources/GameResources.json: (root).components[0].fields.doorOpenCloseSoundEffect: asset "
         "data/Gone.json "
         "not "
         "found"},
        {"a character that is not there", R"({ "components": [ { "type": "GameResources",
                                              "fields": { "playerDetailsList": ["data/Gone.json"] } } ] })",
         "resources/GameResources.json: (root).components[0].fields.playerDetailsList[0]: asset "
         "data/Gone.json not "
         "found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no case can read the file of the one before. For the
        // null text it stays empty.
        test::TempDir only;
        if (c.text) only.Write("resources/GameResources.json", c.text);
        Assets::Clear();
        Assets::SetRoots({only.path()});  // without the game's own record behind it
        log.Clear();
        // Made after the roots are set. A new world holds no record yet, so Instance() has to try
        // the load and meet the fault.
        World fresh;

        EXPECT_EQ(GameResources::Instance(), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged))
            << testing::PrintToString(log.Texts(LogLevel::Error));
    }
}

TEST_F(GameResourcesTest, ShippedRecordLoadsCleanlyAndEveryReferenceResolves) {
    Assets::Clear();
    ConfigureAssetRoots();  // the game's assets only, without this test's record
    // From here the log covers just the load and the references followed below, which the final
    // count relies on.
    log.Clear();
    GameResources* resources = GameResources::Instance();
    ASSERT_NE(resources, nullptr);
    // The references of the parts above core load only when followed: follow each one.
    EXPECT_EQ(resources->roomNodeTypeList.get(),
              Assets::Load<RoomNodeTypeListSO>("data/dungeon/RoomNodeTypeList.json"));
    EXPECT_NE(resources->currentPlayer.get(), nullptr);
    EXPECT_NE(resources->doorOpenCloseSoundEffect.get(), nullptr);
    // Without this check the loop below would pass on an empty list without testing a thing.
    EXPECT_FALSE(resources->playerDetailsList.empty());
    for (const PlayerDetailsSO* details : resources->playerDetailsList)
        EXPECT_NE(details, nullptr);
    // Stays last, because a reference may log its error only when it is followed.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << testing::PrintToString(log.Texts(LogLevel::Error));
}

}  // namespace
}  // namespace mh
