/*
 * Checks how entities, components and transforms behave as a tree: searching down, up and across
 * the world, finding children by path, composing placements through parents, and moving entities
 * between parents. The fixture builds the same five-entity tree afresh for each test, so a test
 * may disable, destroy or move parts of it freely. One branch is switched off, which gives the
 * searches something to skip. Expected placements follow one rule: a child's local position is
 * scaled by the parent, then rotated, then shifted.
 */
#include <cmath>

#include "platform/runtime/Entity.h"
#include "platform/runtime/Transform.h"
#include "support/TestWorld.h"

namespace mh {
namespace {

// Deliberately not a Component, so a search for it can match only through the actual class of the
// object found.
class Damageable {
public:
    virtual ~Damageable() = default;
    virtual void Hit() = 0;
};

class Crate : public Component, public Damageable {
public:
    void Hit() override { ++hits; }
    // Shows that a call made through the interface pointer reached this very object.
    int hits = 0;
};

// Carries nothing; it sits on Root and on the inactive Deep, so a search has one hit it should
// return and one it should skip.
class Marker : public Component {};

// Compares each axis with an absolute tolerance. A failure is reported at a line in here, not at
// the caller's.
void ExpectNear(Vector3 actual, Vector3 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

class HierarchyTest : public test::WorldTest {
protected:
    // Root ─ Body ─ Gun (Crate)
    //      └ Hidden (inactive) ─ Deep (Marker)
    HierarchyTest() {
        root = world.CreateEntity("Root");
        body = world.CreateEntity("Body", root);
        gun = world.CreateEntity("Gun", body);
        hidden = world.CreateEntity("Hidden", root);
        deep = world.CreateEntity("Deep", hidden);
        crate = gun->AddComponent<Crate>();
        marker = deep->AddComponent<Marker>();
        rootMarker = root->AddComponent<Marker>();
        // Only Hidden's own flag is cleared. Deep is inactive purely because of its parent, which
        // is the case the searches have to notice.
        hidden->SetActive(false);
    }
    // Plain pointers to what the world created; the fixture never deletes them.
    Entity *root, *body, *gun, *hidden, *deep;
    Crate* crate;
    Marker *marker, *rootMarker;
};

TEST_F(HierarchyTest, ComponentsAreFoundByClassOrInterface) {
    EXPECT_EQ(gun->GetComponent<Crate>(), crate);
    Damageable* d = gun->GetComponent<Damageable>();
    ASSERT_NE(d, nullptr);
    d->Hit();
    EXPECT_EQ(crate->hits, 1);
    EXPECT_EQ(gun->GetComponent<Marker>(), nullptr);
    // Asking a component searches the entity it sits on, so it can find itself.
    EXPECT_EQ(crate->GetComponent<Crate>(), crate);
}

TEST_F(HierarchyTest, ChildSearchSkipsInactiveEntitiesUnlessAsked) {
    EXPECT_EQ(root->GetComponentInChildren<Crate>(), crate);
    EXPECT_EQ(root->GetComponentInChildren<Damageable>(), crate);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), rootMarker);  // the entity itself comes first
    // Starting the search at an inactive entity does not exempt it: Hidden and all below it are
    // still skipped.
    EXPECT_EQ(hidden->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(hidden->GetComponentInChildren<Marker>(true), marker);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
}

TEST_F(HierarchyTest, ParentSearchClimbsFromTheEntityItself) {
    // Deep is inactive and its marker is still found, so unlike the child search this one does not
    // filter by default.
    EXPECT_EQ(deep->GetComponentInParent<Marker>(), marker);
    EXPECT_EQ(gun->GetComponentInParent<Marker>(), rootMarker);
    // The crate is on Gun, below Body, and an upward search never looks down.
    EXPECT_EQ(body->GetComponentInParent<Crate>(), nullptr);
}

TEST_F(HierarchyTest, WorldSearchSkipsInactiveDisabledAndDoomedComponents) {
    EXPECT_EQ(world.FindObjectsOfType<Marker>(), (std::vector<Marker*>{rootMarker}));
    EXPECT_EQ(world.FindObjectsOfType<Marker>(true).size(), 2u);
    EXPECT_EQ(world.FindObjectOfType<Damageable>(), crate);
    crate->SetEnabled(false);
    EXPECT_EQ(world.FindObjectOfType<Crate>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Crate>(true), crate);
    // Enabled again first, so the null result below can come only from Destroy.
    crate->SetEnabled(true);
    world.Destroy(crate);
    // No frame has passed since Destroy, so a doomed component must vanish from searches at once,
    // even from one that includes inactive ones.
    EXPECT_EQ(world.FindObjectOfType<Crate>(true), nullptr);
}

TEST_F(HierarchyTest, ChildrenAreFoundByPath) {
    EXPECT_EQ(root->FindChild("Body/Gun"), gun);
    // Path lookup goes through the inactive Hidden, unlike a component search.
    EXPECT_EQ(root->FindChild("Hidden/Deep"), deep);
    EXPECT_EQ(root->FindChild(""), root);
    EXPECT_EQ(root->FindChild("Gun"), nullptr);  // only direct children at each step
    EXPECT_EQ(root->FindChild("Body/Nothing"), nullptr);
    EXPECT_TRUE(gun->transform().IsChildOf(root->transform()));
    EXPECT_EQ(&deep->transform().root(), &root->transform());
}

TEST_F(HierarchyTest, WorldValuesComposeThroughParents) {
    root->transform().SetLocalPosition({10, 0, 1});
    root->transform().SetLocalRotation(90);
    root->transform().SetLocalScale({2, 2, 1});
    body->transform().SetLocalPosition({1, 0});
    body->transform().SetLocalRotation(30);
    body->transform().SetLocalScale({1, 3, 1});
    gun->transform().SetLocalPosition({0, 1});

    // Body's (1, 0) is doubled by Root to (2, 0), turned 90 degrees to (0, 2) and shifted by (10,
    // 0, 1).
    ExpectNear(body->transform().position(), {10, 2, 1});
    EXPECT_NEAR(body->transform().rotation(), 120, 1e-4);
    ExpectNear(body->transform().lossyScale(), {2, 6, 1});
    // Gun: up 1 in Body's frame is 3 units along Body's rotated y, doubled by Root.
    Vector3 expected = Vector3{10, 2, 1} + math::RotateZ({0, 6, 0}, 120);
    // Turning (0, 6) by 120 degrees gives about (-5.2, -3), so Gun ends near (4.8, -1, 1).
    ExpectNear(gun->transform().position(), expected);

    // World setters have to work back through both parents: for a world rotation of 45 under
    // Body's 120, the local one becomes -75.
    gun->transform().SetPosition({-4, 7, 1});
    ExpectNear(gun->transform().position(), {-4, 7, 1});
    gun->transform().SetRotation(45);
    EXPECT_NEAR(gun->transform().rotation(), 45, 1e-4);
}

TEST_F(HierarchyTest, PointsRoundTripThroughTheTransform) {
    root->transform().SetLocalPosition({3, -2, 0});
    root->transform().SetLocalRotation(-35);
    // Unequal scale above a rotated child is where undoing the steps in the wrong order would
    // show.
    root->transform().SetLocalScale({0.5f, 4, 1});
    body->transform().SetLocalRotation(200);
    body->transform().SetLocalPosition({-1, 2, 0.5f});
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 2, 3}, Vector3{-7.5f, 0.25f, -1}}) {
        // Both directions are tried, since each function must undo the other.
        ExpectNear(gun->transform().InverseTransformPoint(gun->transform().TransformPoint(p)), p);
        ExpectNear(gun->transform().TransformPoint(gun->transform().InverseTransformPoint(p)), p);
    }
    ExpectNear(body->transform().TransformPoint({}), body->transform().position());
}

