// Triggers: who meets whom, when enter and stay are called, in which order, and what a handler may do.
// Pieces of ammunition are the hard case: small kinematic triggers that code moves fast across thin walls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/Physics2D.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// Lists the trigger calls its entity receives, and may act on an enter.
class TriggerProbe : public Component {
public:
    std::vector<std::string> entered;
    int stays = 0;
    std::function<void()> onEnter;
    void OnTriggerEnter(Collider2D& other) override {
        entered.push_back(other.name());
        if (onEnter) onEnter();
    }
    void OnTriggerStay(Collider2D&) override { ++stays; }
};

class TriggerTest : public test::WorldTest {
protected:
    ~TriggerTest() override {
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b)
                Physics2D::IgnoreLayerCollision(a, b, false);
    }
    Entity* Box(const char* name, Vector2 at, Vector2 size, bool trigger = false) {
        Entity* e = world.CreateEntity(name);
        e->transform().SetPosition(Vector3(at));
        auto* box = e->AddComponent<BoxCollider2D>();
        box->size = size;
        box->isTrigger = trigger;
        box->ShapeChanged();
        return e;
    }
    // A piece of ammunition: a kinematic body with a trigger circle of 0.2 units.
    Entity* Bullet(const char* name, Vector2 at) {
        Entity* e = world.CreateEntity(name);
        e->transform().SetPosition(Vector3(at));
        e->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        auto* circle = e->AddComponent<CircleCollider2D>();
        circle->radius = 0.1f;
        circle->isTrigger = true;
        return e;
    }
    static TriggerProbe* Probe(Entity* e) { return e->AddComponent<TriggerProbe>(); }
    // Physics steps are 0.02 s; frames of 0.02 s give one step each.
    void Steps(int n) { RunFrames(n, 0.02f); }
};

// A 0.25-thick wall across the flight of a bullet, however the bullet is moved between two steps.
TEST_F(TriggerTest, AFastBulletHitsAThinWallOnTheWayButNothingItOnlyPassesBy) {
    auto movePosition = [this](float by) {
        return [this, by](Entity* b) {
            b->GetComponent<Rigidbody2D>()->MovePosition(b->transform().position().xy() + Vector2{by, 0});
            Steps(1);
        };
    };
    struct Case {
        const char* what;
        float y;
        std::function<void(Entity*)> step;  // moves the bullet and runs one physics step
        size_t enters;
    } cases[] = {
        {"MovePosition 0.4 a step", 0, movePosition(0.4f), 1},
        {"MovePosition 1.5 a step", 0, movePosition(1.5f), 1},
        {"a velocity of 80 units a second", 0,
         [this](Entity* b) {
             b->GetComponent<Rigidbody2D>()->SetVelocity({80, 0});
             Steps(1);
         },
         1},
        {"moved by code 0.35 a frame, two frames a step", 0,
         [this](Entity* b) {
             for (int frame = 0; frame < 2; ++frame) {
                 b->transform().SetPosition(b->transform().position() + Vector3{0.35f, 0, 0});
                 RunFrames(1, 0.01f);
             }
         },
         1},
        {"put down beyond it, farther than a body moves in a step", 0,
         [this](Entity* b) {
             b->transform().SetPosition(b->transform().position() + Vector3{3, 0, 0});
             Steps(1);
         },
         0},
        {"flying past its end", 2.15f, movePosition(1.5f), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity* wall = Box("wall", {1, 0}, {0.25f, 4});
        auto* wallProbe = Probe(wall);
        Entity* bullet = Bullet("bullet", {0, c.y});
        auto* bulletProbe = Probe(bullet);
        Steps(1);
        for (int i = 0; i < 8 && bullet->transform().position().x < 3; ++i)
            c.step(bullet);
        ASSERT_GE(bullet->transform().position().x, 3.f);
        EXPECT_EQ(bulletProbe->entered.size(), c.enters);
        EXPECT_EQ(wallProbe->entered.size(), c.enters);
        // Past the wall it no longer touches it.
        int stays = bulletProbe->stays;
        bullet->GetComponent<Rigidbody2D>()->SetVelocity({});
        Steps(2);
        EXPECT_EQ(bulletProbe->stays, stays);
        EXPECT_EQ(bulletProbe->entered.size(), c.enters);
        world.Destroy(wall);
        world.Destroy(bullet);
        world.Flush();
    }
}

// A trigger that starts inside what it meets hears nothing until the next step, then enters, then stays.
TEST_F(TriggerTest, ATriggerMadeInsideAColliderEntersAtTheNextStep) {
    struct Case {
        const char* what;
        bool kinematicWall;
        bool bullet;  // else a static trigger zone
    } cases[] = {
        {"a bullet inside a static wall", false, true},
        {"a bullet inside a kinematic body", true, true},
        {"a static trigger around a kinematic body", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity* wall = Box("wall", {0, 0}, {1, 1});
        if (c.kinematicWall) wall->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        Steps(2);
        Entity* made = c.bullet ? Bullet("made", {0.2f, 0}) : Box("made", {0, 0}, {3, 3}, true);
        auto* probe = Probe(made);
        EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0}, LayerMask::Everything(), false),
                  wall->GetComponent<Collider2D>());
        EXPECT_TRUE(probe->entered.empty());
        Steps(1);
        EXPECT_EQ(probe->entered, std::vector<std::string>{"wall"});
        EXPECT_EQ(probe->stays, 0);
        Steps(2);
        EXPECT_EQ(probe->entered.size(), 1u);
        EXPECT_EQ(probe->stays, 2);
        world.Destroy(wall);
        world.Destroy(made);
        world.Flush();
    }
}

