/*
 * Builds one dungeon level at the start, lights its first rooms and then lights others as the free
 * camera reaches them. Start sets built_ only once the builder has succeeded, and Update does
 * nothing before that. Rooms are lit by announcing a room change through StaticEventHandler, never
 * by setting isLit here. ShowOverview is the one place that switches between the two views, so
 * overviewShown_ stays in step with the cameras.
 */
#include "app/Showcase.h"

#include <algorithm>
#include <string>

#include "app/FreeCamera.h"
#include "core/GameResources.h"
#include "core/StaticEventHandler.h"
#include "dungeon/DungeonBuilder.h"
#include "dungeon/DungeonLevelSO.h"
#include "dungeon/Room.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraFollow.h"
#include "platform/render/Material.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/FieldVisitor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace mh {

// These names are the keys of the "fields" object in the scene file, so renaming one breaks the
// scenes that set it.
void Showcase::Fields(FieldVisitor& v) {
    v("dungeonLevel", dungeonLevel);
    v("freeCamera", freeCamera);
    v("minimapCamera", minimapCamera);
    v("overviewCamera", overviewCamera);
    v("minimapView", minimapView);
    v("litRoomCount", litRoomCount);
    v("dimmedBrightness", dimmedBrightness);
}

void Showcase::Start() {
    DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!builder || !dungeonLevel) {
        Log::Error("Showcase: the scene needs a DungeonBuilder and a dungeonLevel");
        return;
    }
    if (!builder->GenerateDungeon(dungeonLevel)) return;  // the builder has said why
    built_ = true;
    Log::Info("Showcase: " + dungeonLevel->levelName + ", " +
              std::to_string(builder->dungeonBuilderRoomDictionary.size()) + " rooms");

    // The builder darkens the shared dimmed material to black, as play wants; here the rooms not lit yet
    // stay faintly visible.
    if (GameResources* resources = GameResources::Instance(); resources && resources->dimmedMaterial)
        if (Material* dimmed = Assets::LoadMutable<Material>(Assets::PathOf(resources->dimmedMaterial)))
            dimmed->SetFloat("Alpha_Slider", std::clamp(dimmedBrightness, 0.f, 1.f));

    // Lit as if visited: each room change fades its room in (RoomLightingControl).
    int lit = 0;
    Rect bounds{};
    bool first = true;
    // The loop goes through every room even after litRoomCount is reached, because the overview's
    // bounds must cover the whole level.
    for (Room& room : builder->dungeonBuilderRoomDictionary) {
        if (lit < litRoomCount) {
            StaticEventHandler::CallRoomChangedEvent(&room);
            ++lit;
        }
        // Upper bounds name the last cell inside the room, hence the + 1: cells 3 to 7 give x = 3
        // and a width of 5, ending at 8.
        Rect r{float(room.lowerBounds.x), float(room.lowerBounds.y),
               float(room.upperBounds.x - room.lowerBounds.x + 1),
               float(room.upperBounds.y - room.lowerBounds.y + 1)};
        // The first room replaces the zero rectangle; merging with it would pull the world's
        // origin into the bounds.
        if (first) {
            bounds = r;
            first = false;
        } else {
            float x0 = std::min(bounds.x, r.x), y0 = std::min(bounds.y, r.y);
            float x1 = std::max(bounds.xMax(), r.xMax()), y1 = std::max(bounds.yMax(), r.yMax());
            bounds = {x0, y0, x1 - x0, y1 - y0};
        }
    }

    // The camera starts over the middle of the entrance, the first room placed.
    const Room& entrance = *builder->dungeonBuilderRoomDictionary.begin();
    // The + 1 counts the last cell's full width, so cells 3 to 7 have their middle at 5.5. The
    // camera keeps its own z.
    if (freeCamera) {
        Vector3 here = freeCamera->transform().position();
        freeCamera->transform().SetPosition(
            {(float(entrance.lowerBounds.x) + float(entrance.upperBounds.x) + 1) * 0.5f,
             (float(entrance.lowerBounds.y) + float(entrance.upperBounds.y) + 1) * 0.5f, here.z});
    }
    // Snapping comes after the free camera has been moved, so the minimap starts at the entrance
    // and not at the old position.
    if (minimapCamera)
        if (auto* follow = minimapCamera->GetComponent<CameraFollow>()) follow->SnapToTarget();
    if (overviewCamera) FrameBounds(*overviewCamera, bounds, 2);
    // Called even though overviewShown_ is already false, to put the cameras and the minimap in a
    // known state whatever the scene set.
    ShowOverview(false);
}

// Rounds down with floor, because a plain cast goes towards zero and would put x = -0.5 in cell 0
// instead of -1. Both bounds are inclusive. The result points into the builder's own dictionary.
Room* Showcase::RoomAt(Vector3 p) const {
    DungeonBuilder* builder = DungeonBuilder::Instance();
    if (!builder) return nullptr;
    int x = int(std::floor(p.x)), y = int(std::floor(p.y));
    for (Room& room : builder->dungeonBuilderRoomDictionary)
        if (x >= room.lowerBounds.x && x <= room.upperBounds.x && y >= room.lowerBounds.y &&
            y <= room.upperBounds.y)
            return &room;
    return nullptr;
}

void Showcase::ShowOverview(bool show) {
    overviewShown_ = show;
    if (overviewCamera) overviewCamera->SetEnabled(show);
    if (freeCamera)
        if (auto* main = freeCamera->GetComponent<Camera>()) main->SetEnabled(!show);
    if (minimapView) minimapView->SetActive(!show);
}

void Showcase::Update() {
    if (!built_) return;
    bool wantOverview = Input::GetButton("map");
    if (wantOverview != overviewShown_) ShowOverview(wantOverview);
    if (!freeCamera || overviewShown_) return;
    // The isLit test keeps a lit room from being announced again in each frame the camera stays
    // there.
    if (Room* room = RoomAt(freeCamera->transform().position()); room && !room->isLit)
        StaticEventHandler::CallRoomChangedEvent(room);
}

void RegisterShowcaseTypes(ComponentRegistry& registry) {
    registry.Register<Showcase>("Showcase");
    registry.Register<FreeCamera>("FreeCamera");
}

}  // namespace mh
