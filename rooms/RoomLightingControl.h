#pragma once
// Lights a room on the player's first visit: on the room change into it, the room's drawn tile layers,
// its environment decorations and its doors fade in together over about half a second (the "Alpha_Slider"
// of a variable-lit material of their own), then all take GameResources' lit material, and the room is
// marked lit for the rest of the level. Sits on the room entity beside InstantiatedRoom.

#include <memory>
#include <vector>

#include "core/StaticEventHandler.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class Environment;
class InstantiatedRoom;
class Material;

class RoomLightingControl : public Component {
public:
    InstantiatedRoom* instantiatedRoom = nullptr;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs);
    void FadeInRoomLighting();
    Routine FadeInRoomLightingRoutine(InstantiatedRoom* room);
    void FadeInEnvironmentLighting();
    // Ends with the lit material on every decoration collected for the fade (fadingEnvironment_).
    Routine FadeInEnvironmentLightingRoutine(std::shared_ptr<Material> material);
    void FadeInDoors();
    void GiveLayersLitMaterial();
    void GiveEnvironmentLitMaterial();

    // A room that leaves the view while it fades stops its routines; these say what is left to finish.
    bool roomFadeRunning_ = false;
    std::vector<Weak<Environment>> fadingEnvironment_;
};

}  // namespace mh
