// A* path searches: the game's search (open list as a binary heap, open and closed marks on the nodes)
// against the algorithm in its literal form (the whole open list sorted at every step, open-list
// membership by linear search, a hash set as the closed set), on the same rooms and the same node grid.
//
// Rooms: a 64 × 64 open floor searched corner to corner, and the largest room template in
// assets/rooms/ (collision-layer tiles block, preferred-path tiles cost 1, everything else is floor 40).
// When no template loads, a 40 × 30 room with walls, gaps, pillars, props and a preferred path made here
// stands in. In a room the search runs from a floor cell near the lower-left corner to the reachable
// cell farthest from it, and once more to a walled-in cell (the open list runs empty: the worst case).
//
// After the table it prints, per room, the baseline time over the game's time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <stack>
#include <string>
#include <unordered_set>
#include <vector>

#include "LiteralAStar.h"
#include "app/GameTypes.h"
#include "core/Settings.h"
#include "dungeon/RoomTemplateSO.h"
#include "enemies/AStar.h"
#include "enemies/GridNodes.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"

namespace mh {
namespace {

constexpr int kFloor = Settings::defaultAStarMovementPenalty;
constexpr int kPreferred = Settings::preferredPathAStarMovementPenalty;

// --- Rooms ----------------------------------------------------------------------------------------------

struct BenchRoom {
    std::string name;
    std::string description;
    int width = 0;
    int height = 0;
    std::vector<int> penalty;    // x * height + y
    std::vector<int> obstacles;  // x * height + y
    Vector3Int start;
    Vector3Int end;

    BenchRoom(std::string name_, int width_, int height_)
        : name(std::move(name_)),
          width(width_),
          height(height_),
          penalty(size_t(width_) * size_t(height_), kFloor),
          obstacles(size_t(width_) * size_t(height_), kFloor) {}

    int& Penalty(int x, int y) { return penalty[size_t(x) * size_t(height) + size_t(y)]; }
    bool Open(int x, int y) const {
        size_t i = size_t(x) * size_t(height) + size_t(y);
        return penalty[i] != 0 && obstacles[i] != 0;
    }

    AStarRoomView View(const Grid& grid) const {
        return {{0, 0}, {width - 1, height - 1}, penalty, obstacles, &grid};
    }

    // start: the open cell nearest the lower-left corner; end: the one the most steps away from it among
    // those reachable inside the searchable cells (all but the last column and the top row).
    void ChooseEnds() {
        start = {-1, -1, 0};
        for (int d = 0; d < width + height && start.x < 0; ++d) {
            for (int x = 0; x <= d && start.x < 0; ++x) {
                int y = d - x;
                if (x < width - 1 && y < height - 1 && Open(x, y)) start = {x, y, 0};
            }
        }
        std::vector<int> steps(penalty.size(), -1);
        std::deque<Vector3Int> queue{start};
        steps[size_t(start.x) * size_t(height) + size_t(start.y)] = 0;
        end = start;
        int farthest = 0;
        while (!queue.empty()) {
            Vector3Int c = queue.front();
            queue.pop_front();
            int here = steps[size_t(c.x) * size_t(height) + size_t(c.y)];
            // On equal steps the cell farther as the crow flies: corner to corner in an open room.
            auto crowFlight = [&](Vector3Int cell) {
                int dx = cell.x - start.x, dy = cell.y - start.y;
                return dx * dx + dy * dy;
            };
            if (here > farthest || (here == farthest && crowFlight(c) > crowFlight(end))) {
                farthest = here;
                end = c;
            }
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    int x = c.x + dx, y = c.y + dy;
                    if (x < 0 || y < 0 || x >= width - 1 || y >= height - 1 || !Open(x, y)) continue;
                    int& s = steps[size_t(x) * size_t(height) + size_t(y)];
                    if (s >= 0) continue;
                    s = here + 1;
                    queue.push_back({x, y, 0});
                }
            }
        }
    }
};

