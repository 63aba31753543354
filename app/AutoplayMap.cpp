/*
 * Joins the cells of the placed rooms into one walkability map and answers questions on it: which
 * cell a point lies in, how far a cell is from a wall, which way to walk. Build lays the rooms'
 * tiles into shared arrays and calls RefreshProps, which marks the cells under props; UpdateCosts
 * turns both into clearances and A* costs. The queries only read these arrays. Cells are in
 * dungeon coordinates; world positions go through the grid of the first usable room and
 * gridOffset_.
 */
#include "app/AutoplayMap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>

#include "dungeon/Room.h"
#include "dungeon/RoomDictionary.h"
#include "enemies/AStar.h"
#include "platform/runtime/Entity.h"
#include "platform/tiles/Grid.h"
#include "platform/tiles/Tile.h"
#include "platform/tiles/Tilemap.h"
#include "platform/tiles/TilemapCollider2D.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

namespace {

// A* costs of entering a cell, on top of the 10 or 14 of the step: open floor, a cell one or two steps
// from a wall, and a tile enemies keep off.
constexpr int kFloorCost = 1;
// Weighed against a straight step of 10: a cell beside a wall costs 10 + 31 = 41, open floor 10 +
// 1 = 11, so a path takes a detour of two open cells rather than brush one wall cell.
constexpr int kBesideWallCost = 30;
constexpr int kNearWallCost = 6;
constexpr int kAvoidCost = 40;
// Clearance is counted no further than this, so 3 means three steps or more.
constexpr int kMaxClearance = 3;

// No tile means open floor. Without a collider, or with an empty list of solid kinds, whatever
// tile is there blocks.
bool IsSolidTile(const Tile* tile, const TilemapCollider2D* walls) {
    if (!tile) return false;
    if (!walls || walls->solidKinds.empty()) return true;
    return std::find(walls->solidKinds.begin(), walls->solidKinds.end(), tile->kind) !=
           walls->solidKinds.end();
}

}  // namespace

// Returns false, with width_ and height_ at zero, when no room is usable. The cells of leaveOut
// are not laid in, so they stay solid unless another room covers them. The map keeps pointers to
// the rooms, so they must stay in place while it is used.
bool AutoplayMap::Build(const RoomDictionary& rooms, const Room* leaveOut) {
    rooms_.clear();
    grid_ = nullptr;
    width_ = height_ = 0;
    Vector2Int lo{INT_MAX, INT_MAX}, hi{INT_MIN, INT_MIN};
    for (Room& room : rooms) {
        InstantiatedRoom* placed = room.instantiatedRoom.Get();
        if (&room == leaveOut || !placed || !placed->grid) continue;
        if (placed->gridWidth() <= 0 || placed->gridHeight() <= 0) continue;
        rooms_.push_back({&room, room.lowerBounds - room.templateLowerBounds});
        if (!grid_) {
            grid_ = placed->grid;
            // Dungeon cell minus template cell for this room. A room with lowerBounds 40 and
            // templateLowerBounds -5 gives 45, so its template cell -5 is dungeon cell 40.
            gridOffset_ = room.lowerBounds - room.templateLowerBounds;
        }
        lo = {std::min(lo.x, room.lowerBounds.x), std::min(lo.y, room.lowerBounds.y)};
        hi = {std::max(hi.x, room.upperBounds.x), std::max(hi.y, room.upperBounds.y)};
    }
    if (rooms_.empty()) return false;
    origin_ = grid_->transform().position().xy();
    // CellAt divides by these, so a size of zero or less falls back to 1.
    cellSize_ = {grid_->cellSize.x > 0 ? grid_->cellSize.x : 1.f,
                 grid_->cellSize.y > 0 ? grid_->cellSize.y : 1.f};
    // One spare cell on each side: rooms spanning cells 10 to 14 give min_ 9 and a width of 7,
    // cells 9 to 15. No room fills that rim, so it stays solid and closes the map.
    min_ = {lo.x - 1, lo.y - 1};
    width_ = hi.x - lo.x + 3;
    height_ = hi.y - lo.y + 3;
    const size_t cells = size_t(width_) * size_t(height_);
    // Solid until a room says otherwise, which makes the gaps between rooms impassable.
    solidTile_.assign(cells, 1);
    avoid_.assign(cells, 0);
    propCovered_.assign(cells, 0);
    roomOf_.assign(cells, nullptr);
    for (const RoomCells& r : rooms_) {
        const Room& room = *r.room;
        const InstantiatedRoom& placed = *room.instantiatedRoom.Get();
        const TilemapCollider2D* walls =
            placed.collisionTilemap ? placed.collisionTilemap->GetComponent<TilemapCollider2D>() : nullptr;
        for (int x = 0; x < placed.gridWidth(); ++x)
            for (int y = 0; y < placed.gridHeight(); ++y) {
                const Vector2Int cell = room.lowerBounds + Vector2Int{x, y};
                if (!Inside(cell)) continue;
                const size_t i = Index(cell.x - min_.x, cell.y - min_.y);
                const Vector3Int templateCell{x + room.templateLowerBounds.x, y + room.templateLowerBounds.y,
                                              0};
                const Tile* tile =
                    placed.collisionTilemap ? placed.collisionTilemap->GetTile(templateCell) : nullptr;
                const size_t own = placed.GridIndex(x, y);
                const bool enemyWalkable =
                    own < placed.aStarMovementPenalty.size() && placed.aStarMovementPenalty[own] > 0;
                solidTile_[i] = IsSolidTile(tile, walls) ? 1 : 0;
                // Floor without a wall tile but with a penalty of zero in the room's own table: it
                // can be crossed, at the extra kAvoidCost.
                avoid_[i] = !solidTile_[i] && !enemyWalkable ? 1 : 0;
                // Where the bounds of two rooms overlap, the later room in the list decides the
                // cell.
                roomOf_[i] = &room;
            }
    }
    RefreshProps();
    return true;
}

