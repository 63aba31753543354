// The props from their templates in rooms of their own: a pot breaking (destroyable and movable at once,
// so under ASan a collider left behind in the room would show), a crate pushed into the room's edge, the
// scrape's frames, the table's flips, and validate's reachability check with props in place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemFixtures.h"
#include "app/Validate.h"
#include "audio/SoundEffectSO.h"
#include "combat/Health.h"
#include "core/GameResources.h"
#include "core/HealthEvent.h"
#include "core/Settings.h"
#include "dungeon/RoomTemplateSO.h"
#include "items/DestroyableItem.h"
#include "items/MoveItem.h"
#include "items/Table.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "player/Player.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {
namespace {

// Drives its body at a steady velocity every physics step, like a player walking into something.
class Pusher : public Component {
public:
    Vector2 velocity{};
    void FixedUpdate() override {
        // Written anew each step, so a contact that slows the body costs it one step's speed at
        // most and the push goes on.
        if (auto* body = GetComponent<Rigidbody2D>()) body->SetVelocity(velocity);
    }
};

class PropTest : public test::ItemTest {
protected:
    // 9 × 9 cells: floor from (1, 1) to (7, 7), doorways at (0, 4) and (8, 4).
    StandaloneRoom& Room(std::vector<std::pair<Vector2Int, std::string>> props) {
        // The number of rooms already made goes into the name, so the first room of a test is
        // props0.
        const RoomTemplateSO* roomTemplate =
            RoomTemplate("props" + std::to_string(rooms.size()), 9, 9, props);
        EXPECT_NE(roomTemplate, nullptr);
        return MakeRoom(*roomTemplate);
    }
    template <class T>
    static std::vector<T*> All(StandaloneRoom& room) {
        return room.roomEntity->GetComponentsInChildren<T>(true);
    }
    // The obstacle value of one cell, counted from the room's lower left corner at the origin: 0
    // where a prop blocks it, defaultAStarMovementPenalty where none does.
    static int Obstacle(StandaloneRoom& room, int x, int y) {
        InstantiatedRoom* r = room.instantiatedRoom;
        return r->aStarItemObstacles[r->GridIndex(x, y)];
    }
    static const SoundEffectSO* Sound(const char* name) {
        return Assets::Load<SoundEffectSO>("data/sounds/" + std::string(name) + ".json");
    }
};

TEST_F(PropTest, APotBrokenTwiceInOneStepBreaksOnceAndLeavesTheRoomsMovableListAndGrid) {
    StandaloneRoom& room =
        Room({{{4, 4}, "templates/items/Pot.json"}, {{2, 2}, "templates/items/Crate.json"}});
    ASSERT_EQ(All<DestroyableItem>(room).size(), 2u);
    DestroyableItem* pot = nullptr;
    DestroyableItem* crate = nullptr;
    // Whatever isn't named Pot is taken for the crate, which holds only because the count above is
    // exactly two.
    for (DestroyableItem* d : All<DestroyableItem>(room))
        (d->entity().name() == "Pot" ? pot : crate) = d;
    ASSERT_NE(pot, nullptr);
    ASSERT_NE(crate, nullptr);
    // Kept because the break removes the pot's components while the entity itself stays in the
    // room.
    Entity& potEntity = pot->entity();
    EXPECT_EQ(room.instantiatedRoom->moveableItemsList.size(), 2u);
    EXPECT_EQ(Obstacle(room, 4, 4), 0);
    EXPECT_EQ(Obstacle(room, 2, 2), 0);
    EXPECT_EQ(Obstacle(room, 5, 5), Settings::defaultAStarMovementPenalty);
    Frame();

    // A hit that leaves health keeps the crate whole.
    crate->health->TakeDamage(1);
    EXPECT_FALSE(crate->isDestroying());

    const SoundEffectSO* breakSound = Sound("PropBreak");
    // Playing counts every pooled effect of the sound still running, so the checks compare with a
    // count taken just before.
    int before = Playing(breakSound);
    // Two shots landing in the same step.
    Health* health = pot->health;
    // One point of damage already breaks the pot. The second hit comes with no frame between,
    // while the pot is still being destroyed, and must not start another break or sound.
    health->TakeDamage(1);
    health->TakeDamage(1);
    EXPECT_TRUE(pot->isDestroying());
    EXPECT_EQ(Playing(breakSound), before + 1);
    // Collider and MoveItem are gone before any frame runs, so nothing can push the pot or bump
    // into it during its break animation.
    EXPECT_EQ(potEntity.GetComponent<BoxCollider2D>(), nullptr);
    EXPECT_EQ(potEntity.GetComponent<MoveItem>(), nullptr);
    EXPECT_EQ(room.instantiatedRoom->moveableItemsList.size(), 1u);
    EXPECT_EQ(Obstacle(room, 4, 4), Settings::defaultAStarMovementPenalty) << "freed at once";
    // Freeing the pot's cell must not wipe out what the other props on the list block.
    EXPECT_EQ(Obstacle(room, 2, 2), 0);

    // 32 frames, long enough for the break animation to end and the remaining components to be
    // removed.
    Frames(kSecond / 2);
    // Inert scenery: only the last picture of the break is left.
    EXPECT_EQ(potEntity.GetComponent<DestroyableItem>(), nullptr);
    EXPECT_EQ(potEntity.GetComponent<Health>(), nullptr);
    EXPECT_EQ(potEntity.GetComponent<HealthEvent>(), nullptr);
    EXPECT_EQ(potEntity.GetComponent<Animator>(), nullptr);
    EXPECT_EQ(potEntity.GetComponent<SpriteRenderer>()->sprite,
              Assets::Load<Sprite>("sprites/items/pot_broken.json"));
    // A second update, now that the components are gone: a pot still on the list would block (4,
    // 4) again here or be read after its end.
    room.instantiatedRoom->UpdateMoveableObstacles();
    EXPECT_EQ(Obstacle(room, 4, 4), Settings::defaultAStarMovementPenalty);
    EXPECT_EQ(Obstacle(room, 2, 2), 0);
    Frames(4);
}

TEST_F(PropTest, ACratePushedIntoTheRoomsEdgeStaysInsideAndTakesItsCellsAlong) {
    StandaloneRoom& room = Room({{{6, 4}, "templates/items/MovableCrate.json"}});
    std::vector<MoveItem*> items = All<MoveItem>(room);
    ASSERT_EQ(items.size(), 1u);
    MoveItem* crate = items[0];
    EXPECT_EQ(Obstacle(room, 6, 4), 0);

    Entity* pusher = world.CreateEntity("Pusher");
    pusher->SetLayer(Layers::NameToLayer("Player"));
    // The pusher's right side starts at 5.2, short of the crate's cell at 6, and its centre is
    // level with the middle of row 4, so the push goes straight at the east doorway.
    pusher->transform().SetPosition({4.8f, 4.5f, 0});
    pusher->AddComponent<Rigidbody2D>()->linearDrag = 0;
    pusher->AddComponent<BoxCollider2D>()->size = {0.8f, 0.8f};
    pusher->AddComponent<Pusher>()->velocity = {4, 0};

    const Rect bounds = room.instantiatedRoom->roomColliderBounds;
    // Three seconds at 4 units a second would carry the crate some 12 units, well out of a room 9
    // wide, if nothing stopped it. Checking each frame also catches a crate that slips out and
    // comes back.
    for (int frame = 0; frame < 3 * kSecond; ++frame) {
        Frame();
        Rect box = crate->boxCollider->bounds();
        ASSERT_LT(box.xMax(), bounds.xMax()) << "frame " << frame;
    }
    Rect box = crate->boxCollider->bounds();
    EXPECT_GT(box.x, 7.f) << "the crate slid into the doorway's gap";
    EXPECT_EQ(Obstacle(room, 6, 4), Settings::defaultAStarMovementPenalty);
    // The cell is taken from the box's centre. Coordinates are positive here, so the cast rounds
    // down: a left side at 7.1 and a width of 1 give 7.6, cell 7.
    EXPECT_EQ(Obstacle(room, int(box.x + box.width / 2), 4), 0);
}

TEST_F(PropTest, APropReachingPastTheRoomsGridMarksOnlyItsCellsInside) {
    // A table in the east doorway reaches one cell past the room's last column.
    StandaloneRoom& room = Room({{{8, 4}, "templates/items/Table.json"}});
    InstantiatedRoom* r = room.instantiatedRoom;
    // Column 9 lies outside, so the array must keep its 81 entries and the table's right half is
    // left out.
    EXPECT_EQ(r->aStarItemObstacles.size(), size_t(9 * 9));
    EXPECT_EQ(Obstacle(room, 8, 4), 0);
    EXPECT_EQ(Obstacle(room, 7, 4), Settings::defaultAStarMovementPenalty);
    // Further updates find the same table still past the edge; a message written on each of them
    // would push the count above one.
    Frames(2);
    r->UpdateMoveableObstacles();
    size_t said = 0;
    for (const std::string& line : log.Texts(LogLevel::Info))
        said += line.find("outside the room's grid") != std::string::npos;
    EXPECT_EQ(said, 1u) << "said once";
}

TEST_F(PropTest, TheScrapePlaysOnEveryTenthFrameOfASlideAndOnlyOnceInIt) {
    StandaloneRoom& room = Room({{{4, 4}, "templates/items/MovableCrate.json"}});
    MoveItem* crate = All<MoveItem>(room)[0];
    const SoundEffectSO* scrape = Sound("PropScrape");
    // The scrape depends on the frame count, so the cases start on a multiple of ten; no frame
    // passes until both have run.
    while (world.time().frameCount % 10 != 0)
        Frame();

    struct Case {
        const char* what;
        Vector2 velocity;
        int plays;
    } cases[] = {{"standing still", {0.001f, -0.001f}, 0}, {"sliding", {0, 0.5f}, 1}};
    // Standing still comes first: a scrape from the sliding case would count as this frame's one
    // play and could hide a wrong one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int before = Playing(scrape);
        crate->physicsBody->SetVelocity(c.velocity);
        // Three updates in one frame, as several contacts would cause, may add one sound only.
        for (int contact = 0; contact < 3; ++contact)
            crate->UpdateObstacles();
        EXPECT_EQ(Playing(scrape), before + c.plays);
    }
    // One frame later the count is no longer a multiple of ten, so the same slide is silent. The
    // sounds are counted after the tick because one may end during it.
    Frame();
    int before = Playing(scrape);
    crate->physicsBody->SetVelocity({0.5f, 0});
    crate->UpdateObstacles();
    EXPECT_EQ(Playing(scrape), before) << "frame " << world.time().frameCount;
}

