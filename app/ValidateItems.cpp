// The props and chest spawners of the room templates (validate's "items" part): a prop stands on floor
// inside its room, the props together never cut one doorway off from another, and every chest spawner's
// numbers can be drawn as authored.

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <set>

#include "app/Validate.h"
#include "dungeon/Orientation.h"
#include "dungeon/RoomTemplateSO.h"
#include "items/Chest.h"
#include "items/ChestSpawner.h"
#include "platform/physics/Physics2D.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {

std::string CellName(Vector2Int c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

std::string DoorwayName(const Doorway& d) {
    return std::string(EnumToString(d.orientation)) + " doorway at " + CellName(d.position);
}

// A trial copy of a template, outside any world: its components with their authored values.
struct TrialCopy {
    DetachedTree tree{nullptr};
    explicit TrialCopy(const Prefab& prefab) {
        std::vector<std::string> errors;
        prefab.BuildInto(tree, nullptr, errors);
    }
};

}  // namespace

std::vector<Vector2Int> PropCells(const Prefab& prefab, Vector2Int cell) {
    TrialCopy copy(prefab);
    std::vector<Vector2Int> cells;
    Entity* root = copy.tree.root();
    if (!root) return cells;
    // The room puts the root at the middle of the cell, plus the root's own authored position.
    Vector3 rootAt = root->transform().localPosition();
    Vector2 at{float(cell.x) + 0.5f + rootAt.x, float(cell.y) + 0.5f + rootAt.y};
    Vector3 scale = prefab.rootScale();
    std::set<std::pair<int, int>> seen;
    for (const auto& e : copy.tree.entities()) {
        std::vector<BoxCollider2D*> boxes;
        e->GetComponents(boxes);
        for (BoxCollider2D* box : boxes) {
            if (box->isTrigger) continue;
            // Props keep their colliders on the root or on its direct children.
            Vector3 local = e.get() == root ? Vector3{} : e->transform().localPosition();
            float cx = at.x + (local.x + box->offset.x) * scale.x,
                  cy = at.y + (local.y + box->offset.y) * scale.y;
            float hw = std::abs(box->size.x * scale.x) / 2, hh = std::abs(box->size.y * scale.y) / 2;
            // A box edge exactly on a cell line stays out of the next cell.
            int x0 = int(std::floor(cx - hw)), x1 = int(std::ceil(cx + hw)) - 1;
            int y0 = int(std::floor(cy - hh)), y1 = int(std::ceil(cy + hh)) - 1;
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    if (seen.insert({x, y}).second) cells.push_back({x, y});
        }
    }
    return cells;
}

