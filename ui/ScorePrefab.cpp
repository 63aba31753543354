/*
 * Exposes the row's four labels to the field visitor, so the template can name them.
 */
#include "ui/ScorePrefab.h"

#include "platform/runtime/FieldVisitor.h"
#include "platform/ui/Text.h"

namespace mh {

void ScorePrefab::Fields(FieldVisitor& v) {
    v("rankLabel", rankLabel);
    v("nameLabel", nameLabel);
    v("levelLabel", levelLabel);
    v("scoreLabel", scoreLabel);
}

}  // namespace mh
