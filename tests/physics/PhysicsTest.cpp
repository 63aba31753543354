/*
 * Builds small scenes in a test world, advances them in steps of 0.02 s and checks where bodies
 * end up, which contact calls arrive and what queries answer. Box gives an entity its collider,
 * Body makes that entity move as a rigidbody, and a ContactProbe on either side records the calls
 * while Steps runs. Scenes are changed between steps, so the expected numbers follow from speed
 * times time or from the edges of the boxes. The query and geometry tests run no step and read the
 * colliders as they were just set up.
 */
#include "platform/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/Time.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// Counts the physics calls its entity receives.
class ContactProbe : public Component {
public:
    int triggerEnter = 0, triggerStay = 0, collisionEnter = 0, collisionStay = 0;
    // Trigger and collision enters both add to this list in the order of the calls, so comparing
    // the whole list also shows that nothing else was entered.
    std::vector<std::string> enteredBy;
    void OnTriggerEnter(Collider2D& other) override {
        ++triggerEnter;
        enteredBy.push_back(other.name());
    }
    void OnTriggerStay(Collider2D&) override { ++triggerStay; }
    void OnCollisionEnter(const Collision2D& c) override {
        ++collisionEnter;
        enteredBy.push_back(c.collider->name());
    }
    void OnCollisionStay(const Collision2D&) override { ++collisionStay; }
};

class PhysicsTest : public test::WorldTest {
protected:
    // Without a Body the result is a static collider. Size and trigger flag are plain fields
    // written after the component was added, so ShapeChanged comes after the last of them.
    Entity* Box(const char* name, Vector2 at, Vector2 size, bool trigger = false) {
        Entity* e = world.CreateEntity(name);
        e->transform().SetPosition(Vector3(at));
        auto* box = e->AddComponent<BoxCollider2D>();
        box->size = size;
        box->isTrigger = trigger;
        box->ShapeChanged();
        return e;
    }
    Rigidbody2D* Body(Entity* e, RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        auto* rb = e->AddComponent<Rigidbody2D>();
        rb->bodyType = type;
        return rb;
    }
    // Physics steps are 0.02 s; frames of 0.02 s give one step each.
    void Steps(int n) { RunFrames(n, 0.02f); }
};

TEST_F(PhysicsTest, WallsStopADynamicBodyAndBothSidesHearTheCollision) {
    Entity* wall = Box("wall", {5, 0}, {1, 10});
    auto* wallProbe = wall->AddComponent<ContactProbe>();
    Entity* player = Box("player", {0, 0}, {0.8f, 0.8f});
    auto* playerProbe = player->AddComponent<ContactProbe>();
    Rigidbody2D* rb = Body(player);
    // 10 units a second is 0.2 a step, so the player reaches the wall after about 21 of the 60
    // steps; unhindered it would travel 12 units. The steps left over are what collisionStay
    // counts.
    rb->SetVelocity({10, 0});
    Steps(60);
    // The wall's face is at x = 4.5; the player's half width is 0.4.
    EXPECT_LT(player->transform().position().x, 4.11f);
    // The lower bound rules out a player that was stopped early or thrown back from the wall.
    EXPECT_GT(player->transform().position().x, 3.9f);
    // Resting against the wall for many steps still counts as one enter, and the wall hears it
    // without having a body of its own.
    EXPECT_EQ(playerProbe->collisionEnter, 1);
    EXPECT_EQ(wallProbe->collisionEnter, 1);
    EXPECT_EQ(playerProbe->enteredBy, std::vector<std::string>{"wall"});
    EXPECT_GT(playerProbe->collisionStay, 0);
}

TEST_F(PhysicsTest, MovePositionTakesEffectAtTheNextStepAndRespectsWalls) {
    Box("wall", {3, 0}, {1, 4});
    Entity* mover = Box("mover", {0, 0}, {1, 1});
    Rigidbody2D* rb = Body(mover);
    Steps(1);
    rb->MovePosition({1, 0});
    EXPECT_FLOAT_EQ(mover->transform().position().x, 0.f);  // not yet
    Steps(1);
    EXPECT_NEAR(mover->transform().position().x, 1.f, 1e-3);
    EXPECT_NEAR(rb->velocity().x, 0.f, 1e-4);  // the move leaves no speed behind
    // The wall's near face is at x = 2.5 and the mover's half width is 0.5, so it has to stop at
    // 2.0; the 0.01 in the check is slack for the solver.
    rb->MovePosition({6, 0});                  // through the wall
    Steps(1);
    EXPECT_LT(mover->transform().position().x, 2.01f);
}

