// murkhold validate, the dungeon's part: every level, room node graph and room template below the asset
// roots, and the node type list. The graph rules are the authoring side's to keep (the builder relies on
// them without checking), so they are checked here, naming the file and the node.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "core/Settings.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/DungeonTools.h"
#include "dungeon/PlacedRoom.h"
#include "dungeon/RoomNodeGraphSO.h"
#include "dungeon/RoomNodeTypeListSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "enemies/EnemyDetailsSO.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {

// Written relative to the asset roots, like the paths AssetsIn returns; it also opens the findings
// of CheckTypeList.
constexpr const char* kTypeListPath = "data/dungeon/RoomNodeTypeList.json";

std::string Cell(Vector2Int c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

// Accepts the general corridor type that graph nodes may carry as well as the two directed ones. A
// null type counts as no corridor.
bool IsCorridorType(const RoomNodeTypeSO* t) {
    return t && (t->isCorridor || t->isCorridorNS || t->isCorridorEW);
}

// One pass over the content. The Check methods load each asset through Load and append to
// findings_, so the report follows the order in which Run calls them. A failed load ends the
// checks of that file only.
class Validator {
public:
    std::vector<std::string> Run() {
        // Levels first: loading a level loads its rooms, and rooms name levels back.
        for (const std::string& path : AssetsIn("data/dungeon/levels", ".json"))
            CheckLevel(path);
        for (const std::string& path : AssetsIn("data/dungeon/graphs", ".json"))
            CheckGraph(path);
        for (const std::string& path : AssetsIn("rooms", ".tmj"))
            CheckTemplate(path);
        CheckTypeList();
        // Moves the list out, so a Validator serves for one run.
        return std::move(findings_);
    }

private:
    void Finding(const std::string& line) { findings_.push_back(line); }

    // Asset paths of the files with that extension in a folder of any asset root, sorted, each once.
    static std::vector<std::string> AssetsIn(const std::string& folder, const std::string& extension) {
        // The set gives the sorting and drops repeats: a file present under the same folder in two
        // roots yields one path, and which copy is read is left to Assets::Load.
        std::set<std::string> found;
        for (const auto& root : Assets::Roots()) {
            // With an error code, a root that lacks the folder gives an empty loop rather than an
            // exception. Only the folder itself is searched, not its subfolders.
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(root / folder, ec))
                if (e.is_regular_file() && e.path().extension() == extension)
                    found.insert(folder + "/" + e.path().filename().string());
        }
        return {found.begin(), found.end()};
    }

    // Loads an asset; what the loader logs about it becomes findings, each naming the file checked (a line
    // about another file names both: the one checked first, then the one it reached).
    template <class T>
    const T* Load(const std::string& path) {
        // Has to exist before the load, because it collects the lines logged during it.
        // Information lines count as well, so a level's note about a music role without a track
        // becomes a finding even though the level loads.
        LogCapture capture;
        const T* asset = Assets::Load<T>(path);
        // A line that already opens with this path is kept as it is. While Level1.json loads, a
        // line starting "rooms/A.tmj:" gets the level's path put in front.
        for (const LogLine& line : capture.Lines())
            Finding(line.text.starts_with(path + ":") ? line.text : path + ": " + line.text);
        // Without this, an asset that fails silently, for instance because its error was logged
        // earlier, would leave no trace in the report.
        if (!asset && capture.Lines().empty())
            Finding(path + ": does not load (see the first error about it)");
        return asset;
    }

    void CheckTypeList() {
        const RoomNodeTypeListSO* list = Load<RoomNodeTypeListSO>(kTypeListPath);
        if (!list) return;
        // Takes a test on a type and tells whether some entry passes it. Null entries are skipped,
        // so the tests may take a reference.
        auto has = [&](auto flag) {
            return std::any_of(list->list.begin(), list->list.end(),
                               [&](const RoomNodeTypeSO* t) { return t && flag(*t); });
        };
        if (!has([](const RoomNodeTypeSO& t) { return t.isEntrance; }))
            Finding(std::string(kTypeListPath) + ": no entrance type");
        if (!has([](const RoomNodeTypeSO& t) { return t.isCorridorNS; }))
            Finding(std::string(kTypeListPath) + ": no north-south corridor type");
        if (!has([](const RoomNodeTypeSO& t) { return t.isCorridorEW; }))
            Finding(std::string(kTypeListPath) + ": no east-west corridor type");
    }

    void CheckLevel(const std::string& path) {
        const DungeonLevelSO* level = Load<DungeonLevelSO>(path);
        if (!level) return;
        if (level->levelName.empty()) Finding(path + ": levelName is empty");
        if (level->roomNodeGraphList.empty()) Finding(path + ": roomNodeGraphList has no room node graphs");
        if (level->roomTemplateList.empty()) Finding(path + ": roomTemplateList has no room templates");
        // Covers this level's list only, while guids_ spans all templates checked. The first
        // holder of a guid stays in the map and later ones are reported against it, so a template
        // listed twice is reported against itself.
        std::map<std::string, const RoomTemplateSO*> guids;
        std::set<const RoomNodeTypeSO*> types;
        for (const RoomTemplateSO* t : level->roomTemplateList) {
            if (!t) continue;
            // May insert null for a template without a type, which is why the two searches below
            // test the pointer.
            types.insert(t->roomNodeType);
            auto [it, added] = guids.try_emplace(t->guid, t);
            if (!added)
                Finding(path + ": " + t->path + " has the guid of " + it->second->path + " (\"" + t->guid +
                        "\")");
        }
        bool hasNS = std::any_of(types.begin(), types.end(), [](auto* t) { return t && t->isCorridorNS; });
        bool hasEW = std::any_of(types.begin(), types.end(), [](auto* t) { return t && t->isCorridorEW; });
        // Holds graph path plus missing type, so ten nodes that lack the same template give one
        // finding, naming the first of them.
        std::set<std::string> reported;
        for (const RoomNodeGraphSO* g : level->roomNodeGraphList) {
            if (!g) continue;
            for (const RoomNodeSO& node : g->roomNodeList) {
                const RoomNodeTypeSO* type = node.roomNodeType;
                if (!type || type->isNone) continue;  // the graph's own check names it
                std::string missing;
                // A general corridor node does not say which way it will run, so the level needs
                // templates for both directions. With only north-south ones, missing becomes
                // "east-west corridor"; with neither, both are named, joined by "and".
                if (type->isCorridor) {
                    if (!hasNS) missing = "north-south corridor";
                    if (!hasEW) missing += std::string(missing.empty() ? "" : " and ") + "east-west corridor";
                } else if (!types.count(type)) {
                    // Types were compared by identity, so a node is served only by templates that
                    // point at the same type asset. The name here is just for the message.
                    missing = type->roomNodeTypeName.empty() ? type->path : type->roomNodeTypeName;
                }
                if (!missing.empty() && reported.insert(g->path + missing).second)
                    Finding(path + ": graph " + g->path + " node " + node.id +
                            ": the level has no room template of type " + missing);
            }
        }
    }

    // Works in passes, as later ones need complete results from earlier ones: count the ids, check
    // each node while gathering entrances and child links, check that each node is listed the
    // right number of times, and last walk the tree from the entrance.
    void CheckGraph(const std::string& path) {
        const RoomNodeGraphSO* graph = Load<RoomNodeGraphSO>(path);
        if (!graph) return;
        auto at = [&](const RoomNodeSO& n) {
            return path + ": node " + (n.id.empty() ? "(no id)" : n.id) + ": ";
        };
        if (graph->roomNodeList.empty()) {
            Finding(path + ": roomNodeList has no nodes");
            // Stops here, so that an empty graph gives one finding and not a second one about its
            // entrance.
            return;
        }
        std::map<std::string, int> idCount;
        for (const RoomNodeSO& n : graph->roomNodeList)
            ++idCount[n.id];
        std::vector<const RoomNodeSO*> entrances;
        // Filled from the child lists alone, not from the parent ids. A node that lists the same
        // child twice is entered twice, and so fails the tree check below.
        std::map<std::string, std::vector<std::string>> listedBy;  // child id → the nodes listing it
        for (const RoomNodeSO& n : graph->roomNodeList) {
            if (n.id.empty()) Finding(at(n) + "has no id");
            // The lookup gives one node for an id, so of several nodes sharing it only that one
            // reports, and the clash is named once.
            if (idCount[n.id] > 1 && &n == graph->GetRoomNode(n.id))
                Finding(at(n) + "the id is used by more than one node");
            if (!n.roomNodeType) {
                Finding(at(n) + "has no node type");
            } else if (n.roomNodeType->isNone) {
                Finding(at(n) + "has the type None");
            } else if (n.roomNodeType->isEntrance) {
                entrances.push_back(&n);
                if (!n.parentRoomNodeIDList.empty()) Finding(at(n) + "the entrance has a parent");
            }
            int corridors = 0;
            for (const std::string& child : n.childRoomNodeIDList) {
                const RoomNodeSO* c = graph->GetRoomNode(child);
                if (!c) {
                    Finding(at(n) + "child id " + child + " names no node");
                    // An unknown child is left out of listedBy and out of the corridor count.
                    continue;
                }
                listedBy[child].push_back(n.id);
                // The link is stored on both sides and they must agree: the child's first parent
                // id has to be the node that lists it. Further parent ids are only checked for
                // existence, below.
                if (c->parentRoomNodeIDList.empty() || c->parentRoomNodeIDList.front() != n.id)
                    Finding(at(*c) + "listed as a child of " + n.id + ", but its first parent is " +
                            (c->parentRoomNodeIDList.empty() ? "none" : c->parentRoomNodeIDList.front()));
                // Adds 1 for a corridor child and 0 otherwise.
                corridors += IsCorridorType(c->roomNodeType);
            }
            // The limit holds for rooms only; a corridor node is not held to it here.
            if (!IsCorridorType(n.roomNodeType) && corridors > Settings::maxChildCorridors)
                Finding(at(n) + "leads to " + std::to_string(corridors) +
                        " corridors; a room leads to at most " + std::to_string(Settings::maxChildCorridors));
            for (const std::string& parent : n.parentRoomNodeIDList)
                if (!graph->GetRoomNode(parent)) Finding(at(n) + "parent id " + parent + " names no node");
        }
        if (entrances.empty()) Finding(path + ": has no entrance node");
        // The first entrance found is taken as the real one, so three entrance nodes give two
        // findings.
        for (size_t i = 1; i < entrances.size(); ++i)
            Finding(at(*entrances[i]) + "a second entrance node");
        // In a tree each node but the entrance is listed exactly once, and the entrance not at
        // all. The branches below report the departures from that.
        for (const RoomNodeSO& n : graph->roomNodeList) {
            auto it = listedBy.find(n.id);
            size_t count = it == listedBy.end() ? 0 : it->second.size();
            bool entrance = n.roomNodeType && n.roomNodeType->isEntrance;
            if (count > 1) {
                std::string by;
                for (const std::string& p : it->second)
                    by += (by.empty() ? "" : ", ") + p;
                Finding(at(n) + "listed as a child by " + by + ": the graph is not a tree");
            } else if (count == 0 && !entrance) {
                Finding(at(n) + "no node lists it as a child, so it is never reached");
            } else if (count == 1 && entrance) {
                Finding(at(n) + "the entrance is listed as a child of " + it->second.front());
            }
        }
        // A child chain that loops back never reaches the entrance: every node must be reached from it.
        if (entrances.size() == 1) {
            // A node enters seen when it is queued, not when it is visited, so each is queued once
            // and the walk ends even if the links form a loop. It needs a single starting point,
            // hence the condition on entrances.
            std::set<const RoomNodeSO*> seen{entrances.front()};
            std::vector<const RoomNodeSO*> open{entrances.front()};
            while (!open.empty()) {
                const RoomNodeSO* n = open.back();
                open.pop_back();
                for (const RoomNodeSO* c : graph->GetChildRoomNodes(*n))
                    if (c && seen.insert(c).second) open.push_back(c);
            }
            // Two nodes that list each other are each listed once and pass the count above, so
            // only this walk finds them. Nodes listed by nobody are skipped, having been reported
            // already.
            for (const RoomNodeSO& n : graph->roomNodeList)
                if (!seen.count(&n) && listedBy.count(n.id))
                    Finding(at(n) + "cannot be reached from the entrance");
        }
    }

    void CheckTemplate(const std::string& path) {
        const RoomTemplateSO* t = Load<RoomTemplateSO>(path);
        if (!t) return;
        auto at = [&]() { return path + ": "; };
        // An empty guid is reported but not entered in guids_, so several templates without one
        // are not also reported as sharing it.
        if (t->guid.empty()) {
            Finding(at() + "guid is empty");
        } else if (auto [it, added] = guids_.try_emplace(t->guid, path); !added) {
            Finding(at() + "guid \"" + t->guid + "\" is also the guid of " + it->second);
        }
        // A graph may use the general corridor type, but a template has a fixed shape and must
        // name its direction. A template without a type passes this check.
        if (t->roomNodeType && (t->roomNodeType->isCorridor || t->roomNodeType->isNone))
            Finding(at() +
                    "roomNodeType must be a concrete type (a corridor template is north-south or east-west)");
        if (t->prefab) CheckPrefab(path, *t->prefab);

        // The extent is the whole map, and every layer covers it.
        if (t->lowerBounds != Vector2Int{0, 0} || t->upperBounds != Vector2Int{t->width - 1, t->height - 1})
            Finding(at() + "bounds " + Cell(t->lowerBounds) + " to " + Cell(t->upperBounds) +
                    " do not match the map");
        for (const RoomTileLayer& layer : t->tileLayers)
            if (layer.width != t->width || layer.height != t->height ||
                layer.cells.size() != size_t(t->width) * size_t(t->height))
                Finding(at() + "layer \"" + layer.name + "\" does not cover the room's bounds");

        // Both corners belong to the room, so a template 20 cells wide from (0, 0) accepts x from
        // 0 to 19.
        auto inside = [&](Vector2Int c) {
            return c.x >= t->lowerBounds.x && c.y >= t->lowerBounds.y && c.x <= t->upperBounds.x &&
                   c.y <= t->upperBounds.y;
        };
        const RoomTileLayer* collision = t->GetTileLayer("collisionTilemap");
        const RoomTileLayer* ground = t->GetTileLayer("groundTilemap");
        // Also counts cells that only enemies may not enter, because it judges spawn cells.
        // Without a collision layer nothing is blocked.
        auto blocked = [&](Vector2Int c) {
            TileKind k = collision ? t->GetTileKind(collision->GidAt(c)) : TileKind::none;
            return k == TileKind::collision || k == TileKind::enemyUnwalkable;
        };

        bool has[4] = {};
        for (const Doorway& d : t->doorwayList) {
            std::string where =
                at() + std::string(EnumToString(d.orientation)) + " doorway at " + Cell(d.position) + ": ";
            if (d.orientation == Orientation::none) {
                Finding(where + "has no orientation");
                // Has to come before the orientation is used as an index, as has keeps a slot only
                // for each of the four directions.
                continue;
            }
            // Set before the position checks, so a misplaced doorway is reported for its place and
            // does not also make a corridor look as if it lacked that side.
            has[int(d.orientation)] = true;
            if (!inside(d.position)) {
                Finding(where + "lies outside the room's bounds");
                continue;
            }
            // North is the edge with the highest y, as y points up in template cells.
            bool onEdge = (d.orientation == Orientation::north && d.position.y == t->upperBounds.y) ||
                          (d.orientation == Orientation::south && d.position.y == t->lowerBounds.y) ||
                          (d.orientation == Orientation::east && d.position.x == t->upperBounds.x) ||
                          (d.orientation == Orientation::west && d.position.x == t->lowerBounds.x);
            if (!onEdge)
                Finding(where + "is not on the room's " + std::string(EnumToString(d.orientation)) + " edge");
            // Tests for collision tiles alone, unlike blocked: a cell closed only to enemies still
            // lets a doorway through.
            if (collision && t->GetTileKind(collision->GidAt(d.position)) == TileKind::collision)
                Finding(where + "its cell holds a collision tile, so the doorway is walled");
            // The cells the walling-up copy reads and writes (see InstantiatedRoom).
            Vector2Int s = d.doorwayStartCopyPosition;
            int w = d.doorwayCopyTileWidth, h = d.doorwayCopyTileHeight;
            if (w <= 0 || h <= 0) {
                Finding(where + "its copy rectangle is empty, so it is never walled up");
                continue;
            }
            // The copy starts at s and runs right and down, and the area reaches one column
            // further right for north and south doorways, one row further down for east and west
            // ones. With s (4, 9), width 3 and height 2, that is (4, 8) to (7, 9) or (4, 7) to (6,
            // 9).
            bool horizontal = d.orientation == Orientation::north || d.orientation == Orientation::south;
            Vector2Int lo = horizontal ? Vector2Int{s.x, s.y - h + 1} : Vector2Int{s.x, s.y - h};
            Vector2Int hi = horizontal ? Vector2Int{s.x + w, s.y} : Vector2Int{s.x + w - 1, s.y};
            // Both areas are upright rectangles, so testing two opposite corners covers every cell
            // between them.
            if (!inside(lo) || !inside(hi))
                Finding(where + "its copy rectangle " + Cell(lo) + " to " + Cell(hi) +
                        " reaches outside the map");
        }
        if (t->doorwayList.empty()) Finding(at() + "has no doorways");
        if (t->roomNodeType && t->roomNodeType->isCorridorNS &&
            !(has[int(Orientation::north)] && has[int(Orientation::south)]))
            Finding(at() + "a north-south corridor needs a north and a south doorway");
        if (t->roomNodeType && t->roomNodeType->isCorridorEW &&
            !(has[int(Orientation::east)] && has[int(Orientation::west)]))
            Finding(at() + "an east-west corridor needs an east and a west doorway");

        for (Vector2Int c : t->spawnPositionArray) {
            // Bounds come first, so the layers are asked only about cells within the room.
            // Walkable floor means a ground tile, where 0 stands for an empty cell, and nothing
            // blocking on the collision layer.
            if (!inside(c)) {
                Finding(at() + "spawn cell " + Cell(c) + " lies outside the room's bounds");
            } else if (!ground || ground->GidAt(c) == 0 || blocked(c)) {
                Finding(at() + "spawn cell " + Cell(c) + " is not on walkable floor");
            }
        }

        for (const RoomEnemySpawnParameters& p : t->roomEnemySpawnParametersList) {
            std::string where = at() + "roomEnemySpawnParameters for " +
                                (p.dungeonLevel ? p.dungeonLevel->path : std::string("(no level)")) + ": ";
            if (!p.dungeonLevel) Finding(where + "dungeonLevel is missing");
            // The two halves together also rule out a negative maximum: 0 to -1 fails the second.
            // The same form serves the two ranges below.
            if (p.minTotalEnemiesToSpawn < 0 || p.minTotalEnemiesToSpawn > p.maxTotalEnemiesToSpawn)
                Finding(where + "minTotalEnemiesToSpawn must be from 0 to maxTotalEnemiesToSpawn");
            if (p.minConcurrentEnemies < 0 || p.minConcurrentEnemies > p.maxConcurrentEnemies)
                Finding(where + "minConcurrentEnemies must be from 0 to maxConcurrentEnemies");
            if (p.minSpawnInterval < 0 || p.minSpawnInterval > p.maxSpawnInterval)
                Finding(where + "minSpawnInterval must be from 0 to maxSpawnInterval");
            // A maximum of 0 is the way to say that no enemies come on this level, and such a room
            // needs no spawn cells.
            if (p.maxTotalEnemiesToSpawn > 0 && t->spawnPositionArray.empty())
                Finding(where + "enemies are to spawn, but the room has no spawn cells");
        }
        for (const auto& row : t->enemiesByLevelList) {
            if (!row.dungeonLevel) Finding(at() + "enemiesByLevel: a row has no dungeonLevel");
            for (const auto& choice : row.spawnableObjectRatioList) {
                if (!choice.dungeonObject) Finding(at() + "enemiesByLevel: a choice has no dungeonObject");
                // A ratio of 0 is accepted.
                if (choice.ratio < 0) Finding(at() + "enemiesByLevel: a ratio is below 0");
            }
        }
    }

    void CheckPrefab(const std::string& path, const Prefab& prefab) {
        // A trial copy, outside any world, is enough to see which components the room entity gets.
        DetachedTree trial(nullptr);
        // Required by BuildInto; only the entities it produced are judged here.
        std::vector<std::string> errors;
        prefab.BuildInto(trial, nullptr, errors);
        bool found = false;
        // One entity carrying the component is enough, and it need not be the root.
        for (const auto& e : trial.entities())
            found |= e->GetComponent<PlacedRoom>() != nullptr;
        if (!found) Finding(path + ": its prefab " + prefab.path() + " has no InstantiatedRoom");
    }

    std::vector<std::string> findings_;
    // Guid to the path of the first template that used it, kept across CheckTemplate calls so that
    // clashes between files show up even when no level lists both.
    std::map<std::string, std::string> guids_;
};

}  // namespace

std::vector<std::string> ValidateDungeonContent() {
    // A new Validator each time, so that guids remembered from an earlier call cannot clash with
    // the same files.
    return Validator().Run();
}

int RunValidateCommand() {
    std::vector<std::string> findings = ValidateDungeonContent();
    // Passed as an argument and not as the format, since a path or name in a finding may contain a
    // percent sign.
    for (const std::string& f : findings)
        std::printf("%s\n", f.c_str());
    std::printf("validate: dungeon content: %zu finding%s\n", findings.size(),
                findings.size() == 1 ? "" : "s");
    // Findings have no grades, so a captured information line makes the command return 1 just as a
    // broken file does.
    return findings.empty() ? 0 : 1;
}

}  // namespace mh
