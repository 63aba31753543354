#include "platform/runtime/World.h"

#include <algorithm>
#include <memory>

#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"

namespace mh {

namespace {
World* g_current = nullptr;
}

World::World() : persistent_(std::make_unique<Scene>()) {
    previous_ = g_current;
    g_current = this;
    persistent_->name = "Persistent";
    persistent_->handle = 0;
    persistent_->isLoaded = true;
    auto first = std::make_unique<Scene>();
    first->name = "Untitled";
    first->handle = nextSceneHandle_++;
    first->isLoaded = true;
    activeScene_ = first.get();
    scenes_.push_back(std::move(first));
}

World::~World() {
    // Every component hears OnDisable, then OnDestroy, before anything is freed, so singletons and
    // subscriptions unwind while their neighbours still exist. The hooks may still destroy (nothing to
    // wait for: everything goes) or add components and entities, which the next pass unwinds in turn.
    HookScope scope(*this);
    World* current = g_current;
    g_current = this;  // hooks that reach for the current world find the one that is going
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < components_.size(); ++i)
            if (components_[i]->live_) ComponentStoppedLive(*components_[i]);
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i];
            if (!c->created_ || c->destroyed_) continue;
            c->destroyed_ = true;
            c->OnDestroy();
            again = true;
        }
    }
    // Routine frames go before the components they belong to, in case their locals' destructors look.
    scheduler_.Clear();
    components_.clear();
    entities_.clear();
    g_current = current == this ? previous_ : current;
}

World& World::Current() {
    return *g_current;
}
bool World::HasCurrent() {
    return g_current != nullptr;
}

// --- Frame loop ---------------------------------------------------------------------------------------

void World::Tick(float unscaledDeltaTime) {
    if (g_current != this) g_current = this;
    input_.ResolveActions();
    inFrame_ = true;
    time_.frameCount += 1;
    time_.unscaledDeltaTime = unscaledDeltaTime;
    time_.deltaTime = unscaledDeltaTime * time_.timeScale;
    time_.smoothDeltaTime = time_.frameCount == 1
                                ? time_.deltaTime
                                : time_.smoothDeltaTime + (time_.deltaTime - time_.smoothDeltaTime) * 0.2f;
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaledDeltaTime;
    scheduler_.now = time_.time;
    scheduler_.frame = time_.frameCount;

    RunStarts();

    if (time_.timeScale > 0 && time_.fixedDeltaTime > 0) {
        accumulator_ += time_.deltaTime;
        int steps = 0;
        while (accumulator_ >= time_.fixedDeltaTime - 1e-7 && steps < maxStepsPerFrame) {
            accumulator_ -= time_.fixedDeltaTime;
            FixedStep();
            ++steps;
        }
        if (steps == maxStepsPerFrame) accumulator_ = std::min<double>(accumulator_, time_.fixedDeltaTime);
    }

    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->live_ && c->started_ && !c->IsDestroyRequested()) c->Update();
    }

    scheduler_.ResumeFrame();

    count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->live_ && c->started_ && !c->IsDestroyRequested()) c->LateUpdate();
    }

    EndOfFrame();
    inFrame_ = false;
}

void World::RunStarts() {
    while (!startQueue_.empty()) {
        std::vector<Component*> queue;
        queue.swap(startQueue_);
        for (Component* c : queue) {
            c->startQueued_ = false;
            if (c->live_ && !c->started_ && !c->IsDestroyRequested()) {
                c->started_ = true;
                c->Start();
            }
        }
    }
}

void World::FixedStep() {
    time_.inFixedStep = true;
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->live_ && c->started_ && !c->IsDestroyRequested()) c->FixedUpdate();
    }
    if (physics_) physics_->Step(time_.fixedDeltaTime);
    time_.inFixedStep = false;
    scheduler_.ResumePhysics();
}