TEST_F(HierarchyTest, ReparentingKeepsOrDropsTheWorldPlacement) {
    Entity* other = world.CreateEntity("Other");
    other->transform().SetLocalPosition({5, 5, 0});
    other->transform().SetLocalRotation(90);
    other->transform().SetLocalScale({2, 2, 1});
    gun->transform().SetLocalPosition({1, 0, 0});
    body->transform().SetLocalRotation(10);

    // Gun is at about (0.98, 0.17, 0), turned by 10 degrees, when these are taken.
    Vector3 before = gun->transform().position();
    float rotationBefore = gun->transform().rotation();
    gun->transform().SetParent(&other->transform(), true);
    ExpectNear(gun->transform().position(), before);
    EXPECT_NEAR(gun->transform().rotation(), rotationBefore, 1e-4);
    // Other scales by 2, so keeping the world size means Gun's local scale drops to one half on x
    // and y.
    ExpectNear(gun->transform().lossyScale(), {1, 1, 1});
    EXPECT_EQ(gun->parent(), other);
    EXPECT_EQ(body->transform().childCount(), 0u);

    gun->transform().SetParent(&body->transform(), false);
    // With false the local values stay as they were under Other, about (-2.41, 2.01), and the
    // world position changes instead.
    ExpectNear(gun->transform().localPosition(), other->transform().InverseTransformPoint(before));
    EXPECT_EQ(root->FindChild("Body/Gun"), gun);

    // A loop is refused; moving under an inactive parent switches the entity off.
    root->transform().SetParent(&gun->transform());
    EXPECT_EQ(root->parent(), nullptr);
    gun->transform().SetParent(&hidden->transform());
    EXPECT_FALSE(gun->activeInHierarchy());
    EXPECT_FALSE(crate->isActiveAndEnabled());
    // With no parent Gun becomes a root and is active again, because its own flag was never
    // cleared.
    gun->transform().SetParent(nullptr);
    EXPECT_TRUE(crate->isActiveAndEnabled());
    ASSERT_NE(world.activeScene(), nullptr);
    // Exactly one entry: a move must neither forget to list the new root nor list it twice.
    EXPECT_EQ(std::count(world.activeScene()->roots.begin(), world.activeScene()->roots.end(), gun), 1);
}

}  // namespace
}  // namespace mh
