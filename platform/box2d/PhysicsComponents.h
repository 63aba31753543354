#pragma once
// The components' side of the physics, as the Box2D world (Box2DPhysics) asks it: which body a collider
// moves with, and the rules of who meets whom (the layer matrix that Physics2D sets, and what a query lets
// through). The components themselves (Rigidbody2D, Collider2D, LayerMask, Physics2D) are defined in
// PhysicsComponents.cpp.

#include "platform/physics/Physics2D.h"
#include "platform/runtime/Entity.h"

namespace mh {

class PhysicsRules {
public:
    // The enabled Rigidbody2D on the collider's entity or its nearest ancestor that has one, or null. The
    // physics world keeps the answer for the colliders it simulates; this walks the hierarchy each time.
    static Rigidbody2D* FindAttachedRigidbody(const Collider2D& collider);

    // Whether two layers collide (and trigger); layers outside 0 … 31 always do.
    static bool LayersCollide(int a, int b);
    static void SetLayersCollide(int a, int b, bool collide);
    // Every pair of layers collides again.
    static void ClearLayerMatrix();
    // Goes up with every change of the matrix, so the physics world knows to make its pairs again.
    static uint32_t LayerMatrixVersion();

    // What a query lets through: a collider on a layer of the mask, and a trigger (a sensor fixture) only
    // when the query hits triggers.
    static bool QuerySees(const Collider2D& collider, bool trigger, LayerMask mask, bool hitTriggers) {
        return mask.Contains(collider.entity().layer()) && (!trigger || hitTriggers);
    }
    // Whether a trigger and another collider overlapping it meet: a body on at least one side, not one
    // body for both, and layers that collide.
    static bool MayTrigger(const Collider2D& trigger, const Rigidbody2D* triggerBody, const Collider2D& other,
                           const Rigidbody2D* otherBody) {
        if (!triggerBody && !otherBody) return false;
        if (triggerBody && triggerBody == otherBody) return false;
        return LayersCollide(trigger.entity().layer(), other.entity().layer());
    }
};

}  // namespace mh