BenchRoom OpenRoom64() {
    BenchRoom room("open64", 64, 64);
    room.description = "64 x 64 open floor";
    room.ChooseEnds();
    return room;
}

// The same room with walls all round its far end: the search fails after trying every reachable cell.
BenchRoom WalledIn(const BenchRoom& room) {
    BenchRoom walled = room;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            int x = room.end.x + dx, y = room.end.y + dy;
            if ((dx != 0 || dy != 0) && x >= 0 && y >= 0 && x < room.width && y < room.height) {
                walled.Penalty(x, y) = 0;
            }
        }
    }
    return walled;
}

// A 40 × 30 room: outer walls, two inner walls with gaps, rows of 2 × 2 pillars, a few props and a
// preferred path along the bottom, with a small walled-in store room.
BenchRoom BuiltRoom() {
    BenchRoom room("built40x30", 40, 30);
    room.description = "40 x 30 room built in code";
    for (int x = 0; x < 40; ++x)
        room.Penalty(x, 0) = room.Penalty(x, 29) = 0;
    for (int y = 0; y < 30; ++y)
        room.Penalty(0, y) = room.Penalty(39, y) = 0;
    for (int y = 1; y < 29; ++y) {
        if (y != 4 && y != 5) room.Penalty(13, y) = 0;
        if (y != 24 && y != 25) room.Penalty(26, y) = 0;
    }
    for (int px = 4; px < 36; px += 5) {
        for (int py = 8; py < 26; py += 6) {
            if (px == 13 || px + 1 == 13 || px == 26 || px + 1 == 26) continue;
            for (int x = px; x < px + 2; ++x) {
                for (int y = py; y < py + 2; ++y)
                    room.Penalty(x, y) = 0;
            }
        }
    }
    for (int x = 2; x < 37; ++x) {
        if (room.Penalty(x, 2) != 0) room.Penalty(x, 2) = kPreferred;
    }
    for (int i : {7, 19, 31})
        room.obstacles[size_t(i) * 30 + 15] = room.obstacles[size_t(i) * 30 + 16] = 0;
    for (int x = 33; x <= 37; ++x)
        room.Penalty(x, 23) = room.Penalty(x, 27) = 0;
    for (int y = 23; y <= 27; ++y)
        room.Penalty(33, y) = room.Penalty(37, y) = 0;
    room.ChooseEnds();
    return room;
}

// The largest room template that loads, as a bench room; none when there is none.
std::optional<BenchRoom> LargestTemplateRoom() {
    std::filesystem::path folder = std::filesystem::path(MURKHOLD_SOURCE_ASSETS) / "rooms";
    std::error_code ec;
    const RoomTemplateSO* largest = nullptr;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".tmj") continue;
        const RoomTemplateSO* t = Assets::Load<RoomTemplateSO>("rooms/" + entry.path().filename().string());
        if (t == nullptr || t->GetTileLayer("collisionTilemap") == nullptr) continue;
        if (largest == nullptr || t->width * t->height > largest->width * largest->height) largest = t;
    }
    if (largest == nullptr) return std::nullopt;

    BenchRoom room("template", largest->width, largest->height);
    room.description = "room template " + largest->path + " (" + std::to_string(largest->width) + " x " +
                       std::to_string(largest->height) + ")";
    const RoomTileLayer* collision = largest->GetTileLayer("collisionTilemap");
    for (int x = 0; x < room.width; ++x) {
        for (int y = 0; y < room.height; ++y) {
            uint32_t gid = collision->GidAt({x + largest->lowerBounds.x, y + largest->lowerBounds.y});
            if (gid == 0) continue;
            room.Penalty(x, y) = largest->GetTileKind(gid) == TileKind::preferredPath ? kPreferred : 0;
        }
    }
    room.ChooseEnds();
    return room;
}