TEST_F(PhysicsTest, TriggersNeedABodyOnOneSideAndEnterOnceThenStay) {
    // The room reaches from -5 to 5 on both axes, so staticProp lies inside it from the start
    // while the bullet at x = 20 is well outside.
    Entity* room = Box("room", {0, 0}, {10, 10}, true);
    auto* roomProbe = room->AddComponent<ContactProbe>();
    Box("staticProp", {1, 1}, {1, 1});  // static against static: never a trigger
    Entity* bullet = Box("bullet", {20, 0}, {0.2f, 0.2f}, true);
    Body(bullet, RigidbodyType2D::Kinematic);
    auto* bulletProbe = bullet->AddComponent<ContactProbe>();
    Steps(2);
    // Two steps with the prop inside and no enter: neither the room nor the prop has a body.
    EXPECT_EQ(roomProbe->triggerEnter, 0);
    bullet->transform().SetPosition({2, 0, 0});
    // The first of these steps gives the enter and the other two give one stay each, hence
    // triggerStay is 2 and not 3.
    Steps(3);
    EXPECT_EQ(roomProbe->triggerEnter, 1);
    EXPECT_EQ(bulletProbe->triggerEnter, 1);
    EXPECT_EQ(roomProbe->enteredBy, std::vector<std::string>{"bullet"});
    EXPECT_EQ(roomProbe->triggerStay, 2);
}

TEST_F(PhysicsTest, LayerMatrixAndActivationDecideWhoMeets) {
    Entity* wall = Box("wall", {2, 0}, {1, 4});
    wall->SetLayer(3);
    Entity* ghost = Box("ghost", {0, 0}, {1, 1});
    ghost->SetLayer(4);
    Rigidbody2D* rb = Body(ghost);
    Physics2D::IgnoreLayerCollision(3, 4);
    // 5 units a second for 50 steps is 5 units. Had the layers met, the ghost would have stopped
    // at x = 1, where its edge reaches the wall's face at 1.5.
    rb->SetVelocity({5, 0});
    Steps(50);
    EXPECT_GT(ghost->transform().position().x, 4.f);  // passed through
    // The matrix is set through a static call that names no world, so the pair is switched back
    // here. The check above is an EXPECT, which lets the test reach this line even when it fails.
    Physics2D::IgnoreLayerCollision(3, 4, false);

    // A deactivated wall stops colliding and answering queries, and comes back with its entity.
    EXPECT_TRUE(Physics2D::OverlapPoint({2, 0}));
    // No step runs between these switches and the queries, so activation has to show at once. The
    // ghost is past x = 4 by now and cannot be what the point at x = 2 finds.
    wall->SetActive(false);
    EXPECT_FALSE(Physics2D::OverlapPoint({2, 0}));
    wall->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapPoint({2, 0}), wall->GetComponent<Collider2D>());
}

TEST_F(PhysicsTest, QueriesFilterByLayerAndTriggers) {
    // Along the x axis the zone covers -1 to 1, near covers 2.5 to 3.5 and far covers 5.5 to 6.5.
    // The distances and radii below are chosen against these edges.
    Entity* near = Box("near", {3, 0}, {1, 1});
    near->SetLayer(1);
    Entity* far = Box("far", {6, 0}, {1, 1});
    far->SetLayer(2);
    Box("zone", {0, 0}, {2, 2}, true);

    // A ray that starts inside a collider does not hit it (the room trigger around a shooter), but one
    // that enters a trigger does, unless triggers are left out.
    RaycastHit2D hit = Physics2D::Raycast({0.5f, 0}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->name(), "near");
    hit = Physics2D::Raycast({-3, 0}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->name(), "zone");
    // From x = -3 to the zone's left edge at -1.
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3);
    hit = Physics2D::Raycast({-3, 0}, {1, 0}, 10, {}, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->name(), "near");
    hit = Physics2D::Raycast({0.5f, 0}, {1, 0}, 10, {}, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->name(), "near");
    // From x = 0.5 to near's left edge at 2.5. The normal points back against the ray, so its x is
    // -1.
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3);
    EXPECT_NEAR(hit.normal.x, -1.f, 1e-4);
    hit = Physics2D::Raycast({0.5f, 0}, {1, 0}, 10, LayerMask::Of({2}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->name(), "far");
    // The mask leaves out near, and a ray of length 2 ends at x = 2.5, short of far at 5.5.
    EXPECT_FALSE(Physics2D::Raycast({0.5f, 0}, {1, 0}, 2, LayerMask::Of({2})));

    // This circle reaches from 3.4 to 4.6, which overlaps near by 0.1 and stays clear of far.
    std::vector<Collider2D*> touching = Physics2D::OverlapCircleAll({4, 0}, 0.6f);
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_EQ(touching[0]->name(), "near");
    // Now the reach is 3.4 to 5.6, so it overlaps both boxes by 0.1.
    EXPECT_EQ(Physics2D::OverlapCircleAll({4.5f, 0}, 1.1f).size(), 2u);
    EXPECT_EQ(Physics2D::OverlapCircle({4.5f, 0}, 2.0f, LayerMask::Of({2}))->name(), "far");
    EXPECT_EQ(Physics2D::OverlapCircle({4.5f, 3}, 0.5f), nullptr);
}

