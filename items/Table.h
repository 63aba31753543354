#pragma once
// A table the player can tip over once (IUseable) for cover: it flips away from the player ("flipLeft"
// when the player stands to its right, "flipRight" to its left, "flipUp" below it, "flipDown" above it or
// inside its box), joins the room's "Environment" layer, takes itemMass as its new mass (light enough to
// be shoved into place when the prop is movable too) and plays GameResources::tableFlip. A flipped table
// stays flipped; using it again does nothing.
//
// The template carries a BoxCollider2D, a Rigidbody2D and an Animator whose controller has the four
// bools "flipUp", "flipRight", "flipLeft" and "flipDown".

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "player/IUseable.h"

namespace mh {

class Animator;
class BoxCollider2D;
class Rigidbody2D;

class Table : public Component, public IUseable {
public:
    // Authored: the mass once flipped.
    float itemMass = 1;
    BoxCollider2D* boxCollider = nullptr;
    Animator* animator = nullptr;
    Rigidbody2D* physicsBody = nullptr;
    // True once flipped.
    bool itemUsed = false;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void UseItem() override;

    // The animation bool for a player at playerPosition: the side of bounds whose point nearest the
    // player lies on it, compared exactly, right first, then left, below, and otherwise above.
    static int FlipParameter(const Rect& bounds, Vector2 playerPosition);
};

}  // namespace mh
