/*
 * Turns JSON templates and scenes into entity trees, checking them in full at load time. A load
 * parses the text, builds a throwaway tree without a world, and rejects the asset with logged
 * lines if that build reported anything. A template that passes is also compiled into a plan, from
 * which later copies are made; a scene keeps its JSON and walks it again on each use. All builders
 * work in two passes, entities and components first and fields second, and attach nothing to the
 * world until the whole tree has succeeded. Errors gather in a list that the outermost caller
 * logs.
 */
#include "platform/runtime/Prefab.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/physics/Layers.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/FileBytes.h"
#include "platform/runtime/JsonFieldReader.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace mh {

using nlohmann::json;

// On failure it logs one line, returns false and leaves out as it was, since the assignment
// happens after a successful parse.
bool ParseJsonFile(const AssetFile& file, json& out) {
    std::string text, error;
    if (ReadFileBytes(file.fullPath, kMaxJsonFileBytes, text, error) != FileReadStatus::Read) {
        Log::Error(file.path + ": cannot be read" + (error.empty() ? std::string() : " (" + error + ")"));
        return false;
    }
    try {
        out = json::parse(text);
    } catch (const json::exception& e) {
        // A parse error says the line and column; a number past a double (1e400) is an out_of_range.
        Log::Error(file.path + ": not valid JSON (" + e.what() + ")");
        return false;
    }
    return true;
}

namespace {

bool ParseJsonText(std::string_view path, std::string_view text, json& out) {
    try {
        out = json::parse(text);
    } catch (const json::exception& e) {
        Log::Error(std::string(path) + ": not valid JSON (" + e.what() + ")");
        return false;
    }
    return true;
}

// Taken before the trial build, so a template that is then rejected uses up a number too: ids are
// unique but may have gaps.
int g_nextPrefabId = 1;

// The templates whose trial build is running, outermost first: a nested "template" naming one of them
// would contain itself. Said here, at the reference, so the line names the field.
std::vector<std::string>& TemplatesBeingChecked() {
    // Works as a stack: FromParsed pushes its path before the trial build and pops it afterwards.
    // Being static, it is the same list for the loads that run inside that build.
    static std::vector<std::string> paths;
    return paths;
}

// What one trial build has made so far, against the limits (a scene's builders share one).
struct BuildCount {
    // Includes the entities that nested templates bring, added in one step from entityCount().
    int entities = 0;
    int depth = 0;  // the deepest level reached, 1 for a root
};

// Builds entity trees from template nodes in two passes: first every entity and component, then the
// fields, so references may point anywhere in the tree.
class TreeBuilder {
public:
    // Keeps references to the tree, the errors and the count, and later pointers into the JSON, so
    // all of these must outlive the builder and stay where they are.
    TreeBuilder(std::string file, DetachedTree& tree, std::vector<std::string>& errors, BuildCount& count)
        : file_(std::move(file)), tree_(tree), errors_(errors), count_(count) {}

    // level: 1 for a root.
    Entity* BuildNode(const json& node, Entity* parent, const std::string& where, int level = 1) {
        // A null result means this branch was not built, and an error is then on record. The
        // reverse does not hold: a bad tag or component adds an error while the entity is still
        // returned, so callers must look at the errors as well.
        if (!node.is_object()) {
            Error(where, "expected an entity object");
            return nullptr;
        }
        if (level > kMaxTemplateDepth) {
            Error(where, "entities nested more than " + std::to_string(kMaxTemplateDepth) + " levels deep");
            return nullptr;
        }
        // Tested before the entity is added, so exactly kMaxTemplateEntities are allowed and the
        // next one is refused. The same order holds for the depth test above.
        if (count_.entities >= kMaxTemplateEntities) {
            Error(where, "more than " + std::to_string(kMaxTemplateEntities) + " entities");
            return nullptr;
        }
        static const char* const kKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                            "rotation", "scale", "components", "children", "template"};
        // An unknown key is an error like any other and rejects the whole asset, so a misspelt
        // "postion" cannot pass unnoticed.
        for (auto it = node.begin(); it != node.end(); ++it) {
            bool known = false;
            for (const char* k : kKeys)
                known |= it.key() == k;
            if (!known) Error(where + "." + it.key(), "unknown field");
        }