TEST_F(PhysicsTest, ColliderGeometryWithoutSimulation) {
    Entity* e = Box("box", {10, 5}, {2, 4});
    // The scale doubles only the width: 2 becomes 4, so the box covers x 8 to 12 and y 3 to 7.
    // Bounds are given as the lower corner and the size.
    e->transform().SetLocalScale({2, 1, 1});
    auto* box = e->GetComponent<BoxCollider2D>();
    EXPECT_EQ(box->bounds(), (Rect{8, 3, 4, 4}));
    EXPECT_EQ(box->ClosestPoint({20, 5}), Vector2(12, 5));
    // A point inside the box is its own closest point; it is not pushed out to an edge.
    EXPECT_EQ(box->ClosestPoint({10, 6}), Vector2(10, 6));

    Entity* c = world.CreateEntity("circle");
    auto* circle = c->AddComponent<CircleCollider2D>();
    circle->radius = 1;
    Vector2 p = circle->ClosestPoint({0, 3});
    EXPECT_NEAR(p.y, 1.f, 1e-5);

    // A concave L shape still answers point tests correctly on both arms and not in the notch.
    Entity* l = world.CreateEntity("L");
    auto* poly = l->AddComponent<PolygonCollider2D>();
    // Two arms one unit wide, along the bottom and up the left side; the notch is the square from
    // (1, 1) to (3, 3).
    poly->points = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    poly->ShapeChanged();
    EXPECT_TRUE(poly->OverlapPoint({2.5f, 0.5f}));
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 2.5f}));
    EXPECT_FALSE(poly->OverlapPoint({2, 2}));
    // The world query agrees with the collider's own test. The circle of radius 1 at the origin
    // covers neither of these points, so it cannot answer in the polygon's place.
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 2.5f}), poly);
    EXPECT_EQ(Physics2D::OverlapPoint({2, 2}), nullptr);
}

// A sprite's outline can hold a sliver: two of its points closer than Box2D keeps apart. The sliver is
// left out of the body, far from the origin too, and the rest of the outline still touches.
TEST_F(PhysicsTest, ASliverOfAnOutlineIsLeftOutAndTheRestStillTouches) {
    Entity* weapon = world.CreateEntity("weapon");
    weapon->transform().SetPosition({-134, 12, 0});
    Body(weapon, RigidbodyType2D::Kinematic);
    auto* sliver = weapon->AddComponent<PolygonCollider2D>();
    // The last two points are 0.0001 apart, which makes the triangle too thin to become a shape.
    sliver->points = {{0, 0}, {1, 0}, {1, 0.0001f}};
    sliver->isTrigger = true;
    sliver->ShapeChanged();
    auto* blade = weapon->AddComponent<PolygonCollider2D>();
    blade->points = {{0, 0}, {1, 0}, {1, 0.2f}, {0, 0.2f}};
    blade->isTrigger = true;
    blade->ShapeChanged();
    // In world space the blade covers x -134 to -133 and y 12 to 12.2, so the door's centre lies
    // right in it.
    Entity* door = Box("door", {-133.5f, 12.1f}, {0.5f, 0.5f}, true);
    auto* doorProbe = door->AddComponent<ContactProbe>();
    Steps(2);
    // Exactly one enter: the blade is met although the sliver on the same body gave no shape.
    EXPECT_EQ(doorProbe->triggerEnter, 1);
}