TEST_F(PropTest, TheTableFlipsAwayFromThePlayerOnce) {
    // The nearest point of the box decides, compared exactly: right edge first, then left, then bottom.
    const Rect box{1, 1, 2, 1};
    // The box spans x 1 to 3 and y 1 to 2. From (5, 1.5) the nearest point is (3, 1.5), on the
    // right edge, so the table flips left. The corner (3, 1) lies on both the right and the bottom
    // edge, and right wins. A player inside is his own nearest point, on none of the three edges
    // tested, and gets the remaining case, flipDown.
    struct Side {
        const char* what;
        Vector2 player;
        int flip;
    } sides[] = {{"right", {5, 1.5f}, Settings::flipLeft},       {"left", {-2, 1.5f}, Settings::flipRight},
                 {"below", {2, -3}, Settings::flipUp},           {"above", {2, 4}, Settings::flipDown},
                 {"a right corner", {3, 1}, Settings::flipLeft}, {"inside", {2, 1.5f}, Settings::flipDown}};
    for (const Side& s : sides)
        EXPECT_EQ(Table::FlipParameter(box, s.player), s.flip) << s.what;

    struct Use {
        Vector2Int cell;
        Vector2 player;
        const char* state;
    } uses[] = {{{1, 1}, {5.5f, 1.4f}, "FlippedLeft"},
                {{4, 2}, {3.5f, 2.4f}, "FlippedRight"},
                {{1, 5}, {2, 4.2f}, "FlippedUp"},
                {{4, 6}, {5, 7.5f}, "FlippedDown"}};
    std::vector<std::pair<Vector2Int, std::string>> tables;
    for (const Use& u : uses)
        tables.push_back({u.cell, "templates/items/Table.json"});
    StandaloneRoom& room = Room(tables);
    std::vector<Table*> placed = All<Table>(room);
    ASSERT_EQ(placed.size(), 4u);
    const SoundEffectSO* flipSound = GameResources::Instance()->tableFlip.get();
    ASSERT_NE(flipSound, nullptr);
    Frame();
    for (size_t i = 0; i < 4; ++i) {
        const Use& u = uses[i];
        SCOPED_TRACE(u.state);
        Table* table = placed[i];
        // Confirms that placed[i] belongs to uses[i]. A table is two cells wide and its position
        // is its middle, so cell (1, 1) gives (2, 1.5).
        ASSERT_EQ(table->transform().position(), (Vector3{u.cell.x + 1.f, u.cell.y + 0.5f, 0}));
        // The player has to be in place before UseItem, since his position picks the direction of
        // the flip.
        player->transform().SetPosition({u.player.x, u.player.y, 0});
        int before = Playing(flipSound);
        table->UseItem();
        Frame();
        EXPECT_TRUE(table->itemUsed);
        EXPECT_TRUE(table->animator->IsInState(u.state)) << table->animator->currentStateName();
        EXPECT_EQ(table->entity().layer(), Layers::NameToLayer("Environment"));
        EXPECT_FLOAT_EQ(table->physicsBody->GetMass(), table->itemMass);
        EXPECT_EQ(Playing(flipSound), before + 1);

        // Used again from the other side: nothing.
        player->transform().SetPosition(
            {u.player.x - 2 * (u.player.x - table->transform().position().x), u.player.y, 0});
        // The x above is mirrored about the table's middle: the first player goes from 5.5 to
        // -1.5. itemUsed is already set, so state and sound count must stay as they are.
        table->UseItem();
        Frame();
        EXPECT_TRUE(table->animator->IsInState(u.state));
        EXPECT_EQ(Playing(flipSound), before + 1);
    }
}

