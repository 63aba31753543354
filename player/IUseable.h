#pragma once
// Something the player can use by standing near it and pressing use: chests and tables. Implemented by
// components; the player's control finds it on the entities of the colliders around the player.

namespace mh {

class IUseable {
public:
    virtual ~IUseable() = default;
    virtual void UseItem() = 0;
};

}  // namespace mh
