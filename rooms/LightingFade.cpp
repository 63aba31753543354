/*
 * Makes the material a lighting fade draws with and steps its slider frame by frame; the routine
 * touches only the material, so callers must put it on their renderers themselves.
 */
#include "rooms/LightingFade.h"

#include "core/GameResources.h"
#include "core/Settings.h"
#include "platform/render/Material.h"
#include "platform/runtime/Time.h"

namespace mh {

std::shared_ptr<Material> MakeVariableLitMaterial() {
    GameResources* resources = GameResources::Instance();
    std::string shader = resources && !resources->variableLitShader.empty() ? resources->variableLitShader
                                                                            : "Sprites/VariableLit";
    return std::make_shared<Material>(std::move(shader));
}

Routine FadeInAlphaSlider(std::shared_ptr<Material> material) {
    float i = 0.05f;
    // The last value set can fall short of 1, so callers swap in the lit material afterwards.
    while (i <= 1.f) {
        material->SetFloat("Alpha_Slider", i);
        co_await NextFrame{};
        i += Time::DeltaTime() / Settings::fadeInTime;
    }
}

}  // namespace mh
