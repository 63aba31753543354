#pragma once
// One cell of an A* search. Nodes are compared by identity (the search holds them by address inside its
// GridNodes); CompareTo is only their order in the open list.

#include "platform/runtime/Math.h"

namespace mh {

struct Node {
    // Grid-local position: the template cell minus the room's templateLowerBounds.
    Vector2Int gridPosition;
    // Cost of the best known path from the start to this node.
    int gCost = 0;
    // Estimated cost from this node to the target.
    int hCost = 0;
    // Predecessor on the best known path; null for the start and for nodes not reached yet.
    Node* parentNode = nullptr;

    // Bookkeeping of the search that owns the node, so that neither the open list nor the closed set
    // has to be searched: the node's slot in the open list's heap (−1 while it is not in the open list),
    // and whether the node has been closed.
    int openListIndex = -1;
    bool isInClosedSet = false;

    Node() = default;
    explicit Node(Vector2Int gridPosition_) : gridPosition(gridPosition_) {}

    int FCost() const { return gCost + hCost; }

    // Open-list order: the smaller FCost first, on equal FCost the smaller hCost. Negative, zero or
    // positive.
    int CompareTo(const Node& nodeToCompare) const {
        int fCost = FCost(), otherFCost = nodeToCompare.FCost();
        if (fCost != otherFCost) return fCost < otherFCost ? -1 : 1;
        return (hCost > nodeToCompare.hCost) - (hCost < nodeToCompare.hCost);
    }

    // The same order for the standard algorithms. There is deliberately no ==: two nodes with equal costs
    // are still different nodes.
    friend bool operator<(const Node& a, const Node& b) { return a.CompareTo(b) < 0; }
};

}  // namespace mh
