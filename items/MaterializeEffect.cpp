/*
 * Runs a dissolve over a set of sprites as a coroutine: it builds one material, puts it on the
 * sprites, advances it once a frame and hands the normal material back at the end. The progress
 * lives in the routine's own locals, not in the component.
 */
#include "items/MaterializeEffect.h"

#include <memory>

#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Time.h"

namespace mh {

Routine MaterializeEffect::MaterializeRoutine(std::string materializeShader, Color materializeColor,
                                              float materializeTime,
                                              std::vector<SpriteRenderer*> spriteDrawerArray,
                                              const Material* normalMaterial) {
    auto materializeMaterial = std::make_shared<Material>(std::move(materializeShader));
    materializeMaterial->SetColor("_EmissionColor", materializeColor);
    // The routine sleeps between frames and a sprite may be destroyed meanwhile, so the raw
    // pointers become weak ones before the first wait.
    std::vector<Weak<SpriteRenderer>> drawers(spriteDrawerArray.begin(), spriteDrawerArray.end());
    for (const Weak<SpriteRenderer>& drawer : drawers)
        if (SpriteRenderer* spriteDrawer = drawer.Get()) spriteDrawer->SetMaterial(materializeMaterial);

    float dissolveAmount = 0.f;
    // With a materializeTime of 1 and frames of 0.25 s the sprites show 0.25, 0.5, 0.75 and 1,
    // four frames in all.
    while (dissolveAmount < 1.f) {
        // A time of 0 or less (an authoring slip) dissolves in one frame rather than never.
        dissolveAmount += materializeTime > 0.f ? Time::DeltaTime() / materializeTime : 1.f;
        materializeMaterial->SetFloat("_DissolveAmount", dissolveAmount);
        co_await NextFrame{};
    }

    for (const Weak<SpriteRenderer>& drawer : drawers)
        if (SpriteRenderer* spriteDrawer = drawer.Get()) spriteDrawer->SetSharedMaterial(normalMaterial);
}

}  // namespace mh
