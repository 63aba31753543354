/*
 * Finds an enemy's walking path across one room and returns it as a stack of world positions. A
 * search shifts both template cells to grid-local ones, builds a fresh node grid and then
 * repeatedly takes the cheapest open node, closes it and offers its neighbours a cheaper way in.
 * The nodes are the shared state: the search writes costs, parents and closed marks into them,
 * while the open list keeps their heap slots up to date. When the target is taken out, its parent
 * links are walked back to build the stack.
 */
#include "enemies/AStar.h"

#include <algorithm>
#include <cstdlib>

#include "dungeon/Room.h"
#include "platform/runtime/Log.h"
#include "platform/tiles/Grid.h"
#include "rooms/InstantiatedRoom.h"

namespace mh {

// The sign test comes first because a negative size cast to size_t would turn huge. Grids larger
// than the bounds pass as well.
bool AStarRoomView::IsComplete() const {
    if (width() <= 0 || height() <= 0 || grid == nullptr) return false;
    size_t cells = size_t(width()) * size_t(height());
    return aStarMovementPenalty.size() >= cells && aStarItemObstacles.size() >= cells;
}

// --- Open list ----------------------------------------------------------------------------------------

void OpenNodeList::Add(Node* node) {
    // The blank entry only makes room: SiftUp reads nothing but the slots above it and overwrites
    // it at the end.
    heap_.push_back({});
    SiftUp(heap_.size() - 1, {KeyOf(*node), node});
}

// The node must be in the list, since its slot is used as an index unchecked. The key is packed
// anew from the node because the stored one still holds the old cost. Only an upward move is
// tried, so a raised cost would break the heap order.
void OpenNodeList::UpdateLowered(Node* node) {
    size_t index = size_t(node->openListIndex);
    SiftUp(index, {KeyOf(*node), node});
}

// The list must not be empty. The last entry fills the gap at the root and sinks from there. If
// the removed node was the only one, it is also that last entry, and skipping the sift keeps its
// slot at -1 instead of marking it open again.
Node* OpenNodeList::RemoveFirst() {
    Node* first = heap_.front().node;
    first->openListIndex = -1;
    Entry last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) SiftDown(0, last);
    return first;
}

// Both sifts carry the moving entry along and write it once, where it comes to rest.
void OpenNodeList::SiftUp(size_t index, Entry entry) {
    while (index > 0) {
        // Slot i has its children at 4i + 1 to 4i + 4: slots 5 to 8 all give parent 1.
        size_t parent = (index - 1) / 4;
        if (heap_[parent].key <= entry.key) break;
        Place(index, heap_[parent]);
        index = parent;
    }
    Place(index, entry);
}

void OpenNodeList::SiftDown(size_t index, Entry entry) {
    size_t count = heap_.size();
    for (;;) {
        size_t firstChild = 4 * index + 1;
        if (firstChild >= count) break;
        size_t least = firstChild;
        uint64_t leastKey = heap_[firstChild].key;
        // The last group may be short: with 7 entries, slot 1 has only children 5 and 6.
        size_t lastChild = std::min(firstChild + 4, count);
        // Which child is least is a coin toss to the branch predictor; selects keep it out of the way.
        for (size_t child = firstChild + 1; child < lastChild; ++child) {
            uint64_t key = heap_[child].key;
            bool less = key < leastKey;
            least = less ? child : least;
            leastKey = less ? key : leastKey;
        }
        if (entry.key <= leastKey) break;
        Place(index, heap_[least]);
        index = least;
    }
    Place(index, entry);
}

// --- Search -------------------------------------------------------------------------------------------

