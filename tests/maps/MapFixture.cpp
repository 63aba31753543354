/*
 * Builds a playable three-room level out of JSON written as test assets, and drives it with
 * scripted input. The constructor writes the graph, the level and the scene, so they exist before
 * LoadGame loads the scene by name and fills the game, player, map and minimap pointers that the
 * other helpers read. Input helpers only schedule events for coming frames; nothing happens until
 * the test runs frames. Room lookups go to the dungeon builder each time, while SceneEntity
 * searches the loaded scene's roots.
 */
#include "maps/MapFixture.h"

#include <string>

#include "dungeon/DungeonBuilder.h"
#include "dungeon/Room.h"
#include "dungeon/RoomNodeTypeSO.h"
#include "flow/GameManager.h"
#include "platform/headless/InputScript.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"
#include "platform/ui/CanvasGroup.h"
#include "player/Player.h"
#include "player/PlayerControl.h"
#include "rooms/InstantiatedRoom.h"
#include "ui/DungeonMap.h"
#include "ui/Minimap.h"

namespace mh::maptest {

namespace {

constexpr const char* kLevel = "data/dungeon/levels/Level1.json";

// Takes at most one parent and one child; an empty name gives an empty array instead of an array
// holding an empty string. Node("room", "SmallRoom", "corridor", "") yields the parent list
// ["corridor"] and the child list []. The names go into the JSON unescaped, so they must not hold
// quotes or backslashes.
std::string Node(const std::string& id, const std::string& type, const std::string& parent,
                 const std::string& child) {
    return R"({"id": ")" + id + R"(", "roomNodeType": "data/dungeon/types/)" + type +
           R"(.json", "parentRoomNodeIDList": [)" + (parent.empty() ? "" : "\"" + parent + "\"") +
           R"(], "childRoomNodeIDList": [)" + (child.empty() ? "" : "\"" + child + "\"") + "]}";
}

// Gives the first match in the dictionary's own order, or null when there is no builder or no
// match. The pointer leads into the builder's dictionary, so don't keep it across a rebuild of the
// level.
Room* FindRoom(const std::function<bool(const Room&)>& test) {
    DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!builder) return nullptr;
    for (Room& room : builder->dungeonBuilderRoomDictionary)
        if (test(room)) return &room;
    return nullptr;
}

}  // namespace

MapTest::MapTest() : backend(world, kFrame) {
    // Each link is written at both ends: the entrance names the corridor as its child and the
    // corridor names the entrance as its parent. Change both together when altering the graph.
    WriteAsset("data/dungeon/graphs/MapSmall.json",
               R"({"roomNodeTypeList": "data/dungeon/RoomNodeTypeList.json", "roomNodeList": [)" +
                   Node("entrance", "Entrance", "", "corridor") + ", " +
                   Node("corridor", "Corridor", "entrance", "room") + ", " +
                   Node("room", "SmallRoom", "corridor", "") + "]}");
    // Only north-south corridors, so the rooms stand in a column: entrance, corridor, room.
    WriteAsset(kLevel, R"({"levelName": "Map Test", "roomTemplateList": ["rooms/Entrance.tmj",
        "rooms/CorridorNS_A.tmj", "rooms/SmallRoom_A.tmj"],
        "roomNodeGraphList": ["data/dungeon/graphs/MapSmall.json"]})");
    // The level path is spliced in between two raw strings, so the scene names the same file that
    // was just written. GameManager's fields refer to entities by path below "Flow", so those
    // names must match the template. The button is centred on its canvas's lower-left corner: 16
    // units wide about 0, it reaches from -8 to 8, and only the quarter from 0 to 8 lies inside.
    WriteAsset("scenes/MapTest.json", std::string(R"({"entities": [
        {"name": "GameManager", "components": [{"type": "GameManager", "fields": {
            "dungeonLevelList": [")") + kLevel +
                                          R"("], "currentDungeonLevelListIndex": 0,
            "pauseMenu": "Flow/PauseMenu", "messageTextLabel": "Flow/Message#Text", "ResetBtn": "Flow/ResetBtn",
            "confirmButton": "Flow/ConfirmBtn", "fadeOverlay": "Flow/Overlay#CanvasGroup"}}]},
        {"name": "DungeonBuilder", "components": [{"type": "DungeonBuilder"}]},
        {"name": "HighScoreManager", "components": [{"type": "HighScoreManager"}]},
        {"name": "CameraTargetGroup", "components": [{"type": "CameraTargetGroup"},
            {"type": "CameraTarget", "fields": {"cursorTarget": "CursorTarget"}}]},
        {"name": "CursorTarget"},
        {"name": "MainCamera", "tag": "MainCamera", "position": [0, 0, -10], "components": [
            {"type": "Camera", "fields": {"orthographicSize": 5.625}},
            {"type": "CameraFollow", "fields": {"follow": "CameraTargetGroup", "damping": 0.35}}]},
        {"name": "MinimapCamera", "position": [0, 0, -10], "components": [
            {"type": "Camera", "fields": {"orthographicSize": 14, "targetTexture": "Minimap",
                                          "targetSize": [240, 168], "cullingMask": ["Minimap"]}},
            {"type": "CameraFollow", "fields": {"follow": "MainCamera", "damping": 0}}]},
        {"name": "Minimap", "template": "templates/ui/Minimap.json"},
        {"name": "Buttons", "components": [{"type": "Canvas"}], "children": [
            {"name": "Button", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                                                     "anchoredPosition": [0, 0], "sizeDelta": [16, 16]}},
                {"type": "Image", "fields": {"raycastTarget": true}}]}]},
        {"name": "Flow", "template": "templates/ui/Flow.json"}]})");
}