TEST_F(PhysicsTest, ColliderOnAChildMovesWithItsBodyAndTurnsWithIt) {
    Entity* player = Box("player", {0, 0}, {1, 1});
    Rigidbody2D* rb = Body(player);
    // The weapon gets no body of its own, so its collider has to find the player's body above it.
    Entity* weapon = world.CreateEntity("weapon", player);
    weapon->transform().SetLocalPosition({1, 0, 0});
    auto* blade = weapon->AddComponent<BoxCollider2D>();
    blade->size = {1, 0.2f};
    blade->isTrigger = true;
    // The door's lower edge is at y = 1.25. The blade lies flat at y = 0 and the player's top is
    // at 0.5, so nothing touches yet.
    Entity* door = Box("door", {0, 1.5f}, {0.5f, 0.5f}, true);
    auto* doorProbe = door->AddComponent<ContactProbe>();
    Steps(2);
    EXPECT_EQ(doorProbe->triggerEnter, 0);
    // Turning the weapon up puts it into the door.
    weapon->transform().SetLocalPosition({0, 1, 0});
    // Upright, the blade spans y 0.5 to 1.5 and reaches 0.25 into the door. Moved up but not
    // turned it would end at 1.1 and miss, so the enter shows that the rotation arrives too.
    weapon->transform().SetLocalRotation(90);
    Steps(1);
    EXPECT_EQ(doorProbe->triggerEnter, 1);
    EXPECT_EQ(doorProbe->enteredBy, std::vector<std::string>{"weapon"});
    EXPECT_EQ(blade->attachedRigidbody(), rb);
}

// The body a collider moves with follows bodies coming, going and switching on and off above it, and
// moves to other parents; a trigger meets a static wall only while it has one.
TEST_F(PhysicsTest, AttachedBodyFollowsBodiesAndParents) {
    // Cart, handle, crate and wall all sit at the origin, so changing parents alters which body
    // the crate has and not what it overlaps.
    Entity* cart = world.CreateEntity("cart");
    Rigidbody2D* cartBody = Body(cart, RigidbodyType2D::Kinematic);
    Entity* handle = world.CreateEntity("handle");
    Entity* crate = Box("crate", {0, 0}, {1, 1}, /*trigger=*/true);
    crate->transform().SetParent(&handle->transform());
    auto* probe = crate->AddComponent<ContactProbe>();
    Box("wall", {0, 0}, {2, 2});
    auto* box = crate->GetComponent<BoxCollider2D>();
    Steps(1);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_EQ(probe->triggerEnter, 0) << "two static colliders never meet";

    Rigidbody2D* own = nullptr;
    // The cases build on each other: each starts from the state the one before it left, so their
    // order matters. Expected is a function because own is still null while the table is made.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<Rigidbody2D*()> expected;
    } cases[] = {
        {"its parent moves under a body", [&] { handle->transform().SetParent(&cart->transform()); },
         [&] { return cartBody; }},
        {"a body of its own", [&] { own = Body(crate, RigidbodyType2D::Kinematic); }, [&] { return own; }},
        {"its own switched off", [&] { own->SetEnabled(false); }, [&] { return cartBody; }},
        {"the one above switched off", [&] { cartBody->SetEnabled(false); }, [] { return nullptr; }},
        {"and on again", [&] { cartBody->SetEnabled(true); }, [&] { return cartBody; }},
        {"moved out from under it", [&] { crate->transform().SetParent(nullptr); }, [] { return nullptr; }},
        {"its own back on", [&] { own->SetEnabled(true); }, [&] { return own; }},
        {"its own destroyed", [&] { world.Destroy(own); }, [] { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Asked before and after the step: the attached body changes with the call itself, and the
        // step must not change it back.
        EXPECT_EQ(box->attachedRigidbody(), c.expected());
        Steps(1);
        EXPECT_EQ(box->attachedRigidbody(), c.expected());
    }
    // The crate goes from no body to one in the first, fifth and seventh cases. Passing straight
    // from cartBody to own and back leaves the pair with the wall standing, so those changes add
    // no enter.
    EXPECT_EQ(probe->triggerEnter, 3) << "entered on each of the three times it gained a body";
}

}  // namespace
}  // namespace mh
