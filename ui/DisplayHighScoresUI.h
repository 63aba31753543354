#pragma once
// The high-score list: before its first frame, one row (GameResources' scorePrefab) per entry of the
// scene's HighScoreManager table under contentAnchor (the content of a scroll list), numbered from 1, with
// the name and level made readable and cut to their labels and the score grouped by thousands; then one
// more row left as the template has it. Rows are built once.
//
// The list scrolls by dragging and with the wheel (the scroll list's own work), and with the "move" stick
// (arrow keys, WASD, a pad's left stick or D-pad).

#include "platform/runtime/Component.h"

namespace mh {

class Entity;
class ScrollList;

class DisplayHighScoresUI : public Component {
public:
    Entity* contentAnchor = nullptr;
    // Canvas units per second at full stick.
    static constexpr float kStickScrollSpeed = 240;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    void DisplayScores();
    ScrollList* list_ = nullptr;
};

}  // namespace mh