// What a path costs to walk, from its cells: 10 or 14 per step plus the penalty of the cell entered.
int PathCost(std::stack<Vector3> path, const BenchRoom& room, const Grid& grid) {
    int cost = 0;
    std::optional<Vector3Int> previous;
    for (; !path.empty(); path.pop()) {
        Vector3Int cell = grid.WorldToCell(path.top());
        if (previous) {
            bool diagonal = cell.x != previous->x && cell.y != previous->y;
            cost +=
                (diagonal ? 14 : 10) + room.penalty[size_t(cell.x) * size_t(room.height) + size_t(cell.y)];
        }
        previous = cell;
    }
    return cost;
}

// --- Benchmarks -----------------------------------------------------------------------------------------

Grid* gGrid = nullptr;

template <class Search>
void RunSearch(benchmark::State& state, const BenchRoom& room, Search search) {
    AStarRoomView view = room.View(*gGrid);
    for (auto _ : state) {
        auto path = search(view, room.start, room.end);
        benchmark::DoNotOptimize(path);
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred) microseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> microseconds;
};

}  // namespace
}  // namespace mh

int main(int argc, char** argv) {
    using namespace mh;
    Log::SetQuiet(true);
    RegisterGameTypes();
    ConfigureAssetRoots();
    World world;
    gGrid = world.CreateEntity("room")->AddComponent<Grid>();

    std::vector<BenchRoom> rooms;
    rooms.push_back(OpenRoom64());
    if (auto fromTemplate = LargestTemplateRoom()) {
        rooms.push_back(std::move(*fromTemplate));
    } else {
        std::printf("no room template loads from assets/rooms/: the built room stands in\n");
    }
    rooms.push_back(BuiltRoom());

    struct Case {
        std::string name;
        BenchRoom room;
    };
    std::vector<Case> cases;
    for (const BenchRoom& room : rooms) {
        int openCells = 0;
        for (int x = 0; x < room.width; ++x) {
            for (int y = 0; y < room.height; ++y)
                openCells += room.Open(x, y) ? 1 : 0;
        }
        std::printf("%-10s %s, %d open cells, from (%d, %d) to (%d, %d)\n", room.name.c_str(),
                    room.description.c_str(), openCells, room.start.x, room.start.y, room.end.x, room.end.y);
        cases.push_back({room.name + "/far", room});
        cases.push_back({room.name + "/walledIn", WalledIn(room)});
    }

    // Both searches must agree on every case (a path of the same cost, or none), or the comparison means
    // nothing.
    for (const Case& c : cases) {
        auto heap = AStar::BuildPath(c.room.View(*gGrid), c.room.start, c.room.end);
        auto sorted = literal::BuildPath(c.room.View(*gGrid), c.room.start, c.room.end);
        bool walledIn = c.name.ends_with("/walledIn");
        if (heap.has_value() == walledIn || sorted.has_value() == walledIn ||
            (heap && PathCost(*heap, c.room, *gGrid) != PathCost(*sorted, c.room, *gGrid))) {
            std::fprintf(stderr, "%s: the two searches disagree or find the wrong outcome\n", c.name.c_str());
            return 1;
        }
    }

    for (const Case& c : cases) {
        const BenchRoom* room = &c.room;
        benchmark::RegisterBenchmark(("AStar/" + c.name + "/heap").c_str(), [room](benchmark::State& state) {
            RunSearch(state, *room, [](auto&... a) { return AStar::BuildPath(a...); });
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("AStar/" + c.name + "/sortEveryStep").c_str(), [room](benchmark::State&
                                                                                                state) {
            RunSearch(state, *room, [](auto&... a) { return literal::BuildPath(a...); });
        })->Unit(benchmark::kMicrosecond);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-22s %12s %18s %10s\n", "per path", "heap", "sort every step", "ratio");
    for (const Case& c : cases) {
        auto heap = reporter.microseconds.find("AStar/" + c.name + "/heap");
        auto sorted = reporter.microseconds.find("AStar/" + c.name + "/sortEveryStep");
        if (heap == reporter.microseconds.end() || sorted == reporter.microseconds.end()) continue;
        std::printf("%-22s %9.1f us %15.1f us %9.1fx\n", c.name.c_str(), heap->second, sorted->second,
                    sorted->second / heap->second);
    }
    return 0;
}