TEST_F(TriggerTest, AStaticTriggerMeetsAKinematicBodyEachTimeItComesIn) {
    Entity* zone = Box("zone", {0, 0}, {2, 2}, true);
    auto* zoneProbe = Probe(zone);
    Entity* cart = Box("cart", {-3, 0}, {0.5f, 0.5f});
    auto* body = cart->AddComponent<Rigidbody2D>();
    body->bodyType = RigidbodyType2D::Kinematic;
    body->SetVelocity({5, 0});
    Steps(50);  // through the zone and out, to x = 2
    EXPECT_EQ(zoneProbe->entered, std::vector<std::string>{"cart"});
    int stays = zoneProbe->stays;
    EXPECT_GT(stays, 20);
    body->SetVelocity({});
    Steps(2);
    EXPECT_EQ(zoneProbe->stays, stays);
    body->SetVelocity({-5, 0});
    Steps(10);  // back in
    EXPECT_EQ(zoneProbe->entered, (std::vector<std::string>{"cart", "cart"}));
    EXPECT_GT(zoneProbe->stays, stays);
}

// The calls of one step go pair by pair in the order the colliders came into the simulation, and a handler
// may switch off or destroy either side: what is gone hears nothing more.
TEST_F(TriggerTest, HandlersMaySwitchOffOrDestroyEitherSideInRegistrationOrder) {
    Entity* wall = Box("wall", {0, 0}, {1, 4});
    auto* wallProbe = Probe(wall);
    Entity* hider = Bullet("hider", {-2, 1.5f});
    Entity* destroyer = Bullet("destroyer", {-2, 0.5f});
    Entity* wrecker = Bullet("wrecker", {-2, -0.5f});
    Entity* last = Bullet("last", {-2, -1.5f});
    Probe(hider)->onEnter = [hider] { hider->SetActive(false); };
    Probe(destroyer)->onEnter = [destroyer] { destroyer->world().Destroy(destroyer); };
    Probe(wrecker)->onEnter = [wall, done = false]() mutable {
        if (!done) wall->SetActive(false);
        done = true;
    };
    auto* lastProbe = Probe(last);
    Steps(1);
    for (Entity* b : {hider, destroyer, wrecker, last})
        b->transform().SetPosition(b->transform().position() + Vector3{2, 0, 0});
    Steps(1);
    EXPECT_EQ(wallProbe->entered, (std::vector<std::string>{"hider", "destroyer", "wrecker"}));
    EXPECT_TRUE(lastProbe->entered.empty()) << "the wall was switched off before its pair came";
    Steps(2);
    EXPECT_EQ(lastProbe->stays, 0);

    // Back on, the wall meets what stands in it as new, after what was there before it came back.
    wall->SetActive(true);
    Steps(1);
    hider->SetActive(true);
    Steps(1);
    EXPECT_EQ(wallProbe->entered,
              (std::vector<std::string>{"hider", "destroyer", "wrecker", "wrecker", "last", "hider"}));
    EXPECT_EQ(lastProbe->entered, std::vector<std::string>{"wall"});
}

