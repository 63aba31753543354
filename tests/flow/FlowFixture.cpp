/*
 * Builds small dungeon levels out of JSON text and plays them headless through the real game
 * manager. The constructor writes the room graphs and the levels that use them; LoadGame then
 * writes a scene naming some of those levels, loads it and keeps the game manager and player. The
 * other helpers work on those two pointers or on the loaded scene, so LoadGame has to succeed
 * first. Input is scripted one frame ahead and takes effect only as the backend runs frames.
 */
#include "flow/FlowFixture.h"

#include "core/DestroyedEvent.h"
#include "flow/GameManager.h"
#include "platform/headless/InputScript.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "player/PlayerControl.h"

namespace mh::flowtest {

namespace {

// An empty parent or child yields an empty list, not a list holding an empty string. The arguments
// are pasted in unescaped, so they must not contain quotes or backslashes.
std::string Node(const std::string& id, const std::string& type, const std::string& parent,
                 const std::string& child) {
    return R"({"id": ")" + id + R"(", "roomNodeType": "data/dungeon/types/)" + type +
           R"(.json", "parentRoomNodeIDList": [)" + (parent.empty() ? "" : "\"" + parent + "\"") +
           R"(], "childRoomNodeIDList": [)" + (child.empty() ? "" : "\"" + child + "\"") + "]}";
}

// Entrance → corridor → a room of that type.
std::string Graph(const std::string& roomType) {
    // Each link is stated at both ends, as a child of one node and a parent of the next, so an id
    // changed here must change in its neighbours too.
    return R"({"roomNodeTypeList": "data/dungeon/RoomNodeTypeList.json", "roomNodeList": [)" +
           Node("entrance", "Entrance", "", "corridor") + ", " +
           Node("corridor", "Corridor", "entrance", "room") + ", " + Node("room", roomType, "corridor", "") +
           "]}";
}

}  // namespace

FlowTest::FlowTest() : backend(world, kFrame) {
    // A bare member without enclosing braces, because the lambda below splices it into each
    // level's object.
    const std::string templates =
        R"("roomTemplateList": ["rooms/Entrance.tmj", "rooms/CorridorNS_A.tmj", "rooms/CorridorEW_A.tmj",
                                "rooms/SmallRoom_A.tmj", "rooms/BossRoom_A.tmj"])";
    WriteAsset("data/dungeon/graphs/FlowSmall.json", Graph("SmallRoom"));
    WriteAsset("data/dungeon/graphs/FlowBoss.json", Graph("BossRoom"));
    // A lone room with no entrance, parent or child.
    WriteAsset("data/dungeon/graphs/FlowBroken.json",
               R"({"roomNodeTypeList": "data/dungeon/RoomNodeTypeList.json", "roomNodeList": [)" +
                   Node("small", "SmallRoom", "", "") + "]}");
    auto level = [&](const char* path, const char* name, const char* graph) {
        WriteAsset(path, R"({"levelName": ")" + std::string(name) + R"(", )" + templates +
                             R"(, "roomNodeGraphList": ["data/dungeon/graphs/)" + graph + R"(.json"]})");
    };
    level(kFightLevel, "The test Crypt", "FlowSmall");
    level(kBossLevel, "Bone Hall", "FlowBoss");
    level(kEmptyLevel, "Quiet Cellar", "FlowSmall");
    level(kEmptyLevel2, "Quiet Vault", "FlowSmall");
    level(kBrokenLevel, "Nowhere", "FlowBroken");
}

void FlowTest::LoadGame(const std::vector<std::string>& levels, int firstLevelIndex) {
    std::string list;
    // Levels a and b become "a", "b"; no levels give an empty list.
    for (const std::string& level : levels)
        list += (list.empty() ? "\"" : ", \"") + level + "\"";
    // Every load gets a fresh name (FlowTest1, then FlowTest2), which FlowEntity later uses to
    // find the latest scene.
    sceneName = "FlowTest" + std::to_string(++loads);
    WriteAsset("scenes/" + sceneName + ".json", R"({"entities": [
        {"name": "GameManager", "components": [{"type": "GameManager", "fields": {
            "dungeonLevelList": [)" + list + R"(], "currentDungeonLevelListIndex": )" +
                                                    std::to_string(firstLevelIndex) + R"(,
            "pauseMenu": "Flow/PauseMenu", "messageTextLabel": "Flow/Message#Text", "ResetBtn": "Flow/ResetBtn",
            "confirmButton": "Flow/ConfirmBtn", "fadeOverlay": "Flow/Overlay#CanvasGroup"}}]},
        {"name": "DungeonBuilder", "components": [{"type": "DungeonBuilder"}]},
        {"name": "HighScoreManager", "components": [{"type": "HighScoreManager"}]},
        {"name": "Flow", "template": "templates/ui/Flow.json"}]})");
    world.LoadScene(sceneName);
    gameManager = GameManager::Instance();
    // A failed assertion leaves only this function; the calling test runs on with a null pointer
    // unless it checks.
    ASSERT_NE(gameManager, nullptr);
    player = gameManager->GetPlayer();
    ASSERT_NE(player, nullptr);
}

// Stamped for the coming frame: called at frame 10, the change is due at 11, so the caller must
// run a frame.
void FlowTest::SetAction(std::string_view action, bool down) {
    InputScript script;
    script.Button(world.time().frameCount + 1, std::string(action), down);
    backend.SetScript(std::move(script));
}

// The frame in between keeps press and release on separate frames.
void FlowTest::Press(std::string_view action) {
    SetAction(action, true);
    backend.Frame();
    SetAction(action, false);
    backend.Frame();
}

bool FlowTest::RunUntil(const std::function<bool()>& done, int maxFrames) {
    return backend.RunUntil(done, uint64_t(maxFrames));
}

std::string FlowTest::Message() const {
    return gameManager->messageTextLabel ? gameManager->messageTextLabel->text : "(no label)";
}

// -1 lies outside the alpha range, so a missing overlay cannot pass for a transparent one.
float FlowTest::OverlayAlpha() const {
    return gameManager->fadeOverlay ? gameManager->fadeOverlay->alpha : -1.f;
}

bool FlowTest::PlayerHeld() const {
    return player->playerControl->isPlayerMovementDisabled;
}

// The path is relative to the Flow root, so it omits the "Flow/" prefix used in the scene's
// fields.
Entity* FlowTest::FlowEntity(const char* path) {
    Scene* scene = world.GetScene(sceneName);
    for (Entity* root : scene ? scene->roots : std::vector<Entity*>{})
        if (root->name() == "Flow") return root->FindChild(path);
    return nullptr;
}

// An entity under an inactive parent counts as hidden, and so does one that is not found.
bool FlowTest::Shown(const char* path) {
    Entity* e = FlowEntity(path);
    return e && e->activeInHierarchy();
}

// Raises the event directly, without taking any health.
void FlowTest::KillPlayer() {
    player->destroyedEvent->CallDestroyedEvent(true, 0);
}

// Waits until the player is released and no fade is running, both in the same frame.
void FlowTest::WaitForTitle() {
    ASSERT_TRUE(RunUntil([&] { return !PlayerHeld() && !gameManager->isFading; }));
}

}  // namespace mh::flowtest