        Entity* e = nullptr;
        if (auto t = node.find("template"); t != node.end()) {
            if (!t->is_string()) {
                Error(where + ".template", "expected the path of a template");
                return nullptr;
            }
            // Recorded without returning, so that further faults in the same node are reported in
            // the same load.
            if (node.contains("components") || node.contains("children"))
                Error(where, "a template reference cannot add components or children");
            const std::string path = t->get<std::string>();
            const auto& checking = TemplatesBeingChecked();
            // Catches loops of any length. If A names B and B names A, the list holds A and B
            // while B is being checked, and B's reference to A is found in it.
            if (std::find(checking.begin(), checking.end(), path) != checking.end()) {
                Error(where + ".template", "template " + path + " contains itself");
                return nullptr;
            }
            // Each template named here loads (and checks itself) first, inside this load.
            if (checking.size() >= size_t(kMaxTemplateDepth)) {
                Error(where + ".template", "templates named inside each other more than " +
                                               std::to_string(kMaxTemplateDepth) + " deep");
                return nullptr;
            }
            std::string missing;
            const Prefab* nested = Assets::LoadMutable<Prefab>(path, &missing);
            if (!nested) {
                Error(where + ".template",
                      "template " + path + " " + (missing.empty() ? "is missing or damaged" : missing));
                return nullptr;
            }
            // Measured before it is copied: a copy past the limits is never built.
            if (level - 1 + nested->depth() > kMaxTemplateDepth) {
                Error(where + ".template", "template " + path + " nests entities more than " +
                                               std::to_string(kMaxTemplateDepth) + " levels deep here");
                return nullptr;
            }
            // Strictly greater, so a nested template may fill the limit exactly: with 90 entities
            // made and a limit of 100, one of 10 fits and one of 11 does not.
            if (count_.entities + nested->entityCount() > kMaxTemplateEntities) {
                Error(where + ".template", "template " + path + " makes more than " +
                                               std::to_string(kMaxTemplateEntities) + " entities here");
                return nullptr;
            }
            // The nested template applies its own fields before this returns, so its references
            // are looked up below its own root and cannot reach into the tree around it.
            e = nested->BuildInto(tree_, parent, errors_);
            if (!e) return nullptr;
            count_.entities += nested->entityCount();
            // The nested root takes this node's level, hence the minus one: a template 2 levels
            // deep placed at level 3 reaches 3 - 1 + 2 = 4.
            count_.depth = std::max(count_.depth, level - 1 + nested->depth());
        } else {
            std::string name = "Entity";
            if (auto n = node.find("name"); n != node.end()) {
                if (n->is_string()) {
                    name = n->get<std::string>();
                } else {
                    Error(where + ".name", "expected a string");
                }
            }
            e = tree_.Add(name, parent);
            ++count_.entities;
            count_.depth = std::max(count_.depth, level);
        }
        // Runs for both branches. On a nested template the values given here replace those of the
        // copied root, and keys left out keep what the copy brought.
        ApplyEntityValues(node, *e, where);

        if (auto comps = node.find("components"); comps != node.end()) {
            if (!comps->is_array()) {
                Error(where + ".components", "expected a list");
            } else {
                for (size_t i = 0; i < comps->size(); ++i)
                    BuildComponent((*comps)[i], *e, where + ".components[" + std::to_string(i) + "]");
            }
        }
        if (auto kids = node.find("children"); kids != node.end()) {
            if (!kids->is_array()) {
                Error(where + ".children", "expected a list");
            } else {
                // A failed child does not make its parent fail. Its error is already recorded, and
                // the siblings are still built so that their faults show up in the same load.
                for (size_t i = 0; i < kids->size(); ++i)
                    if (!BuildNode((*kids)[i], e, where + ".children[" + std::to_string(i) + "]",
                                   level + 1) &&
                        count_.entities >= kMaxTemplateEntities)
                        break;  // one line says it; the rest would only repeat it
            }
        }
        return e;
    }

    // Second pass: every component's fields, resolving references through resolve.
    void ApplyFields(const std::function<Entity*(std::string_view)>& resolve) {
        // Call this once, after every BuildNode whose entities may be referred to; an entity built
        // later could not be found. The resolver is handed to the reader before Fields runs,
        // because that is when the values are read.
        for (auto& p : pending_) {
            JsonFieldReader reader(file_, *p.fields, p.where);
            reader.entityResolver = resolve;
            p.component->Fields(reader);
            reader.CheckUnknownFields();
            for (auto& e : reader.Errors())
                errors_.push_back(e);
        }
    }

private:
    void Error(const std::string& where, const std::string& message) {
        errors_.push_back(file_ + ": " + where + ": " + message);
    }

