#pragma once
// The score and the multiplier, two lines of one label ("SCORE: 12,345" and "MULTIPLIER: x3"), written on
// every score change. Until the first change the label shows its authored text.

#include <cstdint>
#include <string>

#include "platform/runtime/Component.h"

namespace mh {

class Text;
struct ScoreChangedArgs;

class ScoreUI : public Component {
public:
    // The first label on the entity or below it.
    Text* scoreTextLabel = nullptr;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // The label's text for a score and multiplier.
    static std::string ScoreText(int64_t score, int multiplier);

private:
    void StaticEventHandler_OnScoreChanged(const ScoreChangedArgs& scoreChangedArgs);
};

}  // namespace mh
