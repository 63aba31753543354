/*
 * Runs the search for a dungeon layout and turns the found layout into room entities.
 * GenerateDungeon prepares the template groups and node types, then for each drawn graph repeats
 * ClearDungeon and AttemptToBuildRandomDungeon until an attempt places every node. An attempt
 * works through a queue of nodes, creating a Room record for each and fitting it to its parent,
 * and the accepted rooms gather in dungeonBuilderRoomDictionary. InstantiateRoomEntities then
 * reads that dictionary. The level, template groups and node types are members shared by all these
 * steps, so the private methods rely on GenerateDungeon having set them first.
 */
#include "dungeon/DungeonBuilder.h"

#include <algorithm>

#include "core/GameResources.h"
#include "core/Settings.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/PlacedRoom.h"
#include "dungeon/RoomNodeGraphSO.h"
#include "dungeon/RoomNodeTypeListSO.h"
#include "dungeon/RoomTemplateSO.h"
#include "platform/render/Material.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Prefab.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"

namespace mh {

namespace {
constexpr const char* kDefaultRoomNodeTypeList = "data/dungeon/RoomNodeTypeList.json";

// Gives log lines a readable name: the asset's path, or the fallback when no path is known for it.
std::string NameOf(const void* asset, const std::string& fallback) {
    std::string path = Assets::PathOf(asset);
    return path.empty() ? fallback : path;
}
}  // namespace

void DungeonBuilder::Fields(FieldVisitor& v) {
    v("roomNodeTypeList", roomNodeTypeList);
}

void DungeonBuilder::OnCreate() {
    SingletonComponent::OnCreate();
    if (!IsRegisteredInstance()) return;
    LoadRoomNodeTypeList();
}

// The dimmed material's slider is 0 while the builder is enabled and goes back to 1 when it is
// disabled, so the two calls must stay paired: the change is made on a shared asset and outlasts
// the builder.
void DungeonBuilder::OnEnable() {
    SetDimmedMaterialAlpha(0.f);
}
void DungeonBuilder::OnDisable() {
    SetDimmedMaterialAlpha(1.f);
}

void DungeonBuilder::SetDimmedMaterialAlpha(float alpha) const {
    GameResources* resources = GameResources::Instance();
    if (!resources || !resources->dimmedMaterial) return;
    // The dimmed material is shared on purpose: every room drawn with it fades together.
    if (Material* m = Assets::LoadMutable<Material>(Assets::PathOf(resources->dimmedMaterial)))
        m->SetFloat("Alpha_Slider", alpha);
}

// Takes the first source that has a list: the authored field, then GameResources, then the default
// file. A list already set is kept, so calling this again costs nothing, and GenerateDungeon does
// call it again in case the attempt in OnCreate found none.
void DungeonBuilder::LoadRoomNodeTypeList() {
    if (roomNodeTypeList) return;
    GameResources* resources = GameResources::Instance();
    if (resources && resources->roomNodeTypeList) {
        roomNodeTypeList = resources->roomNodeTypeList.get();
        return;
    }
    // A record without the list (or a list that does not load) still leaves a game that builds.
    Log::Info(std::string("GameResources has no roomNodeTypeList: the dungeon builder uses ") +
              kDefaultRoomNodeTypeList);
    roomNodeTypeList = Assets::Load<RoomNodeTypeListSO>(kDefaultRoomNodeTypeList);
}

// The map is keyed by std::string, so the view is copied into a string for the lookup. The
// dictionary is filled by GenerateDungeon; before the first build every guid gives null.
const RoomTemplateSO* DungeonBuilder::GetRoomTemplate(std::string_view roomTemplateID) const {
    auto it = roomTemplateDictionary_.find(std::string(roomTemplateID));
    return it == roomTemplateDictionary_.end() ? nullptr : it->second;
}

Room* DungeonBuilder::GetRoomByRoomID(std::string_view roomID) const {
    return dungeonBuilderRoomDictionary.Find(roomID);
}

// Compares whole lines, so two messages that differ only in a node id are both logged.
// GenerateDungeon empties the list, which lets the next build report the same fault again.
void DungeonBuilder::ReportOnce(std::string line) {
    for (const std::string& r : reported_)
        if (r == line) return;
    Log::Info(line);
    reported_.push_back(std::move(line));
}

bool DungeonBuilder::GenerateDungeon(const DungeonLevelSO* currentDungeonLevel) {
    // Results of the previous build are reset before the level is checked, so a call that returns
    // early does not leave old counts or an old graph behind. The placed rooms stay until the
    // first ClearDungeon below.
    graphAttemptCount = buildAttemptCount = 0;
    roomNodeGraph = nullptr;
    reported_.clear();
    dungeonBuildSuccessful_ = false;
    LoadRoomNodeTypeList();
    if (!currentDungeonLevel) {
        Log::Info("No dungeon level to build");
    } else if (!roomNodeTypeList) {
        Log::Info(std::string("No room node type list (") + kDefaultRoomNodeTypeList + ")");
    } else {
        // Must be set before the templates are loaded and before rooms are created: log names,
        // music and enemy counts all read dungeonLevel_.
        dungeonLevel_ = currentDungeonLevel;
        roomTemplateList_ = currentDungeonLevel->roomTemplateList;
        LoadRoomTemplatesIntoDictionary();

        // The first type carrying each flag wins and later ones are ignored. The pointers are
        // cleared first so that a type missing from the list reads as null instead of lingering
        // from the previous build.
        entranceType_ = corridorNSType_ = corridorEWType_ = nullptr;
        for (const RoomNodeTypeSO* type : roomNodeTypeList->list) {
            if (!type) continue;
            if (type->isEntrance && !entranceType_) entranceType_ = type;
            if (type->isCorridorNS && !corridorNSType_) corridorNSType_ = type;
            if (type->isCorridorEW && !corridorEWType_) corridorEWType_ = type;
        }

        for (int graphAttempt = 0;
             graphAttempt < Settings::maxDungeonBuildAttempts && !dungeonBuildSuccessful_; ++graphAttempt) {
            const RoomNodeGraphSO* graph = SelectRandomRoomNodeGraph(currentDungeonLevel->roomNodeGraphList);
            // The list is the same on every graph attempt: one line says it, and the build fails.
            if (!graph) break;
            ++graphAttemptCount;
            roomNodeGraph = graph;
            dungeonBuildSuccessful_ = false;
            // Attempts 0 … maxDungeonRebuildAttemptsForRoomGraph, both included.
            for (int attempt = 0;
                 attempt <= Settings::maxDungeonRebuildAttemptsForRoomGraph && !dungeonBuildSuccessful_;
                 ++attempt) {
                // The rooms left by the previous build may still be known outside (the game's current
                // room): those are freed, never reused. Later ones were never handed out.
                ClearDungeon(/*recycleRooms=*/buildAttemptCount > 0);
                ++buildAttemptCount;
                // Asked before the attempt because a false result alone does not tell a missing
                // entrance, which is hopeless, from an unlucky layout, which is worth another try.
                bool hadEntrance = entranceType_ && graph->GetRoomNode(entranceType_);
                dungeonBuildSuccessful_ = AttemptToBuildRandomDungeon(*graph);
                // Without an entrance every further attempt with this graph fails the same way, having
                // drawn nothing: the next graph is tried at once.
                if (!hadEntrance) break;
            }
            // Entities are made only for a complete layout. If this step fails the flag turns
            // false again and the outer loop draws another graph, whose first ClearDungeon removes
            // the entities made so far.
            if (dungeonBuildSuccessful_) dungeonBuildSuccessful_ = InstantiateRoomEntities();
        }
    }
    // Runs after a failed build too, with the last attempt's entrance. The count check matters
    // because without any attempt ClearDungeon has not run, and entranceRoom_ would still be the
    // one of the previous build.
    if (buildAttemptCount > 0 && entranceRoom_ && setCurrentRoom) setCurrentRoom(*entranceRoom_);
    if (!dungeonBuildSuccessful_) Log::Error("Couldn't build dungeon from specified rooms and node graphs");
    return dungeonBuildSuccessful_;
}

void DungeonBuilder::LoadRoomTemplatesIntoDictionary() {
    roomTemplateDictionary_.clear();
    templatesByType_.clear();
    std::string listName = NameOf(dungeonLevel_, "the level") + " roomTemplateList";
    for (const RoomTemplateSO* t : roomTemplateList_) {
        if (!t) continue;
        // try_emplace leaves an existing entry alone, so the first template with a guid stays the
        // one GetRoomTemplate returns. A duplicate is still added to its type group below and can
        // be drawn.
        auto [it, added] = roomTemplateDictionary_.try_emplace(t->guid, t);
        if (!added) {
            Log::Info("Duplicate Room Template Key In " + listName + ": guid \"" + t->guid + "\" of " +
                      NameOf(t, "a template") + " is already used by " +
                      NameOf(it->second, "another template"));
        }
        // GetRandomRoomTemplate draws from the level's templates of one type in list order; collecting
        // them once keeps that order and spares the scan on every try.
        TemplatesOfType* group = nullptr;
        // Groups are matched by type pointer, not by name. A group is only created when a template
        // is about to go in, so no group is ever empty and GetRandomRoomTemplate can index one
        // without checking.
        for (TemplatesOfType& g : templatesByType_)
            if (g.type == t->roomNodeType) group = &g;
        if (!group) group = &templatesByType_.emplace_back(TemplatesOfType{t->roomNodeType, {}});
        group->templates.push_back(t);
    }
}

const RoomNodeGraphSO* DungeonBuilder::SelectRandomRoomNodeGraph(
    const std::vector<const RoomNodeGraphSO*>& roomNodeGraphList) {
    if (roomNodeGraphList.empty()) {
        Log::Info("No room node graphs in list");
        return nullptr;
    }
    const RoomNodeGraphSO* graph =
        roomNodeGraphList[size_t(Random::Range(RandomStream::Dungeon, 0, int(roomNodeGraphList.size())))];
    if (!graph) Log::Info("No room node graphs in list");
    return graph;
}

// One try at the whole graph. The queue is a reused member and a failed try can leave nodes in it,
// so it is emptied first. Success needs both no failed placement and no node left waiting.
bool DungeonBuilder::AttemptToBuildRandomDungeon(const RoomNodeGraphSO& graph) {
    std::deque<const RoomNodeSO*>& queue = openRoomNodeQueue_;
    queue.clear();
    const RoomNodeSO* entranceNode = entranceType_ ? graph.GetRoomNode(entranceType_) : nullptr;
    if (!entranceNode) {
        Log::Info("No Entrance Node");
        return false;
    }
    queue.push_back(entranceNode);
    bool noRoomOverlaps = ProcessRoomsInOpenRoomNodeQueue(graph, queue, true);
    return noRoomOverlaps && queue.empty();
}

// Takes nodes from the front and adds their children at the back, which places rooms level by
// level and each parent ahead of its children in a tree. Any node that cannot be placed ends the
// attempt; there is no backtracking to move an earlier room.
bool DungeonBuilder::ProcessRoomsInOpenRoomNodeQueue(const RoomNodeGraphSO& graph,
                                                     std::deque<const RoomNodeSO*>& openRoomNodeQueue,
                                                     bool noRoomOverlaps) {
    std::string graphName = NameOf(&graph, "a room node graph");
    while (!openRoomNodeQueue.empty() && noRoomOverlaps) {
        const RoomNodeSO& node = *openRoomNodeQueue.front();
        openRoomNodeQueue.pop_front();
        for (const std::string& childID : node.childRoomNodeIDList) {
            if (const RoomNodeSO* child = graph.GetRoomNode(childID)) {
                openRoomNodeQueue.push_back(child);
            } else {
                // A child id that names no node is reported and skipped; the attempt goes on with
                // the other children.
                ReportOnce(graphName + ": node " + node.id + " lists child " + childID +
                           ", which names no node");
            }
        }
        // A graph that is not a tree reaches a node twice; its room cannot be placed twice.
        if (dungeonBuilderRoomDictionary.ContainsKey(node.id)) {
            ReportOnce(graphName + ": node " + node.id + " is reached twice (the graph is not a tree)");
            return false;
        }
        if (!node.roomNodeType) {
            ReportOnce(graphName + ": node " + node.id + " has no node type");
            return false;
        }
        // The entrance is not fitted to anything. It keeps its template's own bounds, and every
        // other room's position follows from it through the chain of parents.
        if (node.roomNodeType->isEntrance) {
            const RoomTemplateSO* roomTemplate = GetRandomRoomTemplate(node.roomNodeType);
            if (!roomTemplate) return false;
            std::unique_ptr<Room> room = CreateRoomFromRoomTemplate(*roomTemplate, node);
            room->isPositioned = true;
            dungeonBuilderRoomDictionary.Add(std::move(room));
        } else {
            // Only the first parent listed counts. Its room must already be in the dictionary,
            // since the new room is attached to one of its doorways.
            Room* parentRoom = node.parentRoomNodeIDList.empty()
                                   ? nullptr
                                   : dungeonBuilderRoomDictionary.Find(node.parentRoomNodeIDList.front());
            if (!parentRoom) {
                ReportOnce(graphName + ": node " + node.id + " is reached before its first parent is placed");
                return false;
            }
            noRoomOverlaps = CanPlaceRoomWithNoOverlaps(node, *parentRoom);
        }
    }
    return noRoomOverlaps;
}

// Tries random free doorways of the parent until the room fits or none is left. Every failed pass,
// here or in PlaceTheRoom, marks its parent doorway unavailable, and that is what ends the loop: a
// parent with three free doorways gives at most three tries. A new template is drawn on each pass.
bool DungeonBuilder::CanPlaceRoomWithNoOverlaps(const RoomNodeSO& roomNode, Room& parentRoom) {
    while (true) {
        GetUnconnectedAvailableDoorways(parentRoom.doorWayList, freeDoorways_);
        if (freeDoorways_.empty()) return false;
        Doorway& doorwayParent =
            *freeDoorways_[size_t(Random::Range(RandomStream::Dungeon, 0, int(freeDoorways_.size())))];
        const RoomTemplateSO* roomTemplate =
            GetRandomTemplateForRoomConsistentWithParent(roomNode, doorwayParent);
        if (!roomTemplate) {
            // Nothing can stand here for this node: the try fails like one that overlapped.
            doorwayParent.isUnavailable = true;
            continue;
        }
        std::unique_ptr<Room> room = CreateRoomFromRoomTemplate(*roomTemplate, roomNode);
        if (PlaceTheRoom(parentRoom, doorwayParent, *room)) {
            room->isPositioned = true;
            dungeonBuilderRoomDictionary.Add(std::move(room));
            return true;
        }
        // The rejected record goes to the spares, where the next CreateRoomFromRoomTemplate picks
        // it up.
        spareRooms_.push_back(std::move(room));
    }
}

// Fills out with pointers into the room's own list, so marking a doorway through them changes the
// room. They hold only while that list is not resized, and the caller collects them afresh on
// every pass.
void DungeonBuilder::GetUnconnectedAvailableDoorways(std::vector<Doorway>& roomDoorwayList,
                                                     std::vector<Doorway*>& out) const {
    out.clear();
    for (Doorway& d : roomDoorwayList)
        if (!d.isConnected && !d.isUnavailable) out.push_back(&d);
}

// A corridor node does not fix its direction: the parent doorway does, so a north or south doorway
// draws from the north-south templates and an east or west one from the east-west templates. Other
// nodes draw by their own type. Null makes the caller give up this doorway.
const RoomTemplateSO* DungeonBuilder::GetRandomTemplateForRoomConsistentWithParent(
    const RoomNodeSO& roomNode, const Doorway& doorwayParent) {
    if (!roomNode.roomNodeType->isCorridor) return GetRandomRoomTemplate(roomNode.roomNodeType);
    switch (doorwayParent.orientation) {
        case Orientation::north:
        case Orientation::south:
            if (!corridorNSType_) ReportOnce("The room node type list has no north-south corridor type");
            return corridorNSType_ ? GetRandomRoomTemplate(corridorNSType_) : nullptr;
        case Orientation::east:
        case Orientation::west:
            if (!corridorEWType_) ReportOnce("The room node type list has no east-west corridor type");
            return corridorEWType_ ? GetRandomRoomTemplate(corridorEWType_) : nullptr;
        case Orientation::none:
            break;
    }
    return nullptr;
}

const RoomTemplateSO* DungeonBuilder::GetRandomRoomTemplate(const RoomNodeTypeSO* roomNodeType) {
    for (const TemplatesOfType& g : templatesByType_)
        if (g.type == roomNodeType)
            return g.templates[size_t(Random::Range(RandomStream::Dungeon, 0, int(g.templates.size())))];
    ReportOnce(NameOf(dungeonLevel_, "The level") + " has no room template of type " +
               NameOf(roomNodeType, roomNodeType ? roomNodeType->roomNodeTypeName : "(none)"));
    return nullptr;
}

// Combines the template's shape and contents with the node's identity: the room takes the node's
// id, by which children later find their parent, but the template's type, so a corridor room
// carries its directional type. The doorways are copies, because the search marks them.
std::unique_ptr<Room> DungeonBuilder::CreateRoomFromRoomTemplate(const RoomTemplateSO& roomTemplate,
                                                                 const RoomNodeSO& roomNode) {
    std::unique_ptr<Room> room;
    if (spareRooms_.empty()) {
        room = std::make_unique<Room>();
    } else {
        // A recycled room: every field back to its default, but the lists keep their memory.
        room = std::move(spareRooms_.back());
        spareRooms_.pop_back();
        std::vector<std::string> children = std::move(room->childRoomIDList);
        std::vector<Doorway> doorways = std::move(room->doorWayList);
        *room = Room{};
        room->childRoomIDList = std::move(children);
        room->doorWayList = std::move(doorways);
    }
    room->templateID = roomTemplate.guid;
    room->id = roomNode.id;
    room->prefab = roomTemplate.prefab;
    room->battleMusic = roomTemplate.GetBattleMusic(dungeonLevel_);
    room->ambientMusic = roomTemplate.GetAmbientMusic(dungeonLevel_);
    room->roomNodeType = roomTemplate.roomNodeType;
    room->roomTemplate = &roomTemplate;
    // The template bounds stay as they are, while lowerBounds and upperBounds are moved by
    // PlaceTheRoom. The difference between the two is the room's offset in the dungeon.
    room->lowerBounds = room->templateLowerBounds = roomTemplate.lowerBounds;
    room->upperBounds = room->templateUpperBounds = roomTemplate.upperBounds;
    room->spawnPositionArray = roomTemplate.spawnPositionArray;
    room->enemiesByLevelList = roomTemplate.enemiesByLevelList;
    room->roomLevelEnemySpawnParametersList = roomTemplate.roomEnemySpawnParametersList;
    // CopyStringList and CopyDoorwayList: the room's own lists, same values, same order.
    room->childRoomIDList.assign(roomNode.childRoomNodeIDList.begin(), roomNode.childRoomNodeIDList.end());
    room->doorWayList.assign(roomTemplate.doorwayList.begin(), roomTemplate.doorwayList.end());
    // A node without parents is taken as the entrance, which counts as visited from the start. The
    // raw pointer stays good when the unique_ptr is moved, as the Room itself does not move;
    // ClearDungeon resets it.
    if (!roomNode.parentRoomNodeIDList.empty()) {
        room->parentRoomID = roomNode.parentRoomNodeIDList.front();
    } else {
        room->parentRoomID.clear();
        room->isPreviouslyVisited = true;
        entranceRoom_ = room.get();
    }
    // A room with nothing to spawn at this level starts out cleared.
    if (room->GetNumberOfEnemiesToSpawn(dungeonLevel_) == 0) room->isClearedOfEnemies = true;
    return room;
}

// Moves the room so that its doorway lies one cell beyond the parent's, then tests for overlap. On
// success both doorways are marked connected; on failure only the parent's is marked unavailable,
// as the room is discarded. Only the first opposite doorway in the list is considered.
bool DungeonBuilder::PlaceTheRoom(Room& parentRoom, Doorway& doorwayParent, Room& room) const {
    Doorway* doorway = GetOppositeDoorway(doorwayParent, room.doorWayList);
    if (!doorway) {
        doorwayParent.isUnavailable = true;
        return false;
    }
    // The parent doorway's dungeon cell, and the cell beyond its wall where the new doorway goes.
    Vector2Int parentDoorwayPosition =
        parentRoom.lowerBounds + doorwayParent.position - parentRoom.templateLowerBounds;
    Vector2Int adjustment;
    switch (doorway->orientation) {
        case Orientation::north:
            adjustment = {0, -1};
            break;
        case Orientation::east:
            adjustment = {-1, 0};
            break;
        case Orientation::south:
            adjustment = {0, 1};
            break;
        case Orientation::west:
            adjustment = {1, 0};
            break;
        case Orientation::none:
            break;
    }
    // Example: the parent doorway is at dungeon cell (15, 29) and the new room's is a south one,
    // so it belongs at (15, 30). With template bounds (2, 1) to (10, 8) and the doorway at
    // template cell (6, 1), lowerBounds is (15, 30) + (2, 1) - (6, 1) = (11, 30) and upperBounds
    // is (19, 37).
    room.lowerBounds = parentDoorwayPosition + adjustment + room.templateLowerBounds - doorway->position;
    room.upperBounds = room.lowerBounds + room.templateUpperBounds - room.templateLowerBounds;
    if (!CheckForRoomOverlap(room)) {
        doorwayParent.isConnected = doorwayParent.isUnavailable = true;
        doorway->isConnected = doorway->isUnavailable = true;
        return true;
    }
    doorwayParent.isUnavailable = true;
    return false;
}

Doorway* DungeonBuilder::GetOppositeDoorway(const Doorway& parentDoorway, std::vector<Doorway>& doorwayList) {
    Orientation wanted = OppositeOrientation(parentDoorway.orientation);
    if (wanted == Orientation::none) return nullptr;
    for (Doorway& d : doorwayList)
        if (d.orientation == wanted) return &d;
    return nullptr;
}

// Returns the first placed room that shares a cell with the tested one, or null when the spot is
// free. Rooms not yet marked isPositioned are skipped, so the flag has to be set for a room to
// block others.
Room* DungeonBuilder::CheckForRoomOverlap(const Room& roomToTest) const {
    for (Room& room : dungeonBuilderRoomDictionary) {
        if (room.id == roomToTest.id || !room.isPositioned) continue;
        if (IsOverLappingRoom(roomToTest, room)) return &room;
    }
    return nullptr;
}

// Two rectangles share a cell only if they overlap on both axes.
bool DungeonBuilder::IsOverLappingRoom(const Room& room1, const Room& room2) {
    return IsOverLappingInterval(room1.lowerBounds.x, room1.upperBounds.x, room2.lowerBounds.x,
                                 room2.upperBounds.x) &&
           IsOverLappingInterval(room1.lowerBounds.y, room1.upperBounds.y, room2.lowerBounds.y,
                                 room2.upperBounds.y);
}

// Both ends belong to the interval, hence <=. 0 to 4 and 4 to 8 overlap, since 4 <= 4; 0 to 4 and
// 5 to 8 only touch, since 5 <= 4 is false, and so rooms may stand side by side.
bool DungeonBuilder::IsOverLappingInterval(int imin1, int imax1, int imin2, int imax2) {
    return std::max(imin1, imin2) <= std::min(imax1, imax2);
}

bool DungeonBuilder::InstantiateRoomEntities() {
    for (Room& room : dungeonBuilderRoomDictionary) {
        if (!room.prefab) {
            ReportOnce("Room template " + NameOf(room.roomTemplate, room.templateID) + " has no prefab");
            return false;
        }
        // The entity is placed by the offset between dungeon and template cells, not at
        // lowerBounds, because the prefab's contents keep their template coordinates. With
        // lowerBounds (11, 30) and template lower bounds (2, 1) it stands at (9, 29).
        Vector3 position(float(room.lowerBounds.x - room.templateLowerBounds.x),
                         float(room.lowerBounds.y - room.templateLowerBounds.y), 0.f);
        Entity* roomEntity = world().Instantiate(*room.prefab, position, 0.f, &entity());
        if (!roomEntity) {
            ReportOnce("Room template " + NameOf(room.roomTemplate, room.templateID) + ": its prefab " +
                       room.prefab->path() + " could not be made");
            continue;
        }
        PlacedRoom* placedRoom = roomEntity->GetComponentInChildren<PlacedRoom>(true);
        if (!placedRoom) {
            ReportOnce("Room template " + NameOf(room.roomTemplate, room.templateID) + ": its prefab " +
                       room.prefab->path() + " has no InstantiatedRoom");
            // An entity without the component would never enter placedRooms_, and ClearDungeon
            // could not find it to remove it, so it is destroyed here.
            world().Destroy(roomEntity);
            continue;
        }
        placedRoom->InitialiseRoom(room, *roomEntity);
        placedRooms_.push_back(placedRoom);
    }
    return true;
}

// Removes the previous layout. The entities are released and destroyed before the Room records
// they were initialised with are taken out of the dictionary.
void DungeonBuilder::ClearDungeon(bool recycleRooms) {
    entranceRoom_ = nullptr;
    // Entities already destroyed from outside (a scene change) read as null and are skipped.
    for (const Weak<PlacedRoom>& placed : placedRooms_)
        if (PlacedRoom* placedRoom = placed.Get()) world().Destroy(&placedRoom->ReleaseRoom());
    placedRooms_.clear();
    if (dungeonBuilderRoomDictionary.empty()) return;
    // Without recycling, the records are freed when this local goes out of scope, and any pointer
    // to them held elsewhere is dead from then on.
    auto rooms = dungeonBuilderRoomDictionary.TakeAll();
    if (recycleRooms)
        for (auto& r : rooms)
            spareRooms_.push_back(std::move(r));
}

}  // namespace mh