    void ApplyEntityValues(const json& node, Entity& e, const std::string& where) {
        // A plain entity already has this name from Add. The line matters for a nested template,
        // whose root arrives with a name of its own.
        if (auto v = node.find("name"); v != node.end() && v->is_string()) e.SetName(v->get<std::string>());
        if (auto v = node.find("tag"); v != node.end()) {
            if (v->is_string()) {
                e.SetTag(v->get<std::string>());
            } else {
                Error(where + ".tag", "expected a string");
            }
        }
        if (auto v = node.find("layer"); v != node.end()) {
            // -1 stands for every kind of failure, so a value of the wrong type, a fraction such
            // as 3.5 and a number too large for an int all end in the one message below.
            int layer = -1;
            if (v->is_number_integer()) layer = json_numbers::ToInt(*v).value_or(-1);
            if (v->is_string()) layer = Layers::NameToLayer(v->get<std::string>());
            if (layer < 0 || layer > 31) {
                Error(where + ".layer", "expected a layer number 0 to 31 or a layer name");
            } else {
                e.SetLayer(layer);
            }
        }
        if (auto v = node.find("active"); v != node.end()) {
            if (v->is_boolean()) {
                e.SetActive(v->get<bool>());
            } else {
                Error(where + ".active", "expected true or false");
            }
        }
        Transform& t = e.transform();
        if (auto v = node.find("position"); v != node.end()) {
            // Starts from the present position so that a missing third number keeps z: on a copied
            // root at z = 5, [1, 2] gives (1, 2, 5). Scale is treated the same way.
            Vector3 p = t.localPosition();
            if (ReadVector(*v, p, where + ".position")) t.SetLocalPosition(p);
        }
        if (auto v = node.find("rotation"); v != node.end()) {
            if (std::optional<float> degrees = json_numbers::ToFloat(*v)) {
                t.SetLocalRotation(*degrees);
            } else {
                Error(where + ".rotation", "expected degrees as a number of at most " +
                                               std::to_string(json_numbers::kMaxMagnitude) + " either way");
            }
        }
        if (auto v = node.find("scale"); v != node.end()) {
            Vector3 s = t.localScale();
            if (ReadVector(*v, s, where + ".scale")) t.SetLocalScale(s);
        }
    }

    bool ReadVector(const json& v, Vector3& out, const std::string& where) {
        std::optional<float> c[3];
        // The size test also keeps the loop inside c, which has room for three numbers.
        bool ok = v.is_array() && v.size() >= 2 && v.size() <= 3;
        for (size_t i = 0; ok && i < v.size(); ++i)
            ok = (c[i] = json_numbers::ToFloat(v[i])).has_value();
        if (!ok) {
            Error(where, "expected [x, y] or [x, y, z], numbers of at most " +
                             std::to_string(json_numbers::kMaxMagnitude) + " either way");
            return false;
        }
        // Written only after every number has been accepted, so a bad entry never leaves the
        // vector half changed.
        out.x = *c[0];
        out.y = *c[1];
        if (c[2]) out.z = *c[2];
        return true;
    }

    void BuildComponent(const json& node, Entity& e, const std::string& where) {
        if (!node.is_object()) {
            Error(where, "expected a component object");
            return;
        }
        for (auto it = node.begin(); it != node.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                Error(where + "." + it.key(), "unknown field");
        auto type = node.find("type");
        if (type == node.end() || !type->is_string()) {
            Error(where + ".type", "every component needs a type name");
            return;
        }
        const ComponentInfo* info = ComponentRegistry::Instance().Find(type->get<std::string>());
        if (!info) {
            Error(where + ".type", "unknown component type " + type->get<std::string>());
            return;
        }
        // The component is added even if its "enabled" or "fields" turn out wrong; the recorded
        // error then causes the whole tree to be dropped.
        Component* c = e.AddComponent(info->create());
        if (auto en = node.find("enabled"); en != node.end()) {
            if (en->is_boolean()) {
                c->SetEnabled(en->get<bool>());
            } else {
                Error(where + ".enabled", "expected true or false");
            }
        }
        if (auto f = node.find("fields"); f != node.end()) {
            if (!f->is_object()) {
                Error(where + ".fields", "expected an object of field values");
            } else {
                // Stores a pointer to the field object, not a copy. The JSON must not be moved or
                // changed before ApplyFields.
                pending_.push_back({c, &*f, where + ".fields"});
            }
        }
    }

    struct Pending {
        Component* component;
        const json* fields;
        std::string where;
    };
    std::string file_;
    DetachedTree& tree_;
    std::vector<std::string>& errors_;
    BuildCount& count_;
    std::vector<Pending> pending_;
};

}  // namespace