void World::SetApplicationPaused(bool paused) {
    applicationPaused_ = paused;
    HookScope scope(*this);
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i)
        if (components_[i]->live_) components_[i]->OnApplicationPause(paused);
}

// --- Entities -----------------------------------------------------------------------------------------

Entity* DetachedTree::Add(std::string name, Entity* parent) {
    auto e = std::make_unique<Entity>(std::move(name), world_);
    Entity* raw = e.get();
    if (parent) {
        raw->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&raw->transform_);
    }
    entities_.push_back(std::move(e));
    return raw;
}

Entity* World::CreateEntity(std::string name, Entity* parent) {
    DetachedTree tree(this);
    tree.Add(std::move(name), nullptr);
    return Attach(std::move(tree), parent, nullptr);
}

Entity* World::Instantiate(const Prefab& prefab, Entity* parent) {
    return prefab.Instantiate(*this, parent);
}

Entity* World::Instantiate(const Prefab& prefab, Vector3 position, float rotation, Entity* parent) {
    // Placed while still detached, so OnCreate and OnEnable already see where the copy stands.
    DetachedTree tree(this);
    std::vector<std::string> errors;
    Entity* root = prefab.BuildInto(tree, nullptr, errors);
    if (!root) {
        for (auto& e : errors)
            Log::Error(e);
        return nullptr;
    }
    Transform& t = root->transform_;
    t.localPosition_ = parent ? parent->transform_.InverseTransformPoint(position) : position;
    t.localRotation_ = rotation - (parent ? parent->transform_.rotation() : 0.f);
    return Attach(std::move(tree), parent);
}

// Takes ownership of a whole detached tree: every entity in it is registered; links inside the tree stay.
void World::RegisterTree(Entity& e, Scene* scene) {
    e.attached_ = true;
    e.scene_ = scene;
    for (auto& c : e.components_) {
        c->entity_ = &e;
        components_.push_back(c.get());
    }
    for (Transform* child : e.transform_.children_)
        RegisterTree(child->entity(), scene);
}

void World::CreateTree(Entity& e) {
    for (size_t i = 0; i < e.components_.size(); ++i) {
        Component* c = e.components_[i].get();
        if (!c->created_) {
            c->created_ = true;
            c->OnCreate();
        }
    }
    for (size_t i = 0; i < e.transform_.children_.size(); ++i)
        CreateTree(e.transform_.children_[i]->entity());
}

void World::EnableTree(Entity& e) {
    if (!e.activeInHierarchy_ || e.IsDestroyRequested()) return;
    for (size_t i = 0; i < e.components_.size(); ++i) {
        Component* c = e.components_[i].get();
        if (c->enabled_ && !c->live_ && c->created_ && !c->IsDestroyRequested()) ComponentBecameLive(*c);
    }
    for (size_t i = 0; i < e.transform_.children_.size(); ++i)
        EnableTree(e.transform_.children_[i]->entity());
}

namespace {
void CollectTree(Entity& e, std::vector<Entity*>& out) {
    out.push_back(&e);
    for (Transform* c : e.transform().children())
        CollectTree(c->entity(), out);
}

// ActivationChanged's lists, one pair per depth of nested calls (a hook may switch other entities on or off
// from inside), kept for their room: switching pooled copies on and off allocates nothing. Main thread only,
// like the world.
struct ActivationLists {
    std::vector<Entity*> tree;
    std::vector<std::pair<Entity*, bool>> changes;
};
std::vector<std::unique_ptr<ActivationLists>> g_activationLists;
size_t g_activationDepth = 0;
}  // namespace

Entity* World::Attach(DetachedTree detached, Entity* parent, Scene* scene) {
    Entity* r = detached.root();
    if (!r) return nullptr;
    if (!scene) scene = parent ? parent->scene_ : activeScene_;
    std::vector<DetachedTree> one;
    one.push_back(std::move(detached));
    AttachTrees(one, parent, scene);
    return r;
}

