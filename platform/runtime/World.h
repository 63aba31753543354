#pragma once
// The runtime: every loaded scene and its entities, the clock, the scheduler of timed routines, input and
// the frame loop. A backend owns one World and calls Tick once per frame.
//
// One frame (Tick):
//   0. input: the frame's raw device state becomes actions (InputState::ResolveActions)
//   1. clock: scaled and unscaled time advance; the frame count goes up
//   2. Start for every component enabled since the last frame
//   3. physics, zero or more fixed steps from the accumulator (none while the time scale is 0):
//        FixedUpdate → physics step → trigger and collision calls → routines waiting for the step
//   4. Update
//   5. routines waiting for the next frame or for seconds, then due delayed calls
//   6. LateUpdate
//   7. destruction of everything asked to be destroyed this frame; scene loads and unloads asked for
// Drawing follows, outside the world, by the backend.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Time.h"

namespace mh {

class Prefab;

struct Scene {
    std::string name;
    int handle = 0;
    bool isLoaded = false;
    std::vector<Entity*> roots;
};

enum class LoadSceneMode { Single, Additive };

// Entities built outside the world (by the template loader) and not yet part of it. The first one added is
// the root; every other has a parent inside the tree.
class DetachedTree {
public:
    // world may be null for a tree that is only built to be checked.
    explicit DetachedTree(World* world) : world_(world) {}
    Entity* Add(std::string name, Entity* parent);
    Entity* root() const { return entities_.empty() ? nullptr : entities_.front().get(); }
    const std::vector<std::unique_ptr<Entity>>& entities() const { return entities_; }

private:
    friend class World;
    World* world_;
    std::vector<std::unique_ptr<Entity>> entities_;
};

// The physics engine as the world drives it (Box2D, in platform/box2d/). Null means no physics.
class PhysicsStepper {
public:
    virtual ~PhysicsStepper() = default;
    // Advances the simulation and then makes the trigger and collision calls for this step.
    virtual void Step(float dt) = 0;
    // The world tells the physics engine when an entity's activation changes, so its bodies follow.
    virtual void OnEntityActivation(Entity& /*entity*/, bool /*active*/) {}
    // The world tells it before an entity moves to another parent, so colliders below it look for their
    // body again.
    virtual void OnReparent(Entity& /*entity*/) {}
    // Bodies in the simulation (the stats overlay shows it).
    virtual size_t bodyCount() const { return 0; }
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code talks to (the most recently constructed one that is still alive).
    static World& Current();
    static bool HasCurrent();

    // --- Frame loop -------------------------------------------------------------------------------------
    void Tick(float unscaledDeltaTime);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    InputState& input() { return input_; }
    Scheduler& scheduler() { return scheduler_; }
    // The run's random streams (Random.h). SeedRun starts them over from the run's seed.
    RandomStreams& random() { return random_; }
    const RandomStreams& random() const { return random_; }
    void SeedRun(uint64_t seed) { random_.Seed(seed); }
    uint64_t runSeed() const { return random_.runSeed(); }
    void SetPhysics(PhysicsStepper* physics) { physics_ = physics; }
    // Hands the physics engine to the world, which keeps it until every component is gone.
    void AdoptPhysics(std::unique_ptr<PhysicsStepper> physics) {
        ownedPhysics_ = std::move(physics);
        physics_ = ownedPhysics_.get();
    }
    PhysicsStepper* physics() const { return physics_; }
    // Most physics steps a single frame may run, so a long stall cannot snowball.
    int maxStepsPerFrame = 8;
    // Screen size in pixels, set by the backend.
    int screenWidth = 1280;
    int screenHeight = 720;
    // Screen pixels per texel of the game's low-resolution picture (a whole number), set by the backend.
    int screenPixelsPerTexel = 1;
    // Screen pixels in from each edge that a phone's notch, rounded corners or home bar may cover, set by
    // the backend (0 where the whole screen shows). Root canvases lay their elements out inside.
    struct SafeInsets {
        float left = 0, right = 0, top = 0, bottom = 0;
    };
    SafeInsets screenSafeInsets;
    // Screen pixels below the top inset that an advertisement banner keeps for itself (0 without one), set
    // by the game's advertisement manager. Root canvases lay their elements out below it, except the ones
    // that draw the banner (Canvas::coversReservedTop).
    float screenReservedTop = 0;
    // Sends OnApplicationPause to every live component.
    void SetApplicationPaused(bool paused);
    // What the last SetApplicationPaused said (recordings of a run keep it).
    bool applicationPaused() const { return applicationPaused_; }
    bool quitRequested = false;