// --- The plan a checked template is copied from ---------------------------------------------------------

// Each value as the trial build read it from the JSON (which it has checked), so a copy is made without
// looking the keys up again or building the messages' field paths. What can still change after the load
// is looked up on every copy as the JSON walk does it: nested templates, layer names, and everything the
// components' fields refer to.
struct Prefab::PlanNode {
    struct Values {
        int count = 0;  // 0: not given; 2 or 3 numbers
        float v[3] = {0, 0, 0};
    };
    struct ComponentPlan {
        const ComponentInfo* info = nullptr;
        std::string type;
        int enabled = -1;  // -1: not given
        // Points into the JSON the template owns, so the plan is usable only while that JSON is
        // alive and unchanged. Null when no fields were given.
        const json* fields = nullptr;
        std::string where;  // of the fields, for the messages
    };
    std::string where;
    std::string templatePath;  // a nested template, when not empty
    // Kept apart from name, which has a default: a plain entity is always created with name, while
    // a nested root is renamed only when this is set.
    bool hasName = false;
    std::string name = "Entity";
    bool hasTag = false;
    std::string tag;
    bool hasLayer = false;
    int layer = -1;  // a number, or -1 when the layer is named
    std::string layerName;
    // -1 when not given, otherwise 0 or 1, so that a copy can tell "false" from "leave it as it
    // is".
    int active = -1;
    Values position, scale;
    bool hasRotation = false;
    float rotation = 0;
    std::vector<ComponentPlan> components;
    // The nodes hold their children by value, so the plan is one tree with a single owner.
    std::vector<PlanNode> children;
};

namespace {

using PlanNode = Prefab::PlanNode;

// Does no checking of its own: out.v has three places, and ReadVector has already limited the list
// to two or three numbers.
void CompileValues(const json& v, PlanNode::Values& out) {
    out.count = int(v.size());
    for (int i = 0; i < out.count; ++i)
        out.v[i] = v[size_t(i)].get<float>();
}

// node has passed the trial build, so every value has the type it needs.
PlanNode CompileNode(const json& node, const std::string& where) {
    PlanNode plan;
    plan.where = where;
    if (auto t = node.find("template"); t != node.end()) plan.templatePath = t->get<std::string>();
    if (auto v = node.find("name"); v != node.end()) {
        plan.hasName = true;
        plan.name = v->get<std::string>();
    }
    if (auto v = node.find("tag"); v != node.end()) {
        plan.hasTag = true;
        plan.tag = v->get<std::string>();
    }
    if (auto v = node.find("layer"); v != node.end()) {
        plan.hasLayer = true;
        if (v->is_string()) {
            // The name is kept, not its number, so that each copy looks it up afresh.
            plan.layerName = v->get<std::string>();
        } else {
            plan.layer = v->get<int>();
        }
    }
    if (auto v = node.find("active"); v != node.end()) plan.active = v->get<bool>() ? 1 : 0;
    if (auto v = node.find("position"); v != node.end()) CompileValues(*v, plan.position);
    if (auto v = node.find("rotation"); v != node.end()) {
        plan.hasRotation = true;
        plan.rotation = v->get<float>();
    }
    if (auto v = node.find("scale"); v != node.end()) CompileValues(*v, plan.scale);
    if (auto comps = node.find("components"); comps != node.end()) {
        for (size_t i = 0; i < comps->size(); ++i) {
            const json& c = (*comps)[i];
            PlanNode::ComponentPlan component;
            // Indexing a const JSON object with a missing key is undefined behaviour. It is
            // allowed here because BuildComponent has refused every component without a type name.
            component.type = c["type"].get<std::string>();
            component.info = ComponentRegistry::Instance().Find(component.type);
            if (auto en = c.find("enabled"); en != c.end()) component.enabled = en->get<bool>() ? 1 : 0;
            if (auto f = c.find("fields"); f != c.end()) component.fields = &*f;
            component.where = where + ".components[" + std::to_string(i) + "].fields";
            plan.components.push_back(std::move(component));
        }
    }
    if (auto kids = node.find("children"); kids != node.end())
        for (size_t i = 0; i < kids->size(); ++i)
            plan.children.push_back(CompileNode((*kids)[i], where + ".children[" + std::to_string(i) + "]"));
    return plan;
}

// Builds a copy from a plan, as TreeBuilder does from the JSON: entities and components first, then the
// fields.
class PlanBuilder {
public:
    // file is held by reference, unlike in TreeBuilder; it must outlive the builder, as the path_
    // of the Prefab does during BuildInto.
    PlanBuilder(const std::string& file, DetachedTree& tree, std::vector<std::string>& errors)
        : file_(file), tree_(tree), errors_(errors) {}

