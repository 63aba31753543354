#pragma once
// The health tests' world: frames of exactly 1/64 s with one physics step each, so routine waits and
// contact delays land on known frames; work run inside a frame, as hits arrive in play; characters made
// from the real templates with details of the test's own; a target that touch can hurt (with a gun held
// out to one side) and a dealer that hurts it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/HealthEvent.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "support/TestWorld.h"

namespace mh {

class Entity;
class Health;
class Player;

namespace test {

// Every announcement of one health channel, with the frame it came in.
class HealthListener {
public:
    struct Record {
        HealthEventArgs args;
        uint64_t frame = 0;
    };
    void Listen(HealthEvent& healthEvent) {
        healthEvent.OnHealthChanged.Subscribe(this, &HealthListener::OnHealthChanged);
    }
    std::vector<Record> records;

private:
    void OnHealthChanged(HealthEvent& healthEvent, const HealthEventArgs& args);
};

class HealthTest : public WorldTest {
protected:
    static constexpr float kFrame = 1.f / 64;

    HealthTest();

    void Frame() { world.Tick(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Runs one frame, during whose Update fn runs: damage arrives in play from inside a frame, where
    // what it destroys waits for the end of the frame.
    void InFrame(std::function<void()> fn);

    // A character on the real Rogue template with these details, made and initialised; nothing has run a
    // frame yet. Each call writes a character asset of its own.
    Player* MakeCharacter(int healthAmount, bool isImmuneAfterHit, float hitImmunityTime);
    // A target on the Player layer at position: a body, a drawer, Health, ReceiveContactDamage, and a
    // "Gun" child 1.5 units to its right whose trigger has no Health of its own.
    Entity* MakeTarget(Vector2 position, int startingHealth, int receiverAmount = 0);
    // A trigger box of 1 × 1 at position on the Enemy layer that deals amount to the Player layer.
    Entity* MakeDealer(Vector2 position, int amount);

    uint64_t frameCount() const { return world.time().frameCount; }

private:
    int characters_ = 0;
};

}  // namespace test
}  // namespace mh
