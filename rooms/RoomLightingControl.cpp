/*
 * Reacts to room changes by fading in this room the first time it is entered. The handler starts
 * one routine for the tile layers and one for the decorations, hands each door to its own lighting
 * component, and then marks the room lit. Each routine puts a variable-lit material on its
 * renderers, waits for the slider to finish and swaps in the shared lit material. If the entity is
 * disabled midway, OnDisable makes that swap instead, using the running flag and the list of
 * fading decorations.
 */
#include "rooms/RoomLightingControl.h"

#include "core/GameResources.h"
#include "dungeon/Room.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Entity.h"
#include "platform/tiles/Tilemap.h"
#include "rooms/Door.h"
#include "rooms/DoorLightingControl.h"
#include "rooms/Environment.h"
#include "rooms/InstantiatedRoom.h"
#include "rooms/LightingFade.h"

namespace mh {

namespace {
const Material* LitMaterial() {
    GameResources* resources = GameResources::Instance();
    return resources ? resources->litMaterial : nullptr;
}
}  // namespace

void RoomLightingControl::OnCreate() {
    instantiatedRoom = GetComponent<InstantiatedRoom>();
}

void RoomLightingControl::OnEnable() {
    StaticEventHandler::OnRoomChanged.Subscribe(this, &RoomLightingControl::StaticEventHandler_OnRoomChanged);
}

void RoomLightingControl::OnDisable() {
    StaticEventHandler::OnRoomChanged.Unsubscribe(this,
                                                  &RoomLightingControl::StaticEventHandler_OnRoomChanged);
    // The routines stop with the entity; what they had left to do is done now, so the room is not left
    // half lit when it comes back into view.
    if (roomFadeRunning_) GiveLayersLitMaterial();
    GiveEnvironmentLitMaterial();
}

void RoomLightingControl::StaticEventHandler_OnRoomChanged(const RoomChangedEventArgs& roomChangedEventArgs) {
    // The room pointer is null once ReleaseRoom has run, and the event can still arrive while this
    // component is subscribed.
    if (!instantiatedRoom || !instantiatedRoom->room) return;
    Room* room = instantiatedRoom->room;
    if (roomChangedEventArgs.room != room || room->isLit) return;
    FadeInRoomLighting();
    // Active first, so that the environment's decorations are found.
    instantiatedRoom->ActivateEnvironmentEntities();
    FadeInEnvironmentLighting();
    FadeInDoors();
    // Set when the fades start, not when they end, so entering again during a fade does not start
    // a second one. OnDisable can therefore not leave the work to a later visit.
    room->isLit = true;
}

void RoomLightingControl::FadeInRoomLighting() {
    StartRoutine(FadeInRoomLightingRoutine(instantiatedRoom));
}

Routine RoomLightingControl::FadeInRoomLightingRoutine(InstantiatedRoom* room) {
    std::shared_ptr<Material> material = MakeVariableLitMaterial();
    // The collision layer is never drawn.
    for (Tilemap* layer : {room->groundTilemap, room->decoration1Tilemap, room->decoration2Tilemap,
                           room->frontTilemap, room->minimapTilemap})
        if (layer) layer->SetMaterial(material);
    // Set before the wait, so that an interruption at any frame of the fade is seen by OnDisable.
    roomFadeRunning_ = true;
    co_await FadeInAlphaSlider(material);
    GiveLayersLitMaterial();
}

void RoomLightingControl::GiveLayersLitMaterial() {
    // Both the finished routine and OnDisable come through here; clearing the flag keeps a later
    // disable from repeating the swap.
    roomFadeRunning_ = false;
    for (Tilemap* layer : {instantiatedRoom->groundTilemap, instantiatedRoom->decoration1Tilemap,
                           instantiatedRoom->decoration2Tilemap, instantiatedRoom->frontTilemap,
                           instantiatedRoom->minimapTilemap})
        if (layer) layer->SetSharedMaterial(LitMaterial());
}

void RoomLightingControl::FadeInEnvironmentLighting() {
    std::shared_ptr<Material> material = MakeVariableLitMaterial();
    std::vector<Environment*> environmentComponents = entity().GetComponentsInChildren<Environment>();
    for (Environment* environment : environmentComponents)
        if (environment->spriteDrawer) {
            environment->spriteDrawer->SetMaterial(material);
            // Only decorations that received the fade material are remembered, so the swap at the
            // end leaves the others alone.
            fadingEnvironment_.push_back(environment);
        }
    StartRoutine(FadeInEnvironmentLightingRoutine(material));
}

Routine RoomLightingControl::FadeInEnvironmentLightingRoutine(std::shared_ptr<Material> material) {
    co_await FadeInAlphaSlider(material);
    GiveEnvironmentLitMaterial();
}

void RoomLightingControl::GiveEnvironmentLitMaterial() {
    // The references are weak because a decoration may be destroyed during the fade; such entries,
    // and those without a drawer by now, are skipped.
    for (const Weak<Environment>& environment : fadingEnvironment_)
        if (Environment* e = environment.Get(); e && e->spriteDrawer)
            e->spriteDrawer->SetSharedMaterial(LitMaterial());
    fadingEnvironment_.clear();
}

void RoomLightingControl::FadeInDoors() {
    for (Door* door : entity().GetComponentsInChildren<Door>())
        if (auto* doorLighting = door->entity().GetComponentInChildren<DoorLightingControl>())
            doorLighting->FadeInDoor(door);
}

}  // namespace mh