    // --- Entities ---------------------------------------------------------------------------------------
    // A new empty entity under parent (or at the root of the active scene), active.
    Entity* CreateEntity(std::string name, Entity* parent = nullptr);
    // A copy of an object template. Without a position the template's own root position is kept; with one,
    // the copy stands there (world position and rotation) before its first hook runs.
    Entity* Instantiate(const Prefab& prefab, Entity* parent = nullptr);
    Entity* Instantiate(const Prefab& prefab, Vector3 position, float rotation, Entity* parent = nullptr);
    // Destruction happens at the end of the frame: OnDisable, OnDestroy, then the memory goes. Outside a
    // frame it happens at once, except when asked for by a hook the world is running (a duplicate
    // singleton's OnCreate, an OnDisable during SetActive, an OnDestroy during a scene unload or the
    // world's own teardown): that waits for the next end of frame or Flush, so the world never walks
    // freed entities.
    void Destroy(Entity* entity);
    void Destroy(Component* component);
    // Runs end-of-frame work now (destruction, scene changes); tests and tools call it between frames.
    // Asked for from inside a hook, it does nothing: the work waits for the next end of frame.
    void Flush();

    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_) {
            if (c->IsDestroyRequested() || (!includeInactive && !c->isActiveAndEnabled())) continue;
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_) {
            if (c->IsDestroyRequested() || (!includeInactive && !c->isActiveAndEnabled())) continue;
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    // The first active entity with the tag, or null.
    Entity* FindWithTag(std::string_view tag) const;
    size_t entityCount() const { return entities_.size(); }
    // Every entity of every scene, in the order they were made.
    template <class F>
    void ForEachEntity(F&& f) const {
        for (const auto& e : entities_)
            f(static_cast<const Entity&>(*e));
    }

    // --- Scenes -----------------------------------------------------------------------------------------
    // Scenes are JSON files named "<name>.json" in the scenes folder of the assets. A load asked for
    // inside a frame happens at its end; outside a frame, at once. Single unloads every other scene.
    void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    void UnloadScene(std::string_view name);
    Scene* GetScene(std::string_view name);
    Scene* activeScene() { return activeScene_; }
    void SetActiveScene(Scene* scene) { activeScene_ = scene; }
    // A scene that no load or unload touches: stored records ("GameResources") live here, inactive.
    Scene* persistentScene() { return persistent_.get(); }

    // Makes a detached tree part of the world under parent (or at the root of scene, or of the active
    // scene), then runs OnCreate for all its components and OnEnable for the live ones.
    Entity* Attach(DetachedTree tree, Entity* parent, Scene* scene = nullptr);
    // Attaches several trees as one step: every OnCreate runs before any OnEnable (scene loading).
    void AttachAll(std::vector<DetachedTree> trees, Scene* scene);

private:
    bool applicationPaused_ = false;
    friend class Entity;
    friend class Component;
    friend class Transform;
    void ReparentHook(Entity& entity, Entity* oldParent, Entity* newParent);
    // Moves the subtree version of the entity and every ancestor on.
    static void MarkChanged(Entity& entity);

    void AttachTrees(std::vector<DetachedTree>& trees, Entity* parent, Scene* scene);
    void RunStarts();
    void FixedStep();
    void EndOfFrame();
    void ProcessDestroys();
    void DestroyNow(Entity* entity);
    void RegisterTree(Entity& e, Scene* scene);
    void CreateTree(Entity& e);
    void EnableTree(Entity& e);
    void OnComponentAdded(Component& c);
    void ComponentBecameLive(Component& c);
    void ComponentStoppedLive(Component& c);
    void ActivationChanged(Entity& e);
    void DoLoadScene(const std::string& name, LoadSceneMode mode);
    void DoUnloadScene(Scene* scene);

    TimeState time_;
    InputState input_;
    RandomStreams random_;
    Scheduler scheduler_;
    PhysicsStepper* physics_ = nullptr;
    std::unique_ptr<PhysicsStepper> ownedPhysics_;
    double accumulator_ = 0;
    bool inFrame_ = false;
    // Hooks the world is calling outside the frame's own loops (attaching, adding a component, an
    // activation change, the end of a frame, the teardown): while one runs, destruction and scene changes
    // asked for outside a frame wait instead of happening under the caller's feet.
    int hookDepth_ = 0;
    struct HookScope {
        explicit HookScope(World& w) : world(w) { ++world.hookDepth_; }
        ~HookScope() { --world.hookDepth_; }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;
        World& world;
    };
    bool WorkWaits() const { return inFrame_ || hookDepth_ > 0; }

    std::vector<std::unique_ptr<Entity>> entities_;
    std::vector<Component*> components_;  // every attached component, in the order it was added
    std::vector<Component*> startQueue_;
    std::vector<Entity*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    bool componentsDirty_ = false;

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    int nextSceneHandle_ = 1;
    struct SceneRequest {
        std::string name;
        bool load;
        LoadSceneMode mode;
    };
    std::vector<SceneRequest> sceneRequests_;

    World* previous_ = nullptr;
};

// Shortcuts for game code.
inline void Destroy(Entity* entity) {
    if (entity) entity->world().Destroy(entity);
}
inline void Destroy(Component* component) {
    if (component) component->world().Destroy(component);
}

}  // namespace mh