// Rebuilds the prop marks from the rooms' current obstacle tables, where 0 means covered. It
// starts from a cleared array, so a prop that has gone frees its cell.
void AutoplayMap::RefreshProps() {
    if (empty()) return;
    // Kept for comparison, so that an unchanged set of props does not set off the walk over the
    // whole map.
    const std::vector<uint8_t> before = propCovered_;
    std::fill(propCovered_.begin(), propCovered_.end(), 0);
    for (const RoomCells& r : rooms_) {
        const InstantiatedRoom* placed = r.room->instantiatedRoom.Get();
        if (!placed) continue;
        const std::vector<int>& props = placed->aStarItemObstacles;
        // All zero until the room's first refresh: nothing is known to stand there yet.
        if (std::none_of(props.begin(), props.end(), [](int v) { return v != 0; })) continue;
        for (int x = 0; x < placed->gridWidth(); ++x)
            for (int y = 0; y < placed->gridHeight(); ++y) {
                const size_t own = placed->GridIndex(x, y);
                if (own >= props.size() || props[own] != 0) continue;
                const Vector2Int cell = r.room->lowerBounds + Vector2Int{x, y};
                if (Inside(cell)) propCovered_[Index(cell.x - min_.x, cell.y - min_.y)] = 1;
            }
    }
    if (propCovered_ != before || clearance_.size() != propCovered_.size()) UpdateCosts();
}

void AutoplayMap::UpdateCosts() {
    const size_t cells = size_t(width_) * size_t(height_);
    // Clearance by a breadth-first walk out from every solid cell.
    clearance_.assign(cells, uint8_t(kMaxClearance));
    std::deque<Vector2Int> open;
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y) {
            const size_t i = Index(x, y);
            if (solidTile_[i] || propCovered_[i]) {
                clearance_[i] = 0;
                open.push_back({x, y});
            }
        }
    // All solid cells are queued first at 0, so cells come off the queue in order of distance and
    // the first value a cell gets is its smallest. Diagonals count as one step.
    while (!open.empty()) {
        const Vector2Int c = open.front();
        open.pop_front();
        const int next = clearance_[Index(c.x, c.y)] + 1;
        if (next >= kMaxClearance) continue;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int x = c.x + dx, y = c.y + dy;
                if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
                uint8_t& value = clearance_[Index(x, y)];
                if (value <= next) continue;
                value = uint8_t(next);
                open.push_back({x, y});
            }
    }
    penalty_.assign(cells, 0);
    // All 1, meaning free of props: covered cells already have clearance 0 and so keep a penalty
    // of 0 below.
    obstacles_.assign(cells, 1);
    for (size_t i = 0; i < cells; ++i) {
        // Blocked cells keep penalty 0; an open one gets at least 1, so the two never mix. A cell
        // to avoid beside a wall gets 1 + 30 + 40 = 71.
        if (clearance_[i] == 0) continue;
        int cost = kFloorCost;
        if (clearance_[i] == 1) cost += kBesideWallCost;
        if (clearance_[i] == 2) cost += kNearWallCost;
        if (avoid_[i]) cost += kAvoidCost;
        penalty_[i] = cost;
    }
}