void World::AttachAll(std::vector<DetachedTree> trees, Scene* scene) {
    AttachTrees(trees, nullptr, scene);
}

void World::AttachTrees(std::vector<DetachedTree>& trees, Entity* parent, Scene* scene) {
    if (!scene) scene = activeScene_ ? activeScene_ : persistent_.get();
    std::vector<Entity*> roots;
    for (auto& t : trees) {
        Entity* r = t.root();
        if (!r) continue;
        roots.push_back(r);
        for (auto& e : t.entities_)
            entities_.push_back(std::move(e));
        t.entities_.clear();
        RegisterTree(*r, scene);
        if (parent) {
            r->transform_.parent_ = &parent->transform_;
            parent->transform_.children_.push_back(&r->transform_);
        } else {
            scene->roots.push_back(r);
        }
        MarkChanged(*r);
        std::vector<Entity*> tree;
        CollectTree(*r, tree);
        for (Entity* e : tree) {
            Entity* p = e->parent();
            e->activeInHierarchy_ = e->activeSelf_ && (!p || p->activeInHierarchy_);
        }
    }
    HookScope scope(*this);
    for (Entity* r : roots)
        CreateTree(*r);
    for (Entity* r : roots)
        EnableTree(*r);
    // Made under a parent that is on its way out (an OnDisable or OnDestroy spawning a child): it goes too.
    if (parent && parent->IsDestroyRequested())
        for (Entity* r : roots)
            Destroy(r);
    if (physics_) {
        for (Entity* r : roots) {
            std::vector<Entity*> tree;
            CollectTree(*r, tree);
            for (Entity* e : tree)
                if (e->activeInHierarchy_) physics_->OnEntityActivation(*e, true);
        }
    }
}

void World::OnComponentAdded(Component& c) {
    components_.push_back(&c);
    MarkChanged(*c.entity_);
    HookScope scope(*this);
    // Added to an entity that is on its way out: it is created, never enabled, and goes with it.
    if (c.entity_->IsDestroyRequested()) c.MarkDestroyRequested();
    c.created_ = true;
    c.OnCreate();
    if (c.enabled_ && c.entity_->activeInHierarchy_ && !c.live_ && !c.IsDestroyRequested())
        ComponentBecameLive(c);
}

void World::ComponentBecameLive(Component& c) {
    c.live_ = true;
    MarkChanged(*c.entity_);
    c.OnEnable();
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
}

void World::ComponentStoppedLive(Component& c) {
    c.live_ = false;
    MarkChanged(*c.entity_);
    c.OnDisable();
}

void World::ActivationChanged(Entity& root) {
    // Recompute activeInHierarchy below root; then, in tree order, disable what went dark and enable
    // what lit up. The hooks may add components to these entities, so the lists are walked by index.
    HookScope scope(*this);
    MarkChanged(root);
    if (g_activationDepth == g_activationLists.size())
        g_activationLists.push_back(std::make_unique<ActivationLists>());
    ActivationLists& lists = *g_activationLists[g_activationDepth];
    struct Nested {
        Nested() { ++g_activationDepth; }
        ~Nested() { --g_activationDepth; }
    } nested;
    std::vector<Entity*>& tree = lists.tree;
    std::vector<std::pair<Entity*, bool>>& changes = lists.changes;
    tree.clear();
    changes.clear();
    CollectTree(root, tree);
    for (Entity* e : tree) {
        Entity* p = e->parent();
        bool now = e->activeSelf_ && (!p || p->activeInHierarchy_);
        if (now != e->activeInHierarchy_) {
            e->activeInHierarchy_ = now;
            changes.emplace_back(e, now);
        }
    }
    for (auto& [e, active] : changes) {
        if (!active) {
            for (size_t i = 0; i < e->components_.size(); ++i) {
                Component* c = e->components_[i].get();
                if (c->live_) ComponentStoppedLive(*c);
                scheduler_.StopAll(c);
            }
            if (physics_) physics_->OnEntityActivation(*e, false);
        }
    }
    for (auto& [e, active] : changes) {
        if (active && !e->IsDestroyRequested()) {
            if (physics_) physics_->OnEntityActivation(*e, true);
            for (size_t i = 0; i < e->components_.size(); ++i) {
                Component* c = e->components_[i].get();
                // An earlier OnEnable may have switched this entity off again.
                if (!e->activeInHierarchy_) break;
                if (c->enabled_ && c->created_ && !c->live_ && !c->IsDestroyRequested())
                    ComponentBecameLive(*c);
            }
        }
    }
}

