#pragma once
// What the stand-in advertising SDK shows, drawn with the interface kit in the world's persistent scene:
// each banner view as a canvas of its own holding a labelled test banner of the standard size at its
// position (empty until an advertisement has loaded into it), and the app-open advertisement as a
// labelled test screen over everything with a close button. Every frame it runs the SDK's main-thread
// work. Created by StandinAdsSdk::Attach.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads-standin/StandinAdsSdk.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace mh {

class Entity;

class StandinAdsScreens : public Component {
public:
    // Above every game canvas (the stats overlay draws at 1000).
    static constexpr int kBannerSortingOrder = 1500;
    static constexpr int kFullScreenSortingOrder = 2000;

    std::shared_ptr<StandinAdsSdk::Core> core;

    void Update() override;
    void OnDestroy() override;

    // A banner view's place; its canvas answers how many pixels a point is.
    void AddBanner(uint64_t id, AdPosition position);
    void ShowBanner(uint64_t id, const std::string& adUnitId);
    void RemoveBanner(uint64_t id);
    // Screen pixels per density-independent point: the game's canvases' scale, so a banner is as many
    // interface units as it has points.
    float PixelsPerPoint() const;

    void ShowFullScreen(const std::string& adUnitId, std::function<void()> onClose);
    void HideFullScreen();
    bool fullScreenShowing() const { return bool(fullScreen_); }

private:
    struct Banner {
        uint64_t id;
        Weak<Entity> root;
        Weak<Entity> content;
    };
    std::vector<Banner> banners_;
    Weak<Entity> fullScreen_;
};

}  // namespace mh
