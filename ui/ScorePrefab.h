#pragma once
// One row of the high-score list (the template "scorePrefab" of GameResources): the labels the display
// fills with an entry's rank, name, level and score. An unfilled row shows the template's own texts.

#include "platform/runtime/Component.h"

namespace mh {

class Text;

class ScorePrefab : public Component {
public:
    Text* rankLabel = nullptr;
    Text* nameLabel = nullptr;
    Text* levelLabel = nullptr;
    Text* scoreLabel = nullptr;

    void Fields(FieldVisitor& v) override;
};

}  // namespace mh
