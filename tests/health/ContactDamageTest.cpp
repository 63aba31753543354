// Contact damage: a dealer's trigger hurts a receiver it touches once every half second, whatever is in
// the way of the damage (a roll) still costs the dealer its wait, and touching the gun in a hand hurts the
// hand's owner.

#include "combat/DealContactDamage.h"

#include <gtest/gtest.h>

#include <vector>

#include "HealthFixtures.h"
#include "combat/Health.h"
#include "combat/ReceiveContactDamage.h"
#include "platform/physics/Layers.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"
#include "player/Player.h"
#include "player/PlayerControl.h"

namespace mh {
namespace {

class ContactDamageTest : public test::HealthTest {
protected:
    // The frames in which the channel announced damage.
    std::vector<uint64_t> HitFrames() const {
        std::vector<uint64_t> frames;
        for (const auto& r : listener.records)
            if (r.args.damageAmount > 0) frames.push_back(r.frame);
        return frames;
    }

    test::HealthListener listener;
};

TEST_F(ContactDamageTest, ADealerHurtsAReceiverItKeepsTouchingOnceEveryHalfSecond) {
    struct Case {
        int receiverAmount;
        int taken;
    } cases[] = {{0, 5}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receiverAmount);
        listener.records.clear();
        Entity* target = MakeTarget({0, 0}, 100, c.receiverAmount);
        Entity* dealer = MakeDealer({0.5f, 0}, 5);
        ASSERT_TRUE(target && dealer);
        listener.Listen(*target->GetComponent<HealthEvent>());
        const uint64_t first = frameCount() + 1;
        Frames(70);
        // The wait of 0.5 s (32 frames) ends after the physics step of the 33rd frame, so the next touch
        // counts one frame later.
        EXPECT_EQ(HitFrames(), (std::vector<uint64_t>{first, first + 33, first + 66}));
        EXPECT_EQ(target->GetComponent<Health>()->currentHealth, 100 - 3 * c.taken);
        world.Destroy(target);
        world.Destroy(dealer);
        world.Flush();
    }
}

TEST_F(ContactDamageTest, NothingIsHurtOffTheLayerSetOrWithoutAReceiverAndTheDealerStaysReady) {
    Entity* offLayer = MakeTarget({0, 0}, 100);
    offLayer->SetLayer(Layers::NameToLayer("Enemy"));
    Entity* noReceiver = MakeTarget({0, 3}, 100);
    world.Destroy(noReceiver->GetComponent<ReceiveContactDamage>());
    Entity* first = MakeDealer({0.5f, 0}, 5);
    Entity* second = MakeDealer({0.5f, 3}, 5);
    Frames(5);
    EXPECT_EQ(offLayer->GetComponent<Health>()->currentHealth, 100);
    EXPECT_EQ(noReceiver->GetComponent<Health>()->currentHealth, 100);
    EXPECT_FALSE(first->GetComponent<DealContactDamage>()->isColliding);
    EXPECT_FALSE(second->GetComponent<DealContactDamage>()->isColliding);
}

TEST_F(ContactDamageTest, ATouchDuringARollHurtsNothingButTheDealerStillWaits) {
    Player* player = MakeCharacter(100, false, 0);
    ASSERT_NE(player, nullptr);
    listener.Listen(*player->healthEvent);
    player->playerControl->isPlayerRolling = true;
    // Over the character's body, which stands below its feet' centre.
    Entity* dealer = MakeDealer({0, -0.6f}, 5);
    Frame();
    EXPECT_TRUE(dealer->GetComponent<DealContactDamage>()->isColliding);
    EXPECT_EQ(player->health->currentHealth, 100);
    player->playerControl->isPlayerRolling = false;
    const uint64_t rolledInto = frameCount();
    Frames(40);
    EXPECT_EQ(HitFrames(), std::vector<uint64_t>{rolledInto + 33});
    EXPECT_EQ(player->health->currentHealth, 95);
}

TEST_F(ContactDamageTest, TouchingTheGunInAHandHurtsTheOneHoldingIt) {
    Entity* target = MakeTarget({0, 0}, 100);
    // Over the gun 1.5 units to the right, clear of the body.
    MakeDealer({2.2f, 0}, 5);
    Frame();
    EXPECT_EQ(target->GetComponent<Health>()->currentHealth, 95);
}

TEST_F(ContactDamageTest, ALayerSetNamingNoLayerIsAnAuthoringErrorOfTheTemplate) {
    WriteAsset("templates/testBadDealer.json", R"({ "name": "Bad", "components": [
        { "type": "DealContactDamage", "fields": { "layerMask": ["Player", "Players"] } } ] })");
    EXPECT_EQ(Assets::Load<Prefab>("templates/testBadDealer.json"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no physics layer is named \"Players\"")) << [&] {
        std::string all;
        for (const auto& line : log.Lines())
            all += line.text + "\n";
        return all;
    }();
}

}  // namespace
}  // namespace mh
