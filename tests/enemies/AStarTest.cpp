/*
 * Checks the enemies' path search at several levels, from how nodes compare up to whole paths
 * through rooms. A TextRoom turns a drawing into two cost grids, its View joins them with the
 * fixture's Grid, and AStar::BuildPath answers with a stack of world positions or with nothing;
 * Cells and Drawn turn that answer back into cells and a drawing that can be compared. Where costs
 * matter, FindShortestPath is called directly on nodes from a GridNodes. Random rooms are held
 * against CheapestCosts, a separate calculation of the same movement rules, so a change to those
 * rules has to be made there as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "enemies/AStar.h"
#include "enemies/GridNodes.h"
#include "platform/runtime/World.h"
#include "platform/tiles/Grid.h"
#include "support/TestWorld.h"

namespace mh {

// GoogleTest finds PrintTo by argument-dependent lookup, which does not see into the unnamed
// namespace below, so both overloads stand outside it.
static void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
// Leaves z out: two cells that differ only in z would look alike in a failure message.
static void PrintTo(const Vector3Int& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}

namespace {

// A room drawn as text, top row first (y points up, as in every template): '#' wall (penalty 0), '.'
// floor (40), '+' preferred path (1), 'o' floor under a movable prop (obstacle 0), 'S' and 'T' floor
// cells marking a start and a target. Every cell that is not 'o' is free in the obstacle grid (40).
struct TextRoom {
    // Has to hold at least one row, and the rows must be equally long, since width is taken from
    // the first and At checks no bounds.
    std::vector<std::string> rows;
    Vector2Int templateLowerBounds;
    int width = 0;
    int height = 0;
    // Stored column by column: cell (x, y) is at x * height + y. In a room 4 wide and 3 high, (2,
    // 1) is entry 2 * 3 + 1 = 7. The obstacle grid has the same layout, and CheapestCosts indexes
    // both that way.
    std::vector<int> aStarMovementPenalty;
    std::vector<int> aStarItemObstacles;

    explicit TextRoom(std::vector<std::string> rows_, Vector2Int lowerBounds = {0, 0})
        : rows(std::move(rows_)), templateLowerBounds(lowerBounds) {
        // Reads the member rows because the parameter rows_ has already been moved from. Both
        // sizes must be set before the loops, as At uses height to find the row.
        height = int(rows.size());
        width = int(rows.front().size());
        // x outside and y inside gives the column-by-column order; swapping the loops would break
        // every lookup at x * height + y.
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                char c = At({x, y});
                // Each kind of blocked cell is blocked in one grid alone: '#' has penalty 0 but a
                // free obstacle entry, while 'o' has the ordinary floor penalty and obstacle 0. A
                // search that ignored one of the grids would therefore walk through walls or
                // through props.
                aStarMovementPenalty.push_back(c == '#'   ? 0
                                               : c == '+' ? Settings::preferredPathAStarMovementPenalty
                                                          : Settings::defaultAStarMovementPenalty);
                aStarItemObstacles.push_back(c == 'o' ? 0 : Settings::defaultAStarMovementPenalty);
            }
        }
    }

    // Turns y round, because the text starts with the top row: in a room of 5 rows, y = 0 reads
    // rows[4] and y = 4 reads rows[0].
    char At(Vector2Int local) const { return rows[size_t(height - 1 - local.y)][size_t(local.x)]; }

    // The template cell of the one cell drawn as marker.
    Vector3Int Cell(char marker) const {
        // Scans columns from the left, each from the bottom up, and takes the first match, so a
        // marker drawn twice would hide its second cell.
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                if (At({x, y}) == marker) return {x + templateLowerBounds.x, y + templateLowerBounds.y, 0};
            }
        }
        // ADD_FAILURE marks the test as failed but does not leave the function, so a default cell
        // is still returned.
        ADD_FAILURE() << "no " << marker << " in the room";
        return {};
    }

    // Bounds are inclusive, hence the − 1: 6 columns from x = 10 end at 15. The view keeps the
    // address of grid, which has to outlive it.
    AStarRoomView View(const Grid& grid) const {
        return {templateLowerBounds,
                {templateLowerBounds.x + width - 1, templateLowerBounds.y + height - 1},
                aStarMovementPenalty,
                aStarItemObstacles,
                &grid};
    }

    // The room again with every path cell between start and target drawn as '*'.
    std::vector<std::string> Drawn(const std::vector<Vector3Int>& cells) const {
        std::vector<std::string> drawn = rows;
        // Skips the first and last cell so that 'S' and 'T' stay visible. Writing i + 1 < size()
        // instead of i < size() - 1 matters for an empty list, where the unsigned subtraction
        // would wrap round to a huge number.
        for (size_t i = 1; i + 1 < cells.size(); ++i) {
            // Path cells are in template coordinates; taking off the lower bounds gives local
            // ones, which then need the same turned row index as in At.
            int x = cells[i].x - templateLowerBounds.x, y = cells[i].y - templateLowerBounds.y;
            drawn[size_t(height - 1 - y)][size_t(x)] = '*';
        }
        return drawn;
    }
};

// GoogleTest builds a new fixture for each test, so a test may move the grid or change its cell
// size without touching the others.
class AStarTest : public test::WorldTest {
protected:
    AStarTest() { grid = world.CreateEntity("room")->AddComponent<Grid>(); }

    // The template cells of a path, in popping order; each step must go to one of the eight neighbours.
    std::vector<Vector3Int> Cells(std::stack<Vector3> path) const {
        // The stack comes in by value because reading it means popping it; the caller's own path
        // is still complete afterwards.
        std::vector<Vector3Int> cells;
        for (; !path.empty(); path.pop()) {
            Vector3Int cell = grid->WorldToCell(path.top());
            if (!cells.empty()) {
                // The larger of the two distances is 1 for exactly the eight neighbours. A
                // repeated cell gives 0 and a jump such as (2, 1) gives 2, so both fail.
                int dx = std::abs(cell.x - cells.back().x), dy = std::abs(cell.y - cells.back().y);
                EXPECT_TRUE(std::max(dx, dy) == 1) << "jump from " << cells.back().x << "," << cells.back().y
                                                   << " to " << cell.x << "," << cell.y;
            }
            cells.push_back(cell);
        }
        return cells;
    }

    // The path from 'S' to 'T' drawn into the room; empty when there is none.
    std::vector<std::string> DrawnPath(const TextRoom& room) {
        // The room needs both an 'S' and a 'T'; Cell reports a failure for one that is absent.
        auto path = AStar::BuildPath(room.View(*grid), room.Cell('S'), room.Cell('T'));
        if (!path) return {};
        return room.Drawn(Cells(*path));
    }

    Grid* grid = nullptr;
};

TEST_F(AStarTest, StartEqualsTargetGivesOnlyThatCellsCentre) {
    TextRoom room({"......",  //
                   "......",  //
                   "......",  //
                   "......"});
    // The last column and top row too: they are never entered, but a search may start there.
    for (Vector3Int cell :
         {Vector3Int(2, 1, 0), Vector3Int(5, 1, 0), Vector3Int(3, 3, 0), Vector3Int(5, 3, 0)}) {
        // The path still holds one position, so a caller gets the cell's centre and not an empty
        // stack: (2, 1) gives (2.5, 1.5) on the fixture's grid of 1-unit cells.
        auto path = AStar::BuildPath(room.View(*grid), cell, cell);
        ASSERT_TRUE(path.has_value());
        ASSERT_EQ(path->size(), 1u);
        EXPECT_EQ(path->top(), Vector3(float(cell.x) + 0.5f, float(cell.y) + 0.5f, 0));
    }
}

TEST_F(AStarTest, OpenFloorGoesDiagonallyAtCost162) {
    TextRoom room({"......",  //
                   "......",  //
                   "......",  //
                   "......",  //
                   "......",  //
                   "......"});
    AStarRoomView view = room.View(*grid);
    GridNodes gridNodes(room.width, room.height);
    OpenNodeList openNodeList;
    Node* target = gridNodes.GetGridNode(3, 3);
    // Calls the search itself rather than BuildPath, because the costs and parent links stay on
    // these nodes, while BuildPath hands out positions alone.
    Node* found = AStar::FindShortestPath(gridNodes.GetGridNode(0, 0), target, gridNodes, openNodeList, view);

    // Compares pointers: the search must return the very node it was given as target. The cost
    // then is 42 + 120 = 162; adding the obstacle grid's 40 for each step would make it 282.
    ASSERT_EQ(found, target);
    // Three diagonal steps onto floor; the obstacle grid's 40s on free cells add nothing.
    EXPECT_EQ(target->gCost, 3 * 14 + 3 * 40);
    std::vector<Vector2Int> chain;
    // Follows the parents from the target back to the start, whose parentNode must be null for the
    // loop to end; the chain is therefore in reverse order.
    for (Node* n = target; n; n = n->parentNode)
        chain.push_back(n->gridPosition);
    EXPECT_EQ(chain, (std::vector<Vector2Int>{{3, 3}, {2, 2}, {1, 1}, {0, 0}}));

    // The same route through BuildPath comes out start first. It is the one cheapest route, since
    // reaching (3, 3) in three steps takes three diagonals.
    auto path = AStar::BuildPath(view, {0, 0, 0}, {3, 3, 0});
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(Cells(*path), (std::vector<Vector3Int>{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}));
}

TEST_F(AStarTest, WallsAndPropsAreWalkedAroundThroughTheOneGap) {
    struct Case {
        const char* name;
        std::vector<std::string> room;
        std::vector<std::string> expected;
    };
    // In both rooms 'S' is (2, 3), 'T' is (6, 3) and the gap is (4, 1), so the route takes four
    // diagonal steps at 14 + 40 each, 216 in total. The step from (3, 2) to (4, 1) passes the
    // corner of the blocked cell (4, 2): the expected drawings rely on diagonals being allowed
    // there.
    const Case cases[] = {
        {"wall",
         {"#########",  //
          "#.S.#.T.#",  //
          "#...#...#",  //
          "#.......#",  //
          "#########"},
         {"#########",  //
          "#.S.#.T.#",  //
          "#..*#*..#",  //
          "#...*...#",  //
          "#########"}},
        {"props",
         {"#########",  //
          "#.S.o.T.#",  //
          "#...o...#",  //
          "#.......#",  //
          "#########"},
         {"#########",  //
          "#.S.o.T.#",  //
          "#..*o*..#",  //
          "#...*...#",  //
          "#########"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawnPath(TextRoom(c.room)), c.expected);
    }
}

TEST_F(AStarTest, PreferredCellsAreFollowedEvenWhenTheWayIsLonger) {
    TextRoom room({"#########",  //
                   "#S.....T#",  //
                   "#+#####+#",  //
                   "#+++++++#",  //
                   "#########"});
    // The straight way takes 6 steps of 10 + 40, so 300. The way round takes 8 steps but costs 11
    // + 15 + 4 * 11 + 15 + 50 = 135, as a preferred cell adds 1 where floor adds 40. The lower
    // corners stay '+' because one diagonal at 15 beats two straight steps at 22.
    EXPECT_EQ(DrawnPath(room), (std::vector<std::string>{"#########",  //
                                                         "#S.....T#",  //
                                                         "#*#####*#",  //
                                                         "#+*****+#",  //
                                                         "#########"}));
}

TEST_F(AStarTest, LastColumnAndTopRowAreNeverEntered) {
    TextRoom room({".....",  //
                   ".....",  //
                   ".....",  //
                   ".....",  //
                   "....."});
    // Column and row are tried apart and together: (4, 2) and (4, 0) lie in the last column, (2,
    // 4) in the top row and (4, 4) in both.
    const Vector3Int targets[] = {{4, 2, 0}, {2, 4, 0}, {4, 4, 0}, {4, 0, 0}};
    for (Vector3Int target : targets) {
        SCOPED_TRACE(testing::PrintToString(target));
        EXPECT_FALSE(AStar::BuildPath(room.View(*grid), {1, 1, 0}, target).has_value());
    }
    // One cell short of them is fine.
    EXPECT_TRUE(AStar::BuildPath(room.View(*grid), {1, 1, 0}, {3, 3, 0}).has_value());
}

TEST_F(AStarTest, EnclosedTargetHasNoPath) {
    // The ring has to fill all eight cells round 'T', since a diagonal step may slip past a
    // corner. In the second room the four straight neighbours are props and the four diagonal ones
    // walls.
    const std::vector<std::string> rooms[] = {
        {"#######",  //
         "#S.###.",  //
         "#..#T#.",  //
         "#..###.",  //
         "......."},
        // Props close the ring just as walls do.
        {"#######",  //
         "#S.#o#.",  //
         "#..oTo.",  //
         "#..#o#.",  //
         "......."},
    };
    for (const auto& rows : rooms) {
        TextRoom room(rows);
        auto path = AStar::BuildPath(room.View(*grid), room.Cell('S'), room.Cell('T'));
        EXPECT_FALSE(path.has_value());
    }
}

TEST_F(AStarTest, StackPopsStartCentreFirstAndTargetLast) {
    TextRoom room({"........",  //
                   "........",  //
                   "........",  //
                   "........",  //
                   "........",  //
                   "........",  //
                   "........",  //
                   "........"});
    // From (2, 5) to (5, 1) is 3 columns and 4 rows: three diagonals and one straight step, which
    // can come in several orders at the same cost. So the test fixes the two ends and leaves the
    // cells between to the neighbour check in Cells.
    auto path = AStar::BuildPath(room.View(*grid), {2, 5, 0}, {5, 1, 0});
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->top(), Vector3(2.5f, 5.5f, 0));
    std::vector<Vector3Int> cells = Cells(*path);
    EXPECT_EQ(cells.back(), Vector3Int(5, 1, 0));
}

TEST_F(AStarTest, TemplateCellsAwayFromTheOriginBecomeWorldCentresThroughTheGrid) {
    // Template cells (10, −4) … (15, 1), on a grid of 2-unit cells whose origin stands at (3, 7).
    grid->entity().transform().SetPosition({3, 7, 0});
    // Together with the moved origin this makes a mix-up of template cell, local cell and world
    // position visible; on the default grid at the origin some of them would coincide.
    grid->cellSize = {2, 2, 0};
    TextRoom room(
        {
            "##....",  //
            "##....",  //
            "......",  //
            "......",  //
            "......",  //
            "......",
        },
        {10, -4});
    // Template cell (13, −1) is local cell (3, 3) once the lower bounds (10, −4) are taken off,
    // which is where its penalty has to be read.
    auto path = AStar::BuildPath(room.View(*grid), {10, -4, 0}, {13, -1, 0});
    ASSERT_TRUE(path.has_value());
    // Collects the raw positions instead of using Cells, because mapping them back through the
    // same grid could cancel out an error. Cell (10, −4) has its corner at (23, −1), and half a
    // cell of 2 units puts the centre at (24, 0).
    std::vector<Vector3> positions;
    for (; !path->empty(); path->pop())
        positions.push_back(path->top());
    // Template cell (10 + i, −4 + i) has its corner at (3 + 2·(10 + i), 7 + 2·(−4 + i)).
    EXPECT_EQ(positions, (std::vector<Vector3>{{24, 0, 0}, {26, 2, 0}, {28, 4, 0}, {30, 6, 0}}));

    // The walls in the top left are grid-local (0 … 1, 4 … 5): a target there has no path.
    EXPECT_FALSE(AStar::BuildPath(room.View(*grid), {10, -4, 0}, {11, 0, 0}).has_value());
}

TEST_F(AStarTest, PositionsOutsideTheGridGiveNoPath) {
    TextRoom room({"....",  //
                   "....",  //
                   "...."});
    struct Case {
        Vector3Int start;
        Vector3Int end;
        // How many Info lines the lookups of start and target should write together. A coordinate
        // that is too large gives a line, a negative one none.
        size_t outOfRangeLines;
    };
    // The room is 4 wide and 3 high, so x = 4 and y = 3 are the first values outside. The case
    // with two lines also demands that the target is looked up although the start has already
    // failed.
    const Case cases[] = {
        {{4, 0, 0}, {1, 1, 0}, 1},   // start one column beyond the last
        {{1, 1, 0}, {0, 3, 0}, 1},   // target one row above the top
        {{9, 9, 0}, {4, 0, 0}, 2},   // both: each lookup says so
        {{-1, 0, 0}, {1, 1, 0}, 0},  // below the grid: none, but no line
        {{1, 1, 0}, {1, -5, 0}, 0},  //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.start) + " to " + testing::PrintToString(c.end));
        // The log gathers lines across the cases, so it is emptied before each one is counted.
        log.Clear();
        EXPECT_FALSE(AStar::BuildPath(room.View(*grid), c.start, c.end).has_value());
        EXPECT_EQ(log.Count(LogLevel::Info), c.outOfRangeLines);
        for (const std::string& line : log.Texts(LogLevel::Info))
            EXPECT_EQ(line, "Requested grid node is out of range");
    }
}

TEST_F(AStarTest, GridNodesHandOutTheirOwnNodes) {
    GridNodes gridNodes(3, 2);
    Node* node = gridNodes.GetGridNode(2, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->gridPosition, Vector2Int(2, 1));
    EXPECT_EQ(node->gCost, 0);
    EXPECT_EQ(node->parentNode, nullptr);
    // The same address each time matters: costs and parents written through one lookup must be
    // there on the next.
    EXPECT_EQ(gridNodes.GetGridNode(2, 1), node);
    EXPECT_NE(gridNodes.GetGridNode(1, 1), node);
    // Has to come before the two lookups below, which each write a line.
    EXPECT_TRUE(log.Lines().empty());
    // (3, 0) is one column too far and (0, 2) one row too high, so each limit is tested alone.
    EXPECT_EQ(gridNodes.GetGridNode(3, 0), nullptr);
    EXPECT_EQ(gridNodes.GetGridNode(0, 2), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Info),
              (std::vector<std::string>(2, "Requested grid node is out of range")));
}

TEST_F(AStarTest, NodesOrderByFCostThenHCost) {
    struct Case {
        // sign is what a.CompareTo(b) should come to: −1 when a goes first, 1 when b does, 0 for a
        // tie.
        int gA, hA, gB, hB, sign;
    };
    const Case cases[] = {
        {10, 20, 5, 30, -1},   // smaller FCost first
        {20, 10, 10, 20, -1},  // equal FCost: smaller hCost first
        {10, 20, 20, 10, 1},   //
        {15, 15, 15, 15, 0},   //
    };
    for (const Case& c : cases) {
        // The nodes stand on different cells, so the 0 expected for equal costs also says that
        // position does not break a tie.
        Node a({0, 0}), b({1, 0});
        a.gCost = c.gA, a.hCost = c.hA, b.gCost = c.gB, b.hCost = c.hB;
        int result = a.CompareTo(b);
        // Reduces the result to −1, 0 or 1, so CompareTo is free to return any number of the right
        // sign: 7 becomes 1 and −3 becomes −1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << c.gA << "+" << c.hA << " vs " << c.gB << "+" << c.hB;
    }
}

TEST_F(AStarTest, OpenListHandsOutNodesInOrderWhileCostsAreLowered) {
    // A fixed seed makes each run draw the same numbers, so a failure can be repeated.
    std::mt19937 rng(7);
    GridNodes gridNodes(20, 20);
    OpenNodeList openNodeList;
    // Keeps each node ever added, taken out or not, which is why its entries are checked with
    // Contains before use.
    std::vector<Node*> open;
    const Node* lastTaken = nullptr;
    size_t taken = 0;
    for (Node& node : gridNodes.gridNode) {
        node.gCost = int(rng() % 500) + 100;
        node.hCost = int(rng() % 50);
        openNodeList.Add(&node);
        open.push_back(&node);
        // Now and then a cheaper way to some open node, as a search finds them.
        if (rng() % 3 == 0) {
            Node* lowered = open[rng() % open.size()];
            if (openNodeList.Contains(*lowered)) {
                // Lowers the cost by 1 to 100, never by 0, and before the list is told:
                // UpdateLowered has to find the new cost on the node.
                lowered->gCost -= int(rng() % 100) + 1;
                openNodeList.UpdateLowered(lowered);
            }
        }
        // Taking nodes out in between: each is the least of the list at that moment.
        if (rng() % 4 == 0) {
            // The list cannot be empty here: each round adds one node and takes out at most one,
            // so the node just added guarantees an entry.
            Node* first = openNodeList.RemoveFirst();
            EXPECT_FALSE(openNodeList.Contains(*first));
            for (const Node* other : open) {
                if (openNodeList.Contains(*other)) {
                    // Less or equal, because nodes with the same costs may come out in either
                    // order.
                    EXPECT_LE(first->CompareTo(*other), 0);
                }
            }
            ++taken;
        }
    }
    // Nothing is added or lowered any more, so comparing each node with the one before is enough
    // to prove the whole order. Nodes taken earlier are not compared, as a cheaper one could still
    // have arrived after them.
    for (; !openNodeList.IsEmpty(); ++taken) {
        Node* first = openNodeList.RemoveFirst();
        if (lastTaken) {
            EXPECT_LE(lastTaken->CompareTo(*first), 0);
        }
        lastTaken = first;
    }
    // Counts both phases: 20 * 20 = 400 nodes went in, and a lost or doubled one would change the
    // total.
    EXPECT_EQ(taken, gridNodes.gridNode.size());
}

TEST_F(AStarTest, ViewWhoseGridsDoNotCoverTheBoundsGivesNoPath) {
    TextRoom room({"....",  //
                   "...."});
    AStarRoomView view = room.View(*grid);
    // Leaves 3 of 8 entries. They still cover start (0, 0) at entry 0 and target (1, 0) at 1 * 2 +
    // 0 = 2, so the refusal must come from the size check and not from a missing cell.
    view.aStarItemObstacles = view.aStarItemObstacles.first(3);
    EXPECT_FALSE(AStar::BuildPath(view, {0, 0, 0}, {1, 0, 0}).has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "A* room grids do not cover the room's bounds"));

    // Starts again from a full view, so that the null grid is the one thing wrong with it.
    view = room.View(*grid);
    view.grid = nullptr;
    EXPECT_FALSE(AStar::BuildPath(view, {0, 0, 0}, {1, 0, 0}).has_value());
}

// The cheapest cost from start to every cell by plain relaxation until nothing changes, over the same
// moves: a step costs 10 or 14 plus the penalty of the cell entered; cells beyond x = width − 2 or
// y = height − 2 and blocked cells are never entered.
std::vector<int> CheapestCosts(const TextRoom& room, Vector2Int start) {
    auto index = [&](int x, int y) { return size_t(x) * size_t(room.height) + size_t(y); };
    std::vector<int> cost(room.aStarMovementPenalty.size(), INT_MAX);
    // The start costs nothing and is not checked for being blocked, just as a search may begin on
    // a cell it could never enter.
    cost[index(start.x, start.y)] = 0;
    // Ends because a pass repeats only after some cost fell, and these whole numbers cannot fall
    // below 0.
    for (bool changed = true; changed;) {
        changed = false;
        for (int x = 0; x < room.width; ++x) {
            for (int y = 0; y < room.height; ++y) {
                // INT_MAX stands for not reached; adding a step to it would overflow.
                if (cost[index(x, y)] == INT_MAX) continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        int nx = x + dx, ny = y + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx > room.width - 2 ||
                            ny > room.height - 2)
                            continue;
                        size_t n = index(nx, ny);
                        if (room.aStarMovementPenalty[n] == 0 || room.aStarItemObstacles[n] == 0) continue;
                        int c =
                            cost[index(x, y)] + (dx != 0 && dy != 0 ? 14 : 10) + room.aStarMovementPenalty[n];
                        // The comma keeps both assignments under the if. Without the flag the loop
                        // could stop before a lower cost had spread to the neighbours.
                        if (c < cost[n]) cost[n] = c, changed = true;
                    }
                }
            }
        }
    }
    return cost;
}

TEST_F(AStarTest, RandomRoomsGetTheCheapestPathOrNoneExactlyWhenUnreachable) {
    std::mt19937 rng(20240611);
    // A character drawn several times here turns up more often: walls, preferred cells and props
    // stand 4 to 3 to 1. The − 1 below leaves out the string's closing zero.
    const char kinds[] = "####+++o.........";
    int reached = 0, unreached = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<std::string> rows(9, std::string(12, '.'));
        for (std::string& row : rows) {
            for (char& c : row)
                c = kinds[rng() % (sizeof(kinds) - 1)];
        }
        TextRoom room(rows);
        // Braces fix the order of the two draws, x before y, which keeps the sequence repeatable.
        // The ranges leave out the last column (11) and the top row (8), but either cell may still
        // be a wall or a prop.
        Vector2Int start{int(rng() % 11), int(rng() % 8)};
        Vector2Int end{int(rng() % 11), int(rng() % 8)};
        std::vector<int> cheapest = CheapestCosts(room, start);
        int expected = cheapest[size_t(end.x) * size_t(room.height) + size_t(end.y)];

        AStarRoomView view = room.View(*grid);
        // New nodes and a new open list for each round, since a search leaves its costs and
        // parents on them.
        GridNodes gridNodes(room.width, room.height);
        OpenNodeList openNodeList;
        Node* target = gridNodes.GetGridNode(end.x, end.y);
        Node* found = AStar::FindShortestPath(gridNodes.GetGridNode(start.x, start.y), target, gridNodes,
                                              openNodeList, view);
        auto path = AStar::BuildPath(view, {start.x, start.y, 0}, {end.x, end.y, 0});
        SCOPED_TRACE("round " + std::to_string(round));
        if (expected == INT_MAX) {
            ++unreached;
            EXPECT_EQ(found, nullptr);
            EXPECT_FALSE(path.has_value());
            continue;
        }
        ++reached;
        ASSERT_EQ(found, target);
        // Compares costs and not cells, because several routes can be equally cheap and the search
        // may pick any of them.
        EXPECT_EQ(target->gCost, expected);
        ASSERT_TRUE(path.has_value());
        // The path handed out costs what the search says it does.
        std::vector<Vector3Int> cells = Cells(*path);
        int pathCost = 0;
        // Starts at 1 because the start cell's own penalty is not paid. When start and end are the
        // same cell the loop does not run and the cost stays 0.
        for (size_t i = 1; i < cells.size(); ++i) {
            bool diagonal = cells[i].x != cells[i - 1].x && cells[i].y != cells[i - 1].y;
            pathCost +=
                (diagonal ? 14 : 10) +
                room.aStarMovementPenalty[size_t(cells[i].x) * size_t(room.height) + size_t(cells[i].y)];
        }
        EXPECT_EQ(pathCost, expected);
        EXPECT_EQ(cells.front(), Vector3Int(start.x, start.y, 0));
        EXPECT_EQ(cells.back(), Vector3Int(end.x, end.y, 0));
    }
    // Both outcomes must have been tried for the comparison to mean anything.
    EXPECT_GT(reached, 20);
    EXPECT_GT(unreached, 20);
}

}  // namespace
}  // namespace mh
