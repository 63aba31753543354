/*
 * Visits the authored fields; the tint is run-time state and stays out.
 */
#include "platform/ui/Image.h"

#include "platform/runtime/FieldVisitor.h"

namespace mh {

void Image::Fields(FieldVisitor& v) {
    v("sprite", sprite);
    v("color", color);
    v("raycastTarget", raycastTarget);
}

}  // namespace mh