void World::MarkChanged(Entity& entity) {
    for (Entity* e = &entity; e; e = e->parent())
        ++e->subtreeVersion_;
}

void World::ReparentHook(Entity& entity, Entity* oldParent, Entity* newParent) {
    MarkChanged(entity);  // and the old ancestors
    if (newParent) MarkChanged(*newParent);
    if (!entity.attached_) return;
    if (physics_) physics_->OnReparent(entity);
    Scene* scene = entity.scene_;
    if (!oldParent && scene) std::erase(scene->roots, &entity);
    if (!newParent && scene) scene->roots.push_back(&entity);
    if (newParent && newParent->scene_ != entity.scene_) {
        std::vector<Entity*> tree;
        CollectTree(entity, tree);
        for (Entity* e : tree)
            e->scene_ = newParent->scene_;
    }
}

void World::Destroy(Entity* entity) {
    if (!entity || entity->IsDestroyRequested()) return;
    MarkChanged(*entity);
    std::vector<Entity*> tree;
    CollectTree(*entity, tree);
    for (Entity* e : tree) {
        e->MarkDestroyRequested();
        for (auto& c : e->components_)
            c->MarkDestroyRequested();
    }
    destroyQueue_.push_back(entity);
    if (!WorkWaits()) EndOfFrame();
}

void World::Destroy(Component* component) {
    if (!component || component->IsDestroyRequested()) return;
    component->MarkDestroyRequested();
    MarkChanged(component->entity());
    componentDestroyQueue_.push_back(component);
    if (!WorkWaits()) EndOfFrame();
}

void World::Flush() {
    if (!WorkWaits()) EndOfFrame();
}

void World::DestroyNow(Entity* root) {
    // Runs only inside EndOfFrame, so whatever the hooks destroy waits in the queue. They may add
    // components to these entities, so the lists are walked by index.
    std::vector<Entity*> tree;
    CollectTree(*root, tree);
    for (Entity* e : tree) {
        e->MarkDestroyRequested();
        for (size_t i = 0; i < e->components_.size(); ++i) {
            Component* c = e->components_[i].get();
            c->MarkDestroyRequested();
            if (c->live_) ComponentStoppedLive(*c);
        }
    }
    for (Entity* e : tree) {
        if (physics_ && e->activeInHierarchy_) physics_->OnEntityActivation(*e, false);
        for (size_t i = 0; i < e->components_.size(); ++i) {
            Component* c = e->components_[i].get();
            if (c->created_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->OnDestroy();
            }
            scheduler_.StopAll(c);
            scheduler_.CancelInvokes(c);
        }
    }
    if (Entity* p = root->parent()) {
        MarkChanged(*p);
        std::erase(p->transform_.children_, &root->transform_);
        root->transform_.parent_ = nullptr;
    } else if (root->scene_) {
        std::erase(root->scene_->roots, root);
    }
    for (Entity* e : tree)
        e->attached_ = false;
    componentsDirty_ = true;
}

void World::EndOfFrame() {
    // Scene loads may ask for destruction and destruction for scene loads (OnDestroy loading a scene):
    // loop until both are quiet. Hooks that run meanwhile only add to the queues.
    HookScope scope(*this);
    do {
        ProcessDestroys();
        std::vector<SceneRequest> requests;
        requests.swap(sceneRequests_);
        for (auto& r : requests) {
            if (r.load) {
                DoLoadScene(r.name, r.mode);
            } else if (Scene* s = GetScene(r.name)) {
                DoUnloadScene(s);
            }
        }
    } while (!destroyQueue_.empty() || !componentDestroyQueue_.empty() || !sceneRequests_.empty());
}