    Entity* BuildNode(const PlanNode& node, Entity* parent) {
        Entity* e = nullptr;
        if (!node.templatePath.empty()) {
            std::string missing;
            // Fetched again for each copy instead of being stored as a pointer in the plan, so a
            // nested template that is no longer available gives an error here.
            const Prefab* nested = Assets::LoadMutable<Prefab>(node.templatePath, &missing);
            if (!nested) {
                Error(node.where + ".template", "template " + node.templatePath + " " +
                                                    (missing.empty() ? "is missing or damaged" : missing));
                return nullptr;
            }
            e = nested->BuildInto(tree_, parent, errors_);
            if (!e) return nullptr;
        } else {
            e = tree_.Add(node.name, parent);
        }
        // Keeps the order of the JSON walk: the entity's values, then its components, then its
        // children.
        ApplyEntityValues(node, *e);
        for (const PlanNode::ComponentPlan& c : node.components) {
            if (!c.info) {
                Error(node.where + ".type", "unknown component type " + c.type);
                continue;
            }
            Component* component = e->AddComponent(c.info->create());
            if (c.enabled >= 0) component->SetEnabled(c.enabled != 0);
            if (c.fields) pending_.push_back({component, &c});
        }
        // The result may be ignored: a child that fails has added an error, and BuildInto rejects
        // the copy when the list has grown.
        for (const PlanNode& child : node.children)
            BuildNode(child, e);
        return e;
    }

    void ApplyFields(const std::function<Entity*(std::string_view)>& resolve) {
        for (const Pending& p : pending_) {
            // The plan does not hold the field values themselves; the components read them from
            // the JSON again on every copy.
            JsonFieldReader reader(file_, *p.plan->fields, p.plan->where);
            reader.entityResolver = resolve;
            p.component->Fields(reader);
            reader.CheckUnknownFields();
            for (auto& e : reader.Errors())
                errors_.push_back(e);
        }
    }

private:
    void Error(const std::string& where, const std::string& message) {
        errors_.push_back(file_ + ": " + where + ": " + message);
    }

    // Call it only when count is not zero, as x and y are always overwritten. With two numbers z
    // keeps its value.
    static void Apply(const PlanNode::Values& values, Vector3& v) {
        v.x = values.v[0];
        v.y = values.v[1];
        if (values.count == 3) v.z = values.v[2];
    }

    void ApplyEntityValues(const PlanNode& node, Entity& e) {
        if (node.hasName) e.SetName(node.name);
        if (node.hasTag) e.SetTag(node.tag);
        if (node.hasLayer) {
            int layer = node.layerName.empty() ? node.layer : Layers::NameToLayer(node.layerName);
            if (layer < 0 || layer > 31) {
                Error(node.where + ".layer", "expected a layer number 0 to 31 or a layer name");
            } else {
                e.SetLayer(layer);
            }
        }
        if (node.active >= 0) e.SetActive(node.active != 0);
        Transform& t = e.transform();
        if (node.position.count) {
            Vector3 p = t.localPosition();
            Apply(node.position, p);
            t.SetLocalPosition(p);
        }
        if (node.hasRotation) t.SetLocalRotation(node.rotation);
        if (node.scale.count) {
            Vector3 s = t.localScale();
            Apply(node.scale, s);
            t.SetLocalScale(s);
        }
    }

    struct Pending {
        Component* component;
        const PlanNode::ComponentPlan* plan;
    };
    const std::string& file_;
    DetachedTree& tree_;
    std::vector<std::string>& errors_;
    std::vector<Pending> pending_;
};

}  // namespace

// --- Prefab ---------------------------------------------------------------------------------------------