std::optional<std::stack<Vector3>> AStar::BuildPath(const AStarRoomView& room, Vector3Int startGridPosition,
                                                    Vector3Int endGridPosition) {
    // This must precede the search, which indexes the room grids through plain pointers without
    // checking their sizes.
    if (!room.IsComplete()) {
        Log::Error("A* room grids do not cover the room's bounds");
        return std::nullopt;
    }
    // With lower bounds (2, 3), template cell (5, 7) becomes grid cell (3, 4). CreatePathStack
    // adds the bounds back.
    Vector3Int templateOffset(room.templateLowerBounds.x, room.templateLowerBounds.y, 0);
    startGridPosition = startGridPosition - templateOffset;
    endGridPosition = endGridPosition - templateOffset;

    GridNodes gridNodes(room.width(), room.height());
    OpenNodeList openNodeList;
    // The frontier of a search on a room grid stays around its perimeter; this is enough for open
    // rooms without regrowing, and cheap for small ones.
    openNodeList.Reserve(size_t(2 * (gridNodes.width + gridNodes.height)));

    // Both lookups run before the check, so each position outside the grid gets its log line.
    Node* startNode = gridNodes.GetGridNode(startGridPosition.x, startGridPosition.y);
    Node* targetNode = gridNodes.GetGridNode(endGridPosition.x, endGridPosition.y);
    if (startNode == nullptr || targetNode == nullptr) return std::nullopt;

    Node* endPathNode = FindShortestPath(startNode, targetNode, gridNodes, openNodeList, room);
    if (endPathNode == nullptr) return std::nullopt;
    // The nodes belong to gridNodes and are gone on return, so the path leaves as positions, not
    // as node pointers.
    return CreatePathStack(endPathNode, room);
}

std::optional<std::stack<Vector3>> AStar::BuildPath(const Room& room, Vector3Int startGridPosition,
                                                    Vector3Int endGridPosition) {
    const InstantiatedRoom* instantiatedRoom = room.instantiatedRoom.Get();
    if (!instantiatedRoom) return std::nullopt;
    AStarRoomView view;
    view.templateLowerBounds = room.templateLowerBounds;
    view.templateUpperBounds = room.templateUpperBounds;
    view.aStarMovementPenalty = instantiatedRoom->aStarMovementPenalty;
    view.aStarItemObstacles = instantiatedRoom->aStarItemObstacles;
    view.grid = instantiatedRoom->grid;
    // Only this overload consults the replacement; a caller passing a view directly gets the
    // search above.
    if (placedRoomSearch) return placedRoomSearch(view, startGridPosition, endGridPosition);
    return BuildPath(view, startGridPosition, endGridPosition);
}

AStarSearchCells::AStarSearchCells(GridNodes& gridNodes, const AStarRoomView& room)
    : gridNode(gridNodes.gridNode.data()),
      aStarMovementPenalty(room.aStarMovementPenalty.data()),
      aStarItemObstacles(room.aStarItemObstacles.data()),
      width(gridNodes.width),
      height(gridNodes.height) {}

Node* AStar::FindShortestPath(Node* startNode, Node* targetNode, GridNodes& gridNodes,
                              OpenNodeList& openNodeList, const AStarRoomView& room) {
    const AStarSearchCells cells(gridNodes, room);
    // The start is never tested for walkability: an enemy standing on a blocked cell still walks off it.
    openNodeList.Add(startNode);
    while (!openNodeList.IsEmpty()) {
        Node* currentNode = openNodeList.RemoveFirst();
        // The target is tested when taken out, not when first reached, because a cheaper way to it
        // may still turn up while it is open.
        if (currentNode == targetNode) return currentNode;
        // A closed node is never reopened. That holds as long as penalties are not negative: its
        // cost is then already the lowest when it leaves the heap.
        currentNode->isInClosedSet = true;
        EvaluateCurrentNodeNeighbours(currentNode, targetNode, cells, openNodeList);
    }
    return nullptr;
}