// Floor, not a cast, because a cast rounds towards zero: -0.5 cells from the origin belongs to
// cell -1, not 0.
Vector2Int AutoplayMap::CellAt(Vector2 world) const {
    return Vector2Int{int(std::floor((world.x - origin_.x) / cellSize_.x)),
                      int(std::floor((world.y - origin_.y) / cellSize_.y))} +
           gridOffset_;
}

Vector2 AutoplayMap::Centre(Vector2Int cell) const {
    const Vector2Int g = cell - gridOffset_;
    return {origin_.x + (float(g.x) + 0.5f) * cellSize_.x, origin_.y + (float(g.y) + 0.5f) * cellSize_.y};
}

bool AutoplayMap::Walkable(Vector2Int cell) const {
    return Clearance(cell) > 0;
}

// Anything outside the map, or a map without cells, counts as wall. Walkable, Clear and Path rely
// on this for points off the map.
int AutoplayMap::Clearance(Vector2Int cell) const {
    if (empty() || !Inside(cell)) return 0;
    return clearance_[Index(cell.x - min_.x, cell.y - min_.y)];
}

const Room* AutoplayMap::RoomAt(Vector2Int cell) const {
    if (empty() || !Inside(cell)) return nullptr;
    return roomOf_[Index(cell.x - min_.x, cell.y - min_.y)];
}

// Searches square rings outwards from the cell itself, ring 0, and stops at the first ring with a
// match. Within a ring the smallest straight distance wins, but rings come first: (3, 3) in ring
// 3, squared distance 18, is taken before (4, 0) in ring 4, squared 16.
std::optional<Vector2Int> AutoplayMap::NearestStandable(Vector2Int cell, int radius, int minClearance,
                                                        const Room* within) const {
    for (int ring = 0; ring <= radius; ++ring) {
        std::optional<Vector2Int> best;
        int bestDistance = INT_MAX;
        for (int dx = -ring; dx <= ring; ++dx)
            for (int dy = -ring; dy <= ring; ++dy) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                const Vector2Int c = cell + Vector2Int{dx, dy};
                if (Clearance(c) < minClearance) continue;
                if (within && RoomAt(c) != within) continue;
                const int distance = dx * dx + dy * dy;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = c;
                }
            }
        if (best) return best;
    }
    return std::nullopt;
}

// Empty when either end is blocked or no route exists; the ends are not moved to open floor here,
// which is what NearestStandable can do beforehand.
std::vector<Vector2> AutoplayMap::Path(Vector2 from, Vector2 to) const {
    std::vector<Vector2> path;
    if (empty()) return path;
    const Vector2Int start = CellAt(from), end = CellAt(to);
    if (!Walkable(start) || !Walkable(end)) return path;
    AStarRoomView view;
    // The search runs in the cells of grid_, so bounds and ends are shifted back by gridOffset_.
    // The upper bound is inclusive, hence the - 1.
    view.templateLowerBounds = min_ - gridOffset_;
    view.templateUpperBounds = view.templateLowerBounds + Vector2Int{width_ - 1, height_ - 1};
    view.aStarMovementPenalty = penalty_;
    view.aStarItemObstacles = obstacles_;
    view.grid = grid_;
    const Vector2Int s = start - gridOffset_, e = end - gridOffset_;
    std::optional<std::stack<Vector3>> found = AStar::BuildPath(view, {s.x, s.y, 0}, {e.x, e.y, 0});
    if (!found) return path;
    path.reserve(found->size());
    while (!found->empty()) {
        path.push_back(found->top().xy());
        found->pop();
    }
    return path;
}

// Samples the line at most 0.25 apart, testing the centre and, for a body with a radius, four
// points around it. A length of 1.1 gives 5 steps, so 6 samples 0.22 apart.
bool AutoplayMap::Clear(Vector2 a, Vector2 b, float bodyRadius) const {
    const Vector2 d = b - a;
    const float length = d.Magnitude();
    // At least one step, so that equal ends do not divide by zero and the point itself is still
    // tested.
    const int steps = std::max(1, int(std::ceil(length / 0.25f)));
    const Vector2 offsets[] = {{0, 0}, {bodyRadius, 0}, {-bodyRadius, 0}, {0, bodyRadius}, {0, -bodyRadius}};
    const int offsetCount = bodyRadius > 0 ? 5 : 1;
    for (int i = 0; i <= steps; ++i) {
        const Vector2 p = a + d * (float(i) / float(steps));
        for (int k = 0; k < offsetCount; ++k)
            if (!Walkable(CellAt(p + offsets[k]))) return false;
    }
    return true;
}

}  // namespace mh
