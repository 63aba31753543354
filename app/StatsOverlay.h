#pragma once
// The stats overlay: frame time and its 99th percentile over the last seconds, draw calls, physics bodies
// and live entities, in the top-left corner over everything. `--stats` shows it from the start; F3 shows
// and hides it. It lives in the world's persistent scene, so it stays across scene changes.

#include "platform/runtime/Component.h"

namespace mh {

class FrameLoop;
class Text;
class World;

class StatsOverlay : public Component {
public:
    // Adds the overlay to the world, reading the loop's statistics.
    static StatsOverlay* Attach(World& world, const FrameLoop& loop, bool shown);

    void Update() override;
    bool shown() const { return shown_; }
    void SetShown(bool shown);

private:
    const FrameLoop* loop_ = nullptr;
    Text* text_ = nullptr;
    bool shown_ = false;
    float refreshTimer_ = 0;
};

}  // namespace mh
