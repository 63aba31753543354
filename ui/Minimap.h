#pragma once
// The minimap: a corner view of the dungeon's minimap layer, drawn by a camera of its own into a texture
// that the interface shows, with the chosen character's icon at the player's position. Before its first
// frame it makes the camera's follow rig follow the player: the rig among its own children, or else the
// rig of the camera drawing into minimapTexture (the texture its view shows), so the camera can stay a
// scene entity of its own that room activation reads. Every frame it puts the icon on the player.
//
//   { "type": "Minimap", "fields": { "miniMapPlayer": "PlayerIcon", "minimapTexture": "Minimap" } }

#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class CameraFollow;
class Entity;
class Transform;

class Minimap : public Component {
public:
    // Authored: the player's icon, an entity with a sprite drawer on the minimap's layer.
    Entity* miniMapPlayer = nullptr;
    // Authored: the texture the minimap camera draws into.
    std::string minimapTexture = "Minimap";

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // The player's transform, found before the first frame; null without a player.
    Transform* playerTarget() const;
    // The rig made to follow the player, or null.
    CameraFollow* cameraFollow() const;

private:
    Weak<Entity> player_;
    Weak<CameraFollow> cameraFollow_;
};

}  // namespace mh
