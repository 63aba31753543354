#pragma once
// Draws one sprite at its entity's transform. The component only holds what to draw; the backend's renderer
// reads every enabled drawer each frame (the headless renderer keeps a list of them for tests).

#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"

namespace mh {

class SpriteRenderer : public Component {
public:
    const Sprite* sprite = nullptr;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    // Drawers sort by layer (in the order the renderer's layer list gives), then by order.
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void Fields(FieldVisitor& v) override;

    // The drawer's material: the authored shared one until a private one is set or asked for.
    const Material* sharedMaterial() const { return own_ ? own_.get() : shared_; }
    void SetSharedMaterial(const Material* material) {
        shared_ = material;
        own_.reset();
    }
    // A material this drawer changes (and may share with other drawers it gives it to).
    void SetMaterial(std::shared_ptr<Material> material) { own_ = std::move(material); }
    // The drawer's changeable material: a private copy of the shared one, made on first use.
    Material& material();

private:
    const Material* shared_ = nullptr;  // an asset: outlives every drawer
    std::shared_ptr<Material> own_;
};

}  // namespace mh