std::vector<std::string> CheckRoomProps(const RoomTemplateSO& room) {
    std::vector<std::string> findings;
    const std::string at = (room.path.empty() ? room.guid : room.path) + ": ";
    const int w = room.width, h = room.height;
    if (w <= 0 || h <= 0) return findings;
    const RoomTileLayer* collision = room.GetTileLayer("collisionTilemap");
    const RoomTileLayer* ground = room.GetTileLayer("groundTilemap");
    auto inside = [&](Vector2Int c) { return c.x >= 0 && c.y >= 0 && c.x < w && c.y < h; };
    // Where the player can walk: floor without a collision tile.
    auto walkable = [&](Vector2Int c) {
        if (!inside(c) || !ground || ground->GidAt(c) == 0) return false;
        return !collision || room.GetTileKind(collision->GidAt(c)) != TileKind::collision;
    };

    std::vector<char> byProp(size_t(w) * size_t(h), 0);
    for (const RoomTemplateSO::Prop& prop : room.propList) {
        std::string what = "prop " + prop.templatePath + " at " + CellName(prop.position) + ": ";
        const Prefab* prefab = nullptr;
        {
            LogCapture capture;
            prefab = Assets::Load<Prefab>(prop.templatePath);
            for (const LogLine& line : capture.Lines())
                findings.push_back(at + what + line.text);
        }
        if (!prefab) {
            findings.push_back(at + what + "the template is missing or damaged");
            continue;
        }
        if (!walkable(prop.position))
            findings.push_back(at + what + "stands on a wall, a pit or outside the room");
        for (Vector2Int c : PropCells(*prefab, prop.position)) {
            if (!walkable(c)) {
                findings.push_back(at + what + "its collider reaches over " + CellName(c) +
                                   ", which is no floor of the room");
                continue;
            }
            byProp[size_t(c.y) * size_t(w) + size_t(c.x)] = 1;
        }

        TrialCopy copy(*prefab);
        for (const auto& e : copy.tree.entities())
            if (ChestSpawner* spawner = e->GetComponent<ChestSpawner>()) {
                for (const std::string& problem : spawner->Problems())
                    findings.push_back(at + what + problem);
                if (spawner->chestPrefab) {
                    TrialCopy chest(*spawner->chestPrefab);
                    if (!chest.tree.root() || !chest.tree.root()->GetComponent<Chest>())
                        findings.push_back(at + what + "chestPrefab " + spawner->chestPrefab->path() +
                                           " has no Chest on its root");
                }
            }
    }

    // From each doorway, the cells the player reaches; a doorway the others cannot reach only because of
    // the props is a finding (one cut off by the room's own walls is the dungeon part's).
    auto reach = [&](Vector2Int from, bool withProps) {
        std::vector<char> seen(size_t(w) * size_t(h), 0);
        std::deque<Vector2Int> open;
        auto visit = [&](Vector2Int c) {
            if (!walkable(c)) return;
            size_t i = size_t(c.y) * size_t(w) + size_t(c.x);
            if (seen[i] || (withProps && byProp[i])) return;
            seen[i] = 1;
            open.push_back(c);
        };
        visit(from);
        while (!open.empty()) {
            Vector2Int c = open.front();
            open.pop_front();
            for (Vector2Int d : {Vector2Int{1, 0}, Vector2Int{-1, 0}, Vector2Int{0, 1}, Vector2Int{0, -1}})
                visit({c.x + d.x, c.y + d.y});
        }
        return seen;
    };
    const std::vector<Doorway>& doorways = room.doorwayList;
    for (size_t i = 0; i < doorways.size(); ++i) {
        if (!inside(doorways[i].position)) continue;
        if (byProp[size_t(doorways[i].position.y) * size_t(w) + size_t(doorways[i].position.x)]) {
            findings.push_back(at + "a prop stands in the " + DoorwayName(doorways[i]));
            continue;
        }
        std::vector<char> with = reach(doorways[i].position, true),
                          without = reach(doorways[i].position, false);
        for (size_t j = i + 1; j < doorways.size(); ++j) {
            Vector2Int c = doorways[j].position;
            if (!inside(c)) continue;
            size_t k = size_t(c.y) * size_t(w) + size_t(c.x);
            if (without[k] && !with[k])
                findings.push_back(at + "with its props in place, the " + DoorwayName(doorways[i]) +
                                   " no longer reaches the " + DoorwayName(doorways[j]));
        }
    }
    return findings;
}

std::vector<std::string> ValidateItemContent() {
    std::vector<std::string> findings;
    std::vector<std::string> paths;
    for (const std::filesystem::path& root : Assets::Roots()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(root / "rooms", ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(root / "rooms", ec))
            if (entry.is_regular_file() && entry.path().extension() == ".tmj")
                paths.push_back("rooms/" + entry.path().filename().string());
        break;
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        // A template that does not load is the dungeon part's finding.
        LogCapture quiet;
        const auto* room = Assets::Load<RoomTemplateSO>(path);
        if (!room) continue;
        for (std::string& f : CheckRoomProps(*room))
            findings.push_back(std::move(f));
    }
    return findings;
}

}  // namespace mh
