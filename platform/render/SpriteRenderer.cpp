/*
 * Reads a sprite drawer's authored fields and makes its private material when one is first asked
 * for.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/runtime/FieldVisitor.h"

namespace mh {

void SpriteRenderer::Fields(FieldVisitor& v) {
    v("sprite", sprite);
    v("color", color);
    v("flipX", flipX);
    v("flipY", flipY);
    v("sortingLayerName", sortingLayerName);
    v("sortingOrder", sortingOrder);
    // A null result keeps the current material, private copy included, which SetSharedMaterial
    // would drop.
    const Material* shared = nullptr;
    v("material", shared);
    if (shared) SetSharedMaterial(shared);
}

Material& SpriteRenderer::material() {
    if (!own_) own_ = shared_ ? shared_->MakeInstance() : std::make_shared<Material>();
    return *own_;
}

}  // namespace mh