void AStar::EvaluateCurrentNodeNeighbours(Node* currentNode, Node* targetNode, AStarSearchCells cells,
                                          OpenNodeList& openNodeList) {
    Vector2Int currentNodeGridPosition = currentNode->gridPosition;
    int currentNodeGCost = currentNode->gCost;
    // Diagonal steps are taken without looking at the two cells beside them.
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            int x = currentNodeGridPosition.x + i, y = currentNodeGridPosition.y + j;
            Node* validNeighbourNode = GetValidNodeNeighbour(x, y, cells);
            if (validNeighbourNode == nullptr) continue;

            int movementPenaltyForGridSpace = cells.aStarMovementPenalty[cells.Index(x, y)];
            // From a node with gCost 100, a diagonal step onto floor (penalty 40) gives 100 + 14 +
            // 40 = 154, a straight one onto a preferred cell (penalty 1) gives 111.
            int newCostToNeighbour = currentNodeGCost + GetDistance(*currentNode, *validNeighbourNode) +
                                     movementPenaltyForGridSpace;
            bool isValidNeighbourNodeInOpenList = openNodeList.Contains(*validNeighbourNode);
            // Closed nodes were filtered out above, so a neighbour that is not open has not been
            // reached yet and is taken whatever its gCost says.
            if (newCostToNeighbour < validNeighbourNode->gCost || !isValidNeighbourNodeInOpenList) {
                // Both costs must be set before the list is touched, because it packs its key from
                // them.
                validNeighbourNode->gCost = newCostToNeighbour;
                validNeighbourNode->hCost = GetDistance(*validNeighbourNode, *targetNode);
                validNeighbourNode->parentNode = currentNode;
                if (isValidNeighbourNodeInOpenList) {
                    openNodeList.UpdateLowered(validNeighbourNode);
                } else {
                    openNodeList.Add(validNeighbourNode);
                }
            }
        }
    }
}

Node* AStar::GetValidNodeNeighbour(int neighbourNodeXPosition, int neighbourNodeYPosition,
                                   AStarSearchCells cells) {
    // One short of the grid on purpose: the last column and the top row are never entered.
    if (neighbourNodeXPosition < 0 || neighbourNodeXPosition >= cells.width - 1 ||
        neighbourNodeYPosition < 0 || neighbourNodeYPosition >= cells.height - 1) {
        return nullptr;
    }
    // The range test has to come first: with height 10, (3, 4) is index 34, but (3, 10) would give
    // 40, which is cell (4, 0).
    size_t index = cells.Index(neighbourNodeXPosition, neighbourNodeYPosition);
    if (cells.aStarMovementPenalty[index] == 0 || cells.aStarItemObstacles[index] == 0) return nullptr;
    Node* neighbourNode = &cells.gridNode[index];
    return neighbourNode->isInClosedSet ? nullptr : neighbourNode;
}

// For offsets 5 and 2 this gives 50 + 8 = 58, the same as two diagonal steps (28) and three
// straight ones (30).
int AStar::GetDistance(const Node& nodeA, const Node& nodeB) {
    int dstX = std::abs(nodeA.gridPosition.x - nodeB.gridPosition.x);
    int dstY = std::abs(nodeA.gridPosition.y - nodeB.gridPosition.y);
    // 14 per diagonal and 10 per straight step (whole numbers close to √2 : 1): 14·min + 10·(max − min),
    // written without a branch because the search asks twice per neighbour.
    return 10 * std::max(dstX, dstY) + 4 * std::min(dstX, dstY);
}

std::stack<Vector3> AStar::CreatePathStack(const Node* targetNode, const AStarRoomView& room) {
    std::stack<Vector3> movementPathStack;
    Vector3 cellSize = room.grid->cellSize;
    Vector3 cellMidPoint{cellSize.x * 0.5f, cellSize.y * 0.5f, 0};
    // The walk ends at the start node, which the search never gives a parent, as it is closed
    // before any neighbour is tried.
    for (const Node* nextNode = targetNode; nextNode != nullptr; nextNode = nextNode->parentNode) {
        Vector3 worldPosition =
            room.grid->CellToWorld(Vector3Int(nextNode->gridPosition.x + room.templateLowerBounds.x,
                                              nextNode->gridPosition.y + room.templateLowerBounds.y, 0));
        movementPathStack.push(worldPosition + cellMidPoint);
    }
    return movementPathStack;
}

}  // namespace mh
