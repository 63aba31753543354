#pragma once
// The entity has been destroyed in play: the player died, or an enemy or prop was killed.

#include "core/Event.h"
#include "platform/runtime/Component.h"

namespace mh {

struct DestroyedEventArgs {
    bool playerDied = false;
    int points = 0;  // for destroying it: an enemy's starting health, 0 for the player
};

class DestroyedEvent : public Component {
public:
    Event<DestroyedEvent&, const DestroyedEventArgs&> OnDestroyed;

    void CallDestroyedEvent(bool playerDied, int points) {
        if (auto subscribers = OnDestroyed.Read()) {
            const DestroyedEventArgs args{.playerDied = playerDied, .points = points};
            subscribers.Call(*this, args);
        }
    }
};

}  // namespace mh