Prefab::Prefab() = default;
// Defined here because PlanNode is a complete type here, which deleting the plan requires.
Prefab::~Prefab() = default;

std::unique_ptr<Prefab> Prefab::LoadFromFile(const AssetFile& file) {
    json j;
    if (!ParseJsonFile(file, j)) return nullptr;
    return FromParsed(file.path, std::move(j));
}

// pseudoPath need not be a file. It appears in messages, supplies the default name and is what a
// nested reference is compared with to find a loop.
std::unique_ptr<Prefab> Prefab::FromJson(std::string_view pseudoPath, std::string_view jsonText) {
    json j;
    if (!ParseJsonText(pseudoPath, jsonText, j)) return nullptr;
    return FromParsed(std::string(pseudoPath), std::move(j));
}

std::unique_ptr<Prefab> Prefab::FromParsed(std::string path, json j) {
    if (!j.is_object()) {
        Log::Error(path + ": expected a JSON object at the top");
        return nullptr;
    }
    auto p = std::unique_ptr<Prefab>(new Prefab());
    // Must come before path is moved away below. "a/slime.json" gives "slime", unless the top
    // object has a "name" string, which then wins.
    p->name_ = std::filesystem::path(path).stem().string();
    if (auto n = j.find("name"); n != j.end() && n->is_string()) p->name_ = n->get<std::string>();
    p->path_ = std::move(path);
    // The JSON gets its final place on the heap before anything is built, since the builder and
    // later the plan keep pointers into it.
    p->json_ = std::make_unique<json>(std::move(j));
    p->id_ = g_nextPrefabId++;

    // A trial build checks every type, field, reference and asset once, here, and measures the template.
    DetachedTree trial(nullptr);
    std::vector<std::string> errors;
    BuildCount count;
    TemplatesBeingChecked().push_back(p->path_);
    TreeBuilder builder(p->path_, trial, errors, count);
    Entity* root = builder.BuildNode(*p->json_, nullptr, "(root)");
    // References are looked up from the root downwards, and only once the whole tree stands, so a
    // component may refer to an entity listed after its own.
    if (root) builder.ApplyFields([root](std::string_view path) { return root->FindChild(path); });
    TemplatesBeingChecked().pop_back();
    // Both tests are needed: a root can exist although something below it failed. All errors are
    // logged, not just the first, so they can be mended together.
    if (!errors.empty() || !root) {
        for (auto& e : errors)
            Log::Error(e);
        return nullptr;
    }
    // Measured once here; templates that nest this one test these totals against the limits before
    // copying it.
    p->entityCount_ = count.entities;
    p->depth_ = count.depth;
    p->rootScale_ = root->transform().localScale();
    // Must follow the error test, because CompileNode reads values without checking their types.
    // BuildInto takes the presence of the plan as the sign that the template has passed.
    p->plan_ = std::make_unique<PlanNode>(CompileNode(*p->json_, "(root)"));
    return p;
}

Entity* Prefab::BuildInto(DetachedTree& tree, Entity* parent, std::vector<std::string>& errors) const {
    // The list may already hold errors from the tree around this one, so success means that it has
    // not grown, not that it is empty.
    size_t before = errors.size();
    auto resolve = [](Entity* root) {
        return [root](std::string_view path) { return root->FindChild(path); };
    };
    if (plan_) {
        PlanBuilder builder(path_, tree, errors);
        Entity* root = builder.BuildNode(*plan_, parent);
        if (!root) return nullptr;
        builder.ApplyFields(resolve(root));
        // After a failure the tree may still hold a partly built branch. The caller has to drop
        // the whole tree, as Instantiate does by returning without attaching it.
        return errors.size() == before ? root : nullptr;
    }
    // Only the template's own trial build runs before the plan exists.
    errors.push_back(path_ + ": copied before it was checked");
    return nullptr;
}

Entity* Prefab::Instantiate(World& world, Entity* parent) const {
    // The copy is built apart from the world and handed over in one piece at the end, so a failed
    // copy leaves no entities there. That is why parent goes to Attach and not to BuildInto.
    DetachedTree tree(&world);
    std::vector<std::string> errors;
    Entity* root = BuildInto(tree, nullptr, errors);
    if (!root) {
        // Only possible if an asset it uses was cleared since the template loaded.
        for (auto& e : errors)
            Log::Error(e);
        return nullptr;
    }
    return world.Attach(std::move(tree), parent);
}

