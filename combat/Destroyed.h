#pragma once
// What the entity's destroyed event does to the entity: the player is switched off and stays in the scene
// (the game manager ends the game), anything else leaves the scene for good.

#include "platform/runtime/Component.h"

namespace mh {

class DestroyedEvent;
struct DestroyedEventArgs;

class Destroyed : public Component {
public:
    DestroyedEvent* destroyedEvent = nullptr;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void DestroyedEvent_OnDestroyed(DestroyedEvent& destroyedEvent, const DestroyedEventArgs& args);
};

}  // namespace mh
