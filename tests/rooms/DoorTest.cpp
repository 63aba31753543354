/*
 * Puts doors built from the real door prefab through frames of a test world and checks colliders,
 * animator parameter, sound count and materials after each step. A door is opened either by a
 * tagged body moved into its trigger, which needs frames to take effect, or by a direct call,
 * which can be checked at once. Without a sound effect manager in the world a door plays on its
 * own audio source, and that is what the sound counts read. One test adds the manager and its pool
 * and expects the door's own source to stay silent.
 */
#include "rooms/Door.h"

#include <gtest/gtest.h>

#include "audio/SoundEffect.h"
#include "audio/SoundEffectManager.h"
#include "audio/SoundEffectSO.h"
#include "core/GameResources.h"
#include "core/PoolManager.h"
#include "core/Settings.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Prefab.h"
#include "rooms/DoorLightingControl.h"
#include "rooms/RoomFixtures.h"

namespace mh {
namespace {

class DoorTest : public test::RoomTest {
protected:
    // Uses EXPECT_NE because gtest's ASSERT macros return without a value and this function has to
    // return a reference.
    Door& MakeDoor(Vector3 position = {0, 0, 0}) {
        const Prefab* prefab = Assets::Load<Prefab>("templates/doors/DoorNS.json");
        EXPECT_NE(prefab, nullptr);
        Entity* e = world.Instantiate(*prefab, position, 0.f);
        return *e->GetComponent<Door>();
    }
    // The play count only adds up over a door's life, so tests compare running totals and not
    // whether a sound is playing now.
    static uint64_t Sounds(const Door& door) { return door.GetComponent<AudioSource>()->playCount(); }
    static bool OpenParameter(const Door& door) { return door.animator->GetBool(Settings::open); }
    // Moves a body of that tag from far away into the door's trigger.
    void Touch(const Door& door, const std::string& tag) {
        // Starts 20 units to the right, so the later move counts as an entry. Doors touched in one
        // test stand 50 apart, which leaves the start 30 units short of the next door.
        Entity* mover = Mover(tag, door.transform().position() + Vector3{20, 0, 0});
        RunFrames(3);
        mover->transform().SetPosition(door.transform().position());
        RunFrames(3);
        // Removed so that no body is left standing in a trigger when the same or another door is
        // touched next.
        world.Destroy(mover);
        RunFrames(1);
    }
};

TEST_F(DoorTest, ThePlayerAndItsWeaponOpenADoorButEnemiesAndShotsDoNot) {
    struct Case {
        std::string tag;
        bool opens;
    } cases[] = {{std::string(Settings::playerTag), true},
                 {std::string(Settings::playerWeapon), true},
                 {"Enemy", false},
                 {"Untagged", false}};
    // Raised before each use, so the four doors stand at x = 50, 100, 150 and 200 and a mover
    // reaches only its own.
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Door& door = MakeDoor({x += 50, 0, 0});
        ASSERT_FALSE(door.doorCollider->enabled()) << "a closed door is not solid";
        ASSERT_TRUE(door.doorTrigger->enabled());
        Touch(door, c.tag);
        EXPECT_EQ(door.isOpen, c.opens);
        EXPECT_EQ(door.previouslyOpened, c.opens);
        EXPECT_EQ(OpenParameter(door), c.opens);
        EXPECT_EQ(Sounds(door), c.opens ? 1u : 0u);
        // Opening switches the trigger off, while a door that ignored the body must keep its
        // trigger on for the next one.
        EXPECT_EQ(door.doorTrigger->enabled(), !c.opens);
        EXPECT_FALSE(door.doorCollider->enabled());
    }
}

TEST_F(DoorTest, UnlockingReopensADoorThatWasOpenedAndLeavesANewOneClosed) {
    Door& walkedThrough = MakeDoor({0, 0, 0});
    Touch(walkedThrough, std::string(Settings::playerTag));
    walkedThrough.OpenDoor();
    EXPECT_EQ(Sounds(walkedThrough), 1u) << "opening an open door plays nothing";

    Door& untouched = MakeDoor({50, 0, 0});
    // Both doors go through the same lock and unlock. Locking clears isOpen on each, so what
    // reopens the first must be its remembered earlier opening.
    for (Door* door : {&walkedThrough, &untouched}) {
        door->LockDoor();
        EXPECT_FALSE(door->isOpen);
        EXPECT_TRUE(door->doorCollider->enabled());
        EXPECT_FALSE(door->doorTrigger->enabled());
        EXPECT_FALSE(OpenParameter(*door));
        door->UnlockDoor();
        EXPECT_FALSE(door->doorCollider->enabled());
    }
    EXPECT_EQ(Sounds(untouched), 0u) << "locking and unlocking are silent";
    EXPECT_TRUE(walkedThrough.isOpen);
    // One sound from the player's touch and one from the reopening inside UnlockDoor; locking adds
    // none.
    EXPECT_EQ(Sounds(walkedThrough), 2u);
    EXPECT_FALSE(untouched.isOpen);
    EXPECT_TRUE(untouched.doorTrigger->enabled());
    // The lock and unlock must leave the trigger of an unopened door working as before.
    Touch(untouched, std::string(Settings::playerTag));
    EXPECT_TRUE(untouched.isOpen);

    // A room coming back into view shows each door's pose at once.
    walkedThrough.animator->SetBool(Settings::open, false);
    // The parameter was cleared by hand while isOpen stayed true, so only the reactivation can set
    // it again.
    walkedThrough.entity().SetActive(false);
    walkedThrough.entity().SetActive(true);
    EXPECT_TRUE(OpenParameter(walkedThrough));
}

TEST_F(DoorTest, InTheGameSceneADoorSoundsThroughThePooledSoundEffects) {
    Entity* managers = world.CreateEntity("Managers");
    auto* pool = managers->AddComponent<PoolManager>();
    pool->poolArray.push_back({2, Assets::Load<Prefab>("templates/sounds/SoundEffect.json"), "SoundEffect"});
    managers->AddComponent<SoundEffectManager>();
    // Gives the managers a frame to start, with the pool entry already in place, before a door
    // asks for a sound.
    RunFrames(1);
    const SoundEffectSO* doorSound = GameResources::Instance()->doorOpenCloseSoundEffect.get();
    ASSERT_NE(doorSound, nullptr);

    Door& door = MakeDoor();
    door.OpenDoor();
    EXPECT_EQ(Sounds(door), 0u) << "the door's own source stays silent";
    std::vector<SoundEffect*> playing;
    // Idle pooled objects are found too, so a source counts only if it is playing the door's clip.
    for (SoundEffect* s : world.FindObjectsOfType<SoundEffect>())
        if (s->audioSource->isPlaying() && s->audioSource->clip == doorSound->soundEffectClip)
            playing.push_back(s);
    EXPECT_EQ(playing.size(), 1u);
}

TEST_F(DoorTest, LightingFadesTheDoorInOnceAndEndsOnTheLitMaterial) {
    const Material* lit = GameResources::Instance()->litMaterial;
    ASSERT_NE(lit, nullptr);

    // An enemy walking up to the door fades it in; no tag is asked for.
    Door& approached = MakeDoor({50, 0, 0});
    auto* approachedLighting = approached.entity().GetComponentInChildren<DoorLightingControl>();
    ASSERT_NE(approachedLighting, nullptr);
    EXPECT_EQ(approachedLighting->door, &approached);
    Touch(approached, "Enemy");
    EXPECT_TRUE(approachedLighting->isLit);
    EXPECT_FALSE(approached.isOpen);

    Door& door = MakeDoor();
    auto* lighting = door.entity().GetComponentInChildren<DoorLightingControl>();
    auto* leaf = door.entity().GetComponentInChildren<SpriteRenderer>();
    ASSERT_NE(leaf, nullptr);
    // Called directly, without frames, so the starting value of 0.05 can be read before the first
    // step.
    lighting->FadeInDoor(&door);
    const Material* fading = leaf->sharedMaterial();
    ASSERT_NE(fading, nullptr);
    EXPECT_EQ(fading->shader(), "Sprites/VariableLit");
    EXPECT_FLOAT_EQ(fading->GetFloat("Alpha_Slider"), 0.05f);
    RunFrames(1);
    // Each frame adds 2/60. After 27 frames the value is 0.05 + 0.9 = 0.95, still below 1; the
    // 29th frame would pass 1, so the lit material must be in place after 31.
    EXPECT_NEAR(fading->GetFloat("Alpha_Slider"), 0.05f + 2.f / 60, 1e-5);
    RunFrames(26);
    EXPECT_EQ(leaf->sharedMaterial(), fading) << "still fading after 27 frames";
    EXPECT_LE(fading->GetFloat("Alpha_Slider"), 1.f);
    RunFrames(4);
    EXPECT_EQ(leaf->sharedMaterial(), lit);

    lighting->FadeInDoor(&door);
    EXPECT_EQ(leaf->sharedMaterial(), lit) << "a lit door never fades again";
}

}  // namespace
}  // namespace mh
