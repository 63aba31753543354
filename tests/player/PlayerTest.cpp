/*
 * Checks how a player takes on its weapons and how its health turns into a destroyed event. Each
 * test builds a player through MakePlayer, then looks at the weapon list, the weapon in hand and
 * the control's index. The difference between the state right after Initialize and the state after
 * one Frame matters, because the starting weapon is selected only in that first frame.
 */
#include "player/Player.h"

#include <gtest/gtest.h>

#include "PlayerFixtures.h"
#include "combat/ActiveWeapon.h"
#include "combat/Weapon.h"
#include "combat/WeaponDetailsSO.h"
#include "core/DestroyedEvent.h"
#include "core/HealthEvent.h"
#include "platform/runtime/Entity.h"
#include "player/PlayerControl.h"

namespace mh {
namespace {

using test::PlayerTest;

TEST_F(PlayerTest, StartingWeaponsAreNumberedInOrderAndTheStartingOneIsSelectedBeforeTheFirstFrame) {
    ASSERT_NE(MakePlayer({"A", "B", "C"}, "B"), nullptr);
    ASSERT_EQ(player->weaponList.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // List positions count from 1 while the vector counts from 0, so the weapon at index 0 has
        // position 1.
        EXPECT_EQ(player->weaponList[size_t(i)]->weaponListPosition, i + 1);
        EXPECT_EQ(player->weaponList[size_t(i)]->weaponClipRemainingAmmo, 6);
        EXPECT_EQ(player->weaponList[size_t(i)]->weaponRemainingAmmo, 30);
    }
    // Every weapon added became active in turn, so the last one is in hand after Initialize.
    EXPECT_EQ(player->activeWeapon->GetCurrentWeapon(), player->weaponList[2]);
    // The first frame picks the starting weapon: B is at index 1 of the vector, so the control's
    // 1-based index becomes 2.
    Frame();
    EXPECT_EQ(player->activeWeapon->GetCurrentWeapon(), player->weaponList[1]);
    EXPECT_EQ(control->currentWeaponIndex, 2);
}

// C has an asset but is not among the held weapons, so the first frame finds no match and B, the
// last one added, stays in hand.
TEST_F(PlayerTest, AStartingWeaponOutsideTheListLeavesTheLastOneActive) {
    ASSERT_NE(MakePlayer({"A", "B"}, "C"), nullptr);
    Frame();
    EXPECT_EQ(player->activeWeapon->GetCurrentWeapon(), player->weaponList[1]);
    EXPECT_EQ(control->currentWeaponIndex, 1);  // untouched
}

TEST_F(PlayerTest, AddingTheSameKindTwiceMakesTwoRecordsThatShareWithTheHand) {
    ASSERT_NE(MakePlayer({"A"}, "A"), nullptr);
    const WeaponDetailsSO* c = WeaponAsset("C");
    EXPECT_FALSE(player->IsWeaponHeldByPlayer(c));
    Weapon* first = player->AddWeaponToPlayer(c);
    EXPECT_TRUE(player->IsWeaponHeldByPlayer(c));
    Weapon* second = player->AddWeaponToPlayer(c);
    ASSERT_NE(first, second);
    // A took position 1 and the first C position 2, so the second C gets 3: positions follow the
    // order of adding, not the kind.
    EXPECT_EQ(second->weaponListPosition, 3);
    EXPECT_EQ(player->activeWeapon->GetCurrentWeapon(), second);
    // Ammunition spent through the hand is spent in the list.
    player->activeWeapon->GetCurrentWeapon()->weaponClipRemainingAmmo = 2;
    EXPECT_EQ(player->weaponList[2]->weaponClipRemainingAmmo, 2);
}

TEST_F(PlayerTest, HealthOfZeroOrLessRaisesThePlayersDestroyedEventEveryTime) {
    ASSERT_NE(MakePlayer(), nullptr);
    struct Listener {
        int count = 0;
        DestroyedEventArgs last;
        void OnDestroyed(DestroyedEvent&, const DestroyedEventArgs& a) {
            ++count;
            last = a;
        }
    } listener;
    auto* destroyed = player->entity().GetComponent<DestroyedEvent>();
    destroyed->OnDestroyed.Subscribe(&listener, &Listener::OnDestroyed);
    auto* health = player->entity().GetComponent<HealthEvent>();
    // The second number is the running total, not the count for that row. Health 0 and then -3
    // bring it to 2, 5 leaves it there, and the last 0 makes it 3, so an earlier death does not
    // silence a later one.
    struct Case {
        int health;
        int raises;
    } cases[] = {{1, 0}, {0, 1}, {-3, 2}, {5, 2}, {0, 3}};
    for (const Case& c : cases) {
        health->CallHealthChangedEvent(0.1f, c.health, 1);
        EXPECT_EQ(listener.count, c.raises) << "health " << c.health;
    }
    EXPECT_TRUE(listener.last.playerDied);
    EXPECT_EQ(listener.last.points, 0);
    // The listener is a local, while the fixture's world lives on until after the test body, so
    // the channel must let go of its address here.
    destroyed->OnDestroyed.Unsubscribe(&listener, &Listener::OnDestroyed);
}

}  // namespace
}  // namespace mh