void World::ProcessDestroys() {
    // Destruction may ask for more destruction (OnDestroy destroying a neighbour): loop until quiet.
    // Nothing is freed before the loop ends, so every entity still queued can be looked at.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            if (c->live_) ComponentStoppedLive(*c);
            if (c->created_ && !c->destroyed_) {
                c->destroyed_ = true;
                c->OnDestroy();
            }
            scheduler_.StopAll(c);
            scheduler_.CancelInvokes(c);
        }
        if (!comps.empty()) {
            auto doomed = [&](Component* c) {
                return std::find(comps.begin(), comps.end(), c) != comps.end();
            };
            std::erase_if(components_, doomed);
            std::erase_if(startQueue_, doomed);
            for (Component* c : comps) {
                MarkChanged(*c->entity_);
                auto& list = c->entity_->components_;
                std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            }
        }
        std::vector<Entity*> ents;
        ents.swap(destroyQueue_);
        for (Entity* e : ents)
            if (e->attached_) DestroyNow(e);
    }
    if (componentsDirty_) {
        componentsDirty_ = false;
        std::erase_if(components_, [](Component* c) { return !c->entity_->attached_; });
        std::erase_if(startQueue_, [](Component* c) { return !c->entity_->attached_; });
        std::erase_if(entities_, [](const std::unique_ptr<Entity>& e) { return !e->attached_; });
    }
}

Entity* World::FindWithTag(std::string_view tag) const {
    for (auto& e : entities_)
        if (e->attached_ && e->activeInHierarchy_ && !e->IsDestroyRequested() && e->tag_ == tag)
            return e.get();
    return nullptr;
}

// --- Scenes -------------------------------------------------------------------------------------------

void World::LoadScene(std::string_view name, LoadSceneMode mode) {
    sceneRequests_.push_back({std::string(name), true, mode});
    if (!WorkWaits()) EndOfFrame();
}

void World::UnloadScene(std::string_view name) {
    sceneRequests_.push_back({std::string(name), false, LoadSceneMode::Additive});
    if (!WorkWaits()) EndOfFrame();
}

Scene* World::GetScene(std::string_view name) {
    for (auto& s : scenes_)
        if (s->name == name) return s.get();
    return nullptr;
}

void World::DoUnloadScene(Scene* scene) {
    // DestroyNow takes each root out of the list; roots that the hooks add meanwhile (an OnDestroy
    // spawning into the active scene) belong to the scene too and go the same way.
    while (!scene->roots.empty()) {
        Entity* r = scene->roots.front();
        DestroyNow(r);
        std::erase(scene->roots, r);  // in case its scene link ever disagreed with the list
    }
    ProcessDestroys();
    scene->isLoaded = false;
    if (activeScene_ == scene) activeScene_ = nullptr;
    std::erase_if(scenes_, [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
    if (!activeScene_ && !scenes_.empty()) activeScene_ = scenes_.front().get();
}

void World::DoLoadScene(const std::string& name, LoadSceneMode mode) {
    const SceneAsset* asset = SceneAsset::Find(name);
    if (!asset) {
        Log::Error("Scene " + name + " could not be loaded");
        return;
    }
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            old.push_back(s.get());
        for (Scene* s : old)
            DoUnloadScene(s);
    }
    auto scene = std::make_unique<Scene>();
    scene->name = name;
    scene->handle = nextSceneHandle_++;
    scene->isLoaded = true;
    Scene* s = scene.get();
    scenes_.push_back(std::move(scene));
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = s;
    asset->Populate(*this, *s);
}

}  // namespace mh