TEST_F(PropTest, ValidateFindsPropsThatCutADoorwayOffAndPropsOffTheFloor) {
    std::vector<std::pair<Vector2Int, std::string>> wall;
    // Seven crates fill column 4 from wall to wall, which leaves no way round between the
    // doorways.
    for (int y = 1; y <= 7; ++y)
        wall.push_back({{4, y}, "templates/items/MovableCrate.json"});
    const RoomTemplateSO* closed = RoomTemplate("closedOff", 9, 9, wall);
    // Takes away the crate at (4, 7). One free cell is enough to join the two sides, so this room
    // has no findings.
    wall.pop_back();
    const RoomTemplateSO* gap = RoomTemplate("gap", 9, 9, wall);
    // Three separate faults in one room: a pot on the corner wall, a table half over the east
    // wall, and a template that doesn't exist. Each must be reported in spite of the others.
    const RoomTemplateSO* onWall = RoomTemplate("onWall", 9, 9,
                                                {{{0, 0}, "templates/items/Pot.json"},
                                                 {{7, 3}, "templates/items/Table.json"},
                                                 {{2, 2}, "templates/items/NoSuchProp.json"}});
    ASSERT_NE(closed, nullptr);
    ASSERT_NE(gap, nullptr);
    ASSERT_NE(onWall, nullptr);

    std::vector<std::string> findings = CheckRoomProps(*closed);
    // Exactly one finding: the crates stand on floor, so only the lost path is reported.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0],
              "rooms/closedOff.tmj: with its props in place, the west doorway at (0, 4) no longer "
              "reaches the east doorway at (8, 4)");
    EXPECT_TRUE(CheckRoomProps(*gap).empty());

    findings = CheckRoomProps(*onWall);
    // Looks for a part of the text in any finding, so the tests depend neither on the order of the
    // findings nor on their full wording.
    auto has = [&](const std::string& text) {
        for (const std::string& f : findings)
            if (f.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("prop templates/items/Pot.json at (0, 0): stands on a wall, a pit or outside the room"));
    // The table's own cell (7, 3) is floor, so only its reach into column 8 counts against it.
    EXPECT_FALSE(has("Table.json at (7, 3): stands on"));
    EXPECT_TRUE(has("Table.json at (7, 3): its collider reaches over (8, 3)")) << "its right half";
    EXPECT_TRUE(has("NoSuchProp.json at (2, 2): the template is missing or damaged"));
}

}  // namespace
}  // namespace mh
