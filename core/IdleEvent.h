#pragma once
// The entity stands still this frame. It carries nothing but the raising component.

#include "core/Event.h"
#include "platform/runtime/Component.h"

namespace mh {

class IdleEvent : public Component {
public:
    Event<IdleEvent&> OnIdle;

    void CallIdleEvent() { OnIdle.Raise(*this); }
};

}  // namespace mh
