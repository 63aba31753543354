#pragma once
// A door in a connected doorway of a room (the room creates it from the doorway's door template). The
// player, or the player's weapon, reaching into its trigger opens it; the room locks it while a fight
// runs (closed and solid) and unlocks it afterwards, when a door that had been opened before springs open
// again.
//
// Template: the door entity carries the Door, its trigger (the first BoxCollider2D on the entity), an
// Animator with the bool parameter "open" and an AudioSource; the solid collider (doorCollider) sits on a
// child, so that its contacts never reach the door's trigger handler. Opening plays
// GameResources.doorOpenCloseSoundEffect through the scene's SoundEffectManager, or, in a world without
// one, the door's own AudioSource.
//
//   closed (trigger on, solid off) --player or weapon--> open (both off, sound)
//   any --LockDoor--> locked (closed, solid on, trigger off)
//   locked --UnlockDoor--> open (sound) if it had been opened before, else closed

#include "platform/physics/Physics2D.h"
#include "platform/runtime/Component.h"

namespace mh {

class Animator;

class Door : public Component {
public:
    // Authored: blocks the way while the door is locked.
    BoxCollider2D* doorCollider = nullptr;
    // Set by the room for the doors of the boss room.
    bool isBossRoomDoor = false;
    BoxCollider2D* doorTrigger = nullptr;
    bool isOpen = false;
    bool previouslyOpened = false;
    Animator* animator = nullptr;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnTriggerEnter(Collider2D& other) override;

    void OpenDoor();
    void LockDoor();
    void UnlockDoor();

private:
    void SetOpenParameter(bool open);
    void PlayDoorSound();
};

}  // namespace mh