// A failed ASSERT leaves only this function, not the calling test, and pointers not yet reached
// keep their former value.
void MapTest::LoadGame() {
    // Nothing held over from a scene loaded before.
    SetAction("map", false);
    world.LoadScene("MapTest");
    gameManager = GameManager::Instance();
    ASSERT_NE(gameManager, nullptr);
    player = gameManager->GetPlayer();
    ASSERT_NE(player, nullptr);
    map = DungeonMap::Instance();
    ASSERT_NE(map, nullptr);
    minimap = SceneEntity("Minimap")->GetComponent<Minimap>();
    ASSERT_NE(minimap, nullptr);
    // Waits for both conditions, since the player may be freed while the fade still runs or the
    // other way round. PlayerHeld reads through player, so this has to come after the null check
    // above.
    ASSERT_TRUE(RunUntil([&] { return !PlayerHeld() && !gameManager->isFading; }));
    ASSERT_EQ(gameManager->gameState, GameState::playingLevel);
    // Checked here so that tests can use the three rooms without testing for null again.
    ASSERT_NE(Entrance(), nullptr);
    ASSERT_NE(Corridor(), nullptr);
    ASSERT_NE(SmallRoom(), nullptr);
}

void MapTest::SetAction(std::string_view action, bool down) {
    InputScript script;
    // Script events carry an absolute frame number, so the change is set for the frame after the
    // current one: asked at frame 10, it comes at frame 11.
    script.Button(world.time().frameCount + 1, std::string(action), down);
    backend.SetScript(std::move(script));
}

// The default limit of 64 * 20 is 1280 frames, which is 20 seconds at 1/64 s a frame. The limit
// becomes unsigned, so a negative one would turn into a huge count.
bool MapTest::RunUntil(const std::function<bool()>& done, int maxFrames) {
    return backend.RunUntil(done, uint64_t(maxFrames));
}

void MapTest::ClickScreen(Vector2 screen, bool holdMap) {
    // Called at frame 100, the press falls in frame 101 and the release in 102, so a test has to
    // run two frames for a whole click.
    const uint64_t next = world.time().frameCount + 1;
    InputScript script;
    // The map action stays held, as the player holds Tab while clicking.
    script.Button(next, "map", holdMap)
        .Pointer(next, screen)
        .MouseButton(next, 0, true)
        .MouseButton(next + 1, 0, false);
    backend.SetScript(std::move(script));
}

void MapTest::TapScreen(Vector2 screen) {
    const uint64_t next = world.time().frameCount + 1;
    InputScript script;
    // Unlike ClickScreen, this holds the map action in every case, and the script never lets it
    // go. The landing and the lift carry the same 7, so they belong to one finger.
    script.Button(next, "map", true).Touch(next, 7, screen, true).Touch(next + 1, 7, screen, false);
    backend.SetScript(std::move(script));
}

Vector2 MapTest::OverviewScreenPoint(Vector2 p) const {
    // Uses the camera as it stands now, so ask again after the map has opened or the camera has
    // moved.
    return map->dungeonMapCamera->WorldToScreenPoint({p.x, p.y, 0}).xy();
}

Vector2 MapTest::Middle(const Room& room) {
    // The upper bound is itself a cell of the room, so its far edge lies one further on. Cells 0
    // to 4 give (0 + 4 + 1) * 0.5 = 2.5, the middle of the third cell.
    return {float(room.lowerBounds.x + room.upperBounds.x + 1) * 0.5f,
            float(room.lowerBounds.y + room.upperBounds.y + 1) * 0.5f};
}

Room* MapTest::Entrance() const {
    return FindRoom([](const Room& r) { return r.roomNodeType && r.roomNodeType->isEntrance; });
}

Room* MapTest::Corridor() const {
    return FindRoom([](const Room& r) { return r.roomNodeType && r.roomNodeType->isCorridorNS; });
}

// Found by elimination, being neither entrance nor north-south corridor. This is unambiguous only
// while the graph holds a single room of another kind.
Room* MapTest::SmallRoom() const {
    return FindRoom([](const Room& r) {
        return r.roomNodeType && !r.roomNodeType->isEntrance && !r.roomNodeType->isCorridorNS;
    });
}

void MapTest::GrowTrigger(Room& room) {
    InstantiatedRoom* instantiatedRoom = room.instantiatedRoom.Get();
    ASSERT_NE(instantiatedRoom, nullptr);
    ASSERT_NE(instantiatedRoom->roomCollider, nullptr);
    // The grid's width and height in cells become the collider's size; nothing else about the
    // collider is changed.
    instantiatedRoom->roomCollider->SetSize(
        {float(instantiatedRoom->gridWidth()), float(instantiatedRoom->gridHeight())});
}

bool MapTest::PlayerHeld() const {
    return player->playerControl->isPlayerMovementDisabled;
}

float MapTest::OverlayAlpha() const {
    // Without an overlay the answer is -1, which no normal alpha between 0 and 1 can be mistaken
    // for.
    return gameManager->fadeOverlay ? gameManager->fadeOverlay->alpha : -1.f;
}

Vector3 MapTest::PlayerPosition() const {
    return player->transform().position();
}

// Splits at the first slash: "Flow/ResetBtn" looks for the root "Flow" and then asks it for
// "ResetBtn", while "Minimap" has no slash and gives the root itself. Null means the scene is not
// loaded or the name was not found. The const_cast lets this const method call GetScene.
Entity* MapTest::SceneEntity(std::string_view path) const {
    Scene* scene = const_cast<World&>(world).GetScene("MapTest");
    if (!scene) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    for (Entity* entity : scene->roots)
        if (entity->name() == root)
            return slash == std::string_view::npos ? entity : entity->FindChild(path.substr(slash + 1));
    return nullptr;
}

}  // namespace mh::maptest