TEST_F(TriggerTest, IgnoredLayersNeverMeetAndTheMatrixAppliesFromTheNextStep) {
    Entity* wall = Box("wall", {0, 0}, {1, 1});
    wall->SetLayer(10);
    Physics2D::IgnoreLayerCollision(8, 10);
    Entity* bullet = Bullet("bullet", {0, 0});
    bullet->SetLayer(8);
    auto* probe = Probe(bullet);
    Steps(3);
    EXPECT_TRUE(probe->entered.empty());
    EXPECT_EQ(probe->stays, 0);
    Physics2D::IgnoreLayerCollision(8, 10, false);
    Steps(2);
    EXPECT_EQ(probe->entered, std::vector<std::string>{"wall"});
    EXPECT_EQ(probe->stays, 1);
    Physics2D::IgnoreLayerCollision(8, 10);
    Steps(2);
    EXPECT_EQ(probe->entered.size(), 1u);
    EXPECT_EQ(probe->stays, 1);
}

// A collider made of several convex pieces is one side of one pair, whichever of its pieces touch.
TEST_F(TriggerTest, AConcaveTriggerIsEnteredOnceWhileABodyCrossesItsPieces) {
    Entity* l = world.CreateEntity("L");
    auto* poly = l->AddComponent<PolygonCollider2D>();
    poly->points = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    poly->isTrigger = true;
    poly->ShapeChanged();
    auto* probe = Probe(l);
    Entity* bullet = Bullet("bullet", {2.5f, 0.5f});
    Steps(2);
    ASSERT_EQ(probe->entered, std::vector<std::string>{"bullet"});
    // Along the bottom arm into the corner, then up the other arm.
    for (Vector2 to : {Vector2{1.5f, 0.5f}, Vector2{0.5f, 0.5f}, Vector2{0.5f, 1.5f}, Vector2{0.5f, 2.5f}}) {
        bullet->transform().SetPosition(Vector3(to));
        Steps(1);
    }
    EXPECT_EQ(probe->entered.size(), 1u);
    EXPECT_EQ(probe->stays, 5);
    bullet->transform().SetPosition({2, 2, 0});  // in the notch
    Steps(1);
    EXPECT_EQ(probe->stays, 5);
}

// Queries between steps see a moving trigger where code put it, and a kinematic body carrying only
// triggers moves as Box2D moves kinematic bodies, before and after it gets a solid collider.
TEST_F(TriggerTest, KinematicTriggerBodiesMoveAndAnswerQueriesLikeAnyBody) {
    Entity* bullet = Bullet("bullet", {0, 0});
    auto* rb = bullet->GetComponent<Rigidbody2D>();
    Steps(1);
    bullet->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}), bullet->GetComponent<Collider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_FALSE(Physics2D::OverlapPoint({5, 0}, {}, false)) << "left out with the triggers";
    RaycastHit2D hit = Physics2D::Raycast({3, 0}, {1, 0}, 5);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 1.9f, 1e-4);

    for (bool solid : {false, true}) {
        SCOPED_TRACE(solid ? "with a solid collider" : "triggers only");
        if (solid) bullet->AddComponent<BoxCollider2D>()->size = {0.1f, 0.1f};
        Vector2 from = rb->position();
        rb->SetVelocity({5, 0});
        Steps(10);
        EXPECT_NEAR(rb->position().x - from.x, 1.f, 1e-4);
        EXPECT_EQ(rb->velocity(), Vector2(5, 0));
        EXPECT_EQ(rb->GetMass(), 0.f);
        rb->SetVelocity({});
        rb->MovePosition(from);
        Steps(1);
        EXPECT_NEAR(rb->position().x, from.x, 1e-4);
        EXPECT_EQ(rb->velocity(), Vector2(0, 0)) << "the move leaves no speed behind";
    }
}

}  // namespace
}  // namespace mh
