#pragma once
// What rises out of an opened chest: a health, ammunition or weapon item, shown as an icon with a caption
// over the chest (GameResources::chestItemPrefab). It fades in with the materialize effect for a second in
// its chest's colour, and only once that has ended does the caption show and can the item be collected.
//
// The template carries a MaterializeEffect on its root, a SpriteRenderer for the icon and a world-space
// Text for the caption (on the root or below it).

#include <string>

#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/Routine.h"

namespace mh {

class MaterializeEffect;
class SpriteRenderer;
class Text;
struct Sprite;

class ChestItem : public Component {
public:
    // The first drawer and label on the item's entity or below it.
    SpriteRenderer* spriteDrawer = nullptr;
    Text* textLabel = nullptr;
    MaterializeEffect* materializeEffect = nullptr;
    // True once the fade-in has ended; the chest collects the item only then.
    bool isItemMaterialized = false;

    // How long the item fades in.
    static constexpr float materializeTime = 1.f;

    void OnCreate() override;
    void OnEnable() override;

    // Shows the icon at spawnPosition (world) and starts the fade-in; the caption appears when it ends.
    void Initialize(const Sprite* sprite, std::string text, Vector3 spawnPosition, Color materializeColor);

private:
    Routine MaterializeItem(Color materializeColor, std::string text);
    void FinishMaterialize();

    RoutineHandle materializeRoutine_;
    bool isMaterializing_ = false;
    std::string caption_;
};

}  // namespace mh
