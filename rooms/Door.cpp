/*
 * Runs a door through two colliders and one animator flag: the trigger notices who arrives, the
 * solid collider blocks the way. OpenDoor, LockDoor and UnlockDoor set them together, and
 * previouslyOpened carries the door's past across a lock.
 */
#include "rooms/Door.h"

#include "audio/SoundEffectManager.h"
#include "audio/SoundEffectSO.h"
#include "core/GameResources.h"
#include "core/Settings.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Animator.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"

namespace mh {

void Door::Fields(FieldVisitor& v) {
    v("doorCollider", doorCollider);
    v("isBossRoomDoor", isBossRoomDoor);
}

void Door::OnCreate() {
    // A door starts passable, so whoever walks up reaches the trigger instead of a wall.
    if (doorCollider) doorCollider->SetEnabled(false);
    animator = GetComponent<Animator>();
    doorTrigger = GetComponent<BoxCollider2D>();
}

void Door::OnEnable() {
    // A room that comes back into view shows its doors as they were left.
    SetOpenParameter(isOpen);
}

void Door::OnTriggerEnter(Collider2D& other) {
    const Entity& e = other.entity();
    if (e.CompareTag(Settings::playerTag) || e.CompareTag(Settings::playerWeapon)) OpenDoor();
}

void Door::OpenDoor() {
    // Further contacts while the door is open neither replay the sound nor touch the colliders.
    if (isOpen) return;
    isOpen = true;
    previouslyOpened = true;
    if (doorCollider) doorCollider->SetEnabled(false);
    if (doorTrigger) doorTrigger->SetEnabled(false);
    SetOpenParameter(true);
    PlayDoorSound();
}

void Door::LockDoor() {
    // previouslyOpened is left alone, because UnlockDoor reads it to decide whether the door opens
    // again.
    isOpen = false;
    if (doorCollider) doorCollider->SetEnabled(true);
    if (doorTrigger) doorTrigger->SetEnabled(false);
    SetOpenParameter(false);
}

void Door::UnlockDoor() {
    if (doorCollider) doorCollider->SetEnabled(false);
    if (doorTrigger) doorTrigger->SetEnabled(true);
    if (previouslyOpened) {
        // OpenDoor returns at once while isOpen is set, so the flag is cleared first. That also
        // makes an unlock replay the opening on a door that was already open.
        isOpen = false;
        OpenDoor();
    }
}

void Door::SetOpenParameter(bool open) {
    if (animator) animator->SetBool(Settings::open, open);
}

void Door::PlayDoorSound() {
    GameResources* resources = GameResources::Instance();
    SoundEffectManager* soundEffectManager = SoundEffectManager::Instance();
    if (resources && resources->doorOpenCloseSoundEffect && soundEffectManager) {
        soundEffectManager->PlaySoundEffect(resources->doorOpenCloseSoundEffect.get());
        return;
    }
    // Without the game scene's sound effects (tools, a room looked at on its own) the door's own source
    // plays the sound.
    if (auto* source = GetComponent<AudioSource>()) source->Play();
}

}  // namespace mh