// --- SceneAsset -----------------------------------------------------------------------------------------

SceneAsset::SceneAsset() = default;
SceneAsset::~SceneAsset() = default;

namespace {
bool CheckScene(const std::string& path, const json& j, std::vector<std::string>& errors) {
    if (!j.is_object()) {
        errors.push_back(path + ": expected a JSON object at the top");
        return false;
    }
    // Unknown keys do not stop the build, so faults inside the entities are reported too, but
    // BuildScene returns false at the end because the list is no longer empty.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "entities") errors.push_back(path + ": " + it.key() + ": unknown field");
    auto ents = j.find("entities");
    if (ents == j.end() || !ents->is_array()) {
        errors.push_back(path + ": entities: expected a list of entities");
        return false;
    }
    return true;
}

// Builds every root of the scene into its own tree, then applies all fields; references start with a
// root entity's name ("GameManager/Camera").
bool BuildScene(const std::string& path, const json& j, World* world, std::vector<DetachedTree>& trees,
                std::vector<std::string>& errors) {
    if (!CheckScene(path, j, errors)) return false;
    const json& ents = j["entities"];
    std::vector<Entity*> roots;
    std::vector<std::unique_ptr<TreeBuilder>> builders;
    BuildCount count;
    trees.reserve(trees.size() + ents.size());  // the builders hold on to their trees
    for (size_t i = 0; i < ents.size(); ++i) {
        trees.emplace_back(world);
        builders.push_back(std::make_unique<TreeBuilder>(path, trees.back(), errors, count));
        Entity* r = builders.back()->BuildNode(ents[i], nullptr, "entities[" + std::to_string(i) + "]");
        // Failed roots are stored as null, and the resolver below skips them.
        roots.push_back(r);
        if (!r && count.entities >= kMaxTemplateEntities) break;
    }
    auto resolve = [&roots](std::string_view p) -> Entity* {
        // "GameManager/Camera" splits into the root "GameManager" and the path "Camera" below it;
        // without a slash the root itself is meant. If two roots share a name, the first is used,
        // even when only the second has the child.
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        for (Entity* r : roots)
            if (r && r->name() == first)
                return slash == std::string_view::npos ? r : r->FindChild(p.substr(slash + 1));
        return nullptr;
    };
    // Starts after the last root is built, so that fields in the first root can refer to the last.
    for (auto& b : builders)
        b->ApplyFields(resolve);
    // Looks at the whole list, so callers must pass it in empty, as both do.
    return errors.empty();
}
}  // namespace

std::unique_ptr<SceneAsset> SceneAsset::LoadFromFile(const AssetFile& file) {
    json j;
    if (!ParseJsonFile(file, j)) return nullptr;
    return FromParsed(file.path, std::move(j));
}

std::unique_ptr<SceneAsset> SceneAsset::FromJson(std::string_view pseudoPath, std::string_view jsonText) {
    json j;
    if (!ParseJsonText(pseudoPath, jsonText, j)) return nullptr;
    return FromParsed(std::string(pseudoPath), std::move(j));
}

std::unique_ptr<SceneAsset> SceneAsset::FromParsed(std::string path, json j) {
    std::vector<DetachedTree> trial;
    std::vector<std::string> errors;
    // The trial trees have no world and are dropped on return. The builders that point into j are
    // gone when BuildScene returns, so j can be moved afterwards.
    if (!BuildScene(path, j, nullptr, trial, errors)) {
        for (auto& e : errors)
            Log::Error(e);
        return nullptr;
    }
    auto s = std::unique_ptr<SceneAsset>(new SceneAsset());
    s->path_ = std::move(path);
    s->json_ = std::make_unique<json>(std::move(j));
    return s;
}

const SceneAsset* SceneAsset::Find(std::string_view name) {
    // "cave" becomes "scenes/cave.json".
    return Assets::Load<SceneAsset>("scenes/" + std::string(name) + ".json");
}

void SceneAsset::Populate(World& world, Scene& scene) const {
    std::vector<DetachedTree> trees;
    std::vector<std::string> errors;
    // Repeats the full build and its checks, since the nested templates are looked up anew. On any
    // error the scene receives nothing, not even the roots that were built without fault.
    if (!BuildScene(path_, *json_, &world, trees, errors)) {
        for (auto& e : errors)
            Log::Error(e);
        return;
    }
    world.AttachAll(std::move(trees), &scene);
}

}  // namespace mh
