#pragma once
// Turns a dungeon level into a layout of rooms. A build draws one of the level's room node graphs, walks
// it breadth-first from its entrance node and, for every node, picks a random template of the node's type
// (for corridors, of the corridor type that fits the doorway it grows from) and places it so that one of
// its doorways faces a free doorway of its parent room one cell away. A room whose rectangle overlaps a
// room already placed is rejected and the next free doorway of the parent is tried. A build that cannot
// place every node is thrown away and tried again: up to 1001 times per graph, for up to 10 graphs.
//
// The search only makes plain records (rooms and their doorway copies); the room entities are created
// once, from the attempt that succeeds, as children of the builder's entity.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/SingletonComponent.h"
#include "dungeon/RoomDictionary.h"

namespace mh {

class PlacedRoom;
struct DungeonLevelSO;
struct RoomNodeGraphSO;
struct RoomNodeSO;
struct RoomNodeTypeSO;
struct RoomNodeTypeListSO;
struct RoomTemplateSO;

class DungeonBuilder : public SingletonComponent<DungeonBuilder> {
public:
    // The placed rooms by id, in the order they were placed (breadth-first from the entrance). After a
    // successful build they are the level in play; after a failed one, the unplaced rooms of the last try.
    RoomDictionary dungeonBuilderRoomDictionary;

    // Every node type. Authored on the builder or, when not, GameResources' roomNodeTypeList; a record
    // without one is logged, and the builder then reads "data/dungeon/RoomNodeTypeList.json".
    const RoomNodeTypeListSO* roomNodeTypeList = nullptr;

    // Makes the entrance of a build the game's current room: the game manager's SetCurrentRoom. It is
    // called once per GenerateDungeon with the entrance of the last attempt (the search itself touches
    // nothing outside the builder).
    std::function<void(Room&)> setCurrentRoom;

    // What the latest GenerateDungeon did: graphs drawn and build attempts made (for tools and benchmarks).
    int graphAttemptCount = 0;
    int buildAttemptCount = 0;
    // The graph the latest build used last, or null.
    const RoomNodeGraphSO* roomNodeGraph = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Builds the level; true when a layout was built and its room entities exist. A failed build logs
    // "Couldn't build dungeon from specified rooms and node graphs".
    bool GenerateDungeon(const DungeonLevelSO* currentDungeonLevel);
    // The level's template with that guid, or null.
    const RoomTemplateSO* GetRoomTemplate(std::string_view roomTemplateID) const;
    // The placed room with that id, or null.
    Room* GetRoomByRoomID(std::string_view roomID) const;

private:
    struct TemplatesOfType {
        const RoomNodeTypeSO* type = nullptr;
        std::vector<const RoomTemplateSO*> templates;
    };

    void LoadRoomNodeTypeList();
    void LoadRoomTemplatesIntoDictionary();
    const RoomNodeGraphSO* SelectRandomRoomNodeGraph(
        const std::vector<const RoomNodeGraphSO*>& roomNodeGraphList);
    bool AttemptToBuildRandomDungeon(const RoomNodeGraphSO& graph);
    bool ProcessRoomsInOpenRoomNodeQueue(const RoomNodeGraphSO& graph,
                                         std::deque<const RoomNodeSO*>& openRoomNodeQueue,
                                         bool noRoomOverlaps);
    bool CanPlaceRoomWithNoOverlaps(const RoomNodeSO& roomNode, Room& parentRoom);
    void GetUnconnectedAvailableDoorways(std::vector<Doorway>& roomDoorwayList,
                                         std::vector<Doorway*>& out) const;
    const RoomTemplateSO* GetRandomTemplateForRoomConsistentWithParent(const RoomNodeSO& roomNode,
                                                                       const Doorway& doorwayParent);
    const RoomTemplateSO* GetRandomRoomTemplate(const RoomNodeTypeSO* roomNodeType);
    std::unique_ptr<Room> CreateRoomFromRoomTemplate(const RoomTemplateSO& roomTemplate,
                                                     const RoomNodeSO& roomNode);
    bool PlaceTheRoom(Room& parentRoom, Doorway& doorwayParent, Room& room) const;
    static Doorway* GetOppositeDoorway(const Doorway& parentDoorway, std::vector<Doorway>& doorwayList);
    Room* CheckForRoomOverlap(const Room& roomToTest) const;
    static bool IsOverLappingRoom(const Room& room1, const Room& room2);
    static bool IsOverLappingInterval(int imin1, int imax1, int imin2, int imax2);
    bool InstantiateRoomEntities();
    void ClearDungeon(bool recycleRooms);
    void SetDimmedMaterialAlpha(float alpha) const;
    // Authoring faults met during the search are the same on every attempt: each is logged once per build.
    void ReportOnce(std::string line);

    std::unordered_map<std::string, const RoomTemplateSO*> roomTemplateDictionary_;
    std::vector<const RoomTemplateSO*> roomTemplateList_;
    bool dungeonBuildSuccessful_ = false;

    // Looked up once per build rather than on every try.
    const DungeonLevelSO* dungeonLevel_ = nullptr;
    std::vector<TemplatesOfType> templatesByType_;
    const RoomNodeTypeSO* entranceType_ = nullptr;
    const RoomNodeTypeSO* corridorNSType_ = nullptr;
    const RoomNodeTypeSO* corridorEWType_ = nullptr;
    Room* entranceRoom_ = nullptr;
    std::vector<std::string> reported_;
    std::vector<Doorway*> freeDoorways_;
    std::deque<const RoomNodeSO*> openRoomNodeQueue_;
    // Rooms of failed attempts, kept for the next attempt so the search allocates little.
    std::vector<std::unique_ptr<Room>> spareRooms_;
    // The room components of the entities made for the rooms in the dictionary.
    std::vector<Weak<PlacedRoom>> placedRooms_;
};

}  // namespace mh
