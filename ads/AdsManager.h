#pragma once
// The advertisement manager: a standard banner at the top of the screen, first shown two minutes after the
// SDK is ready and replaced by a fresh one every 65 seconds, and one app-open advertisement, loaded at
// start and shown the first time the application comes back from the background. The game never waits
// for advertisements and reacts to none of their outcomes: a failed load or presentation is not retried.
//
// There is one for the program's life, in the world's persistent scene (Attach), so the banner cycle and
// the app-open advertisement survive scene changes. Without an SDK, or with an empty identifier, the
// matching advertisement does nothing at all: no requests, no waits, no repeated log lines.
//
// Threads. The SDK's completions and events arrive on its own threads. The only thing they touch there is
// the showing flag, an atomic kept, with the manager's address, in a token the callbacks hold weakly;
// everything else (the loaded advertisement, the banner cycle, logging, destroying) goes through the SDK's
// action queue to the main thread, where the token says whether the manager still exists. A manager
// destroyed with a request in flight is never written to, and an advertisement that arrives after it is
// destroyed at once.
//
// The banner's band. While a banner view exists, World::screenReservedTop is its height, so every canvas
// lays its displays, buttons and sticks out below it (a screen that needs its whole reference height, like
// the menus, shrinks to fit there: Canvas::fitBelowReservedTop), and the manager paints the band in the
// game's background colour (the banner itself is the SDK's to draw, over it).
//
// Faults it is built to avoid:
//   - DestroyBannerAd clears the handle, so the next replacement does not destroy the banner again;
//   - a second initialisation or banner request keeps one banner cycle: the routine's handle is kept and
//     the running routine stopped before a new one starts;
//   - the showing flag is atomic, and load results and completions reach the manager only on the main
//     thread;
//   - the app-open advertisement is taken out of appOpenAd before it is shown, so the resume that follows
//     its dismissal (the SDK pauses the application while it shows) finds none to show again;
//   - a manager destroyed with a load in flight is never written to and leaks nothing: the callbacks hold
//     the token weakly, and the banner and the advertisements are destroyed with the manager.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdsSdk.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"

namespace mh {

class Canvas;
class Entity;
class World;
struct AdsSettingsSO;

class AdsManager : public Component {
public:
    // The settings key that turns advertisements off when 0 (they are on without it).
    static constexpr const char* kEnabledSetting = "adsEnabled";

    // --- Settings (AdsSettingsSO) ---------------------------------------------------------------------
    std::string idBanner;
    std::string idOpenAd;
    // The first banner this long after the SDK is ready, then a new one every bannerRefreshSeconds (scaled
    // game time, like every routine: the pause menu holds them).
    float firstBannerDelaySeconds = 120;
    float bannerRefreshSeconds = 65;
    // Above 0: the app-open advertisement also shows this long after it has loaded, without waiting for a
    // resume (the preview, to look at the advertisements).
    float showAppOpenAfterLoadSeconds = 0;

    // --- State ----------------------------------------------------------------------------------------
    std::shared_ptr<BannerView> bannerView;
    // Loaded and not yet used.
    std::shared_ptr<AppOpenAd> appOpenAd;
    bool isShowingAppOpenAd() const { return token_ && token_->isShowingAppOpenAd.load(); }

    // Advertisements are on unless the player's settings hold 0 under kEnabledSetting.
    static bool EnabledInSettings();
    // Adds the program's manager to the world's persistent scene over the SDK, with the identifiers of the
    // settings asset; a manager already there is kept and returned. preview shows the first banner at once
    // and the app-open advertisement a few seconds after it has loaded.
    static AdsManager* Attach(World& world, AdsSdk* sdk, const AdsSettingsSO& settings, bool preview = false);

    AdsManager() { token_->manager = this; }
    ~AdsManager() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // Replaces the banner and schedules the next replacement (also callable by name).
    void RequestBannerAd();
    // Destroys the current banner, if any (for an interface button); the cycle brings the next one.
    void DestroyBannerAd();
    // Loads the app-open advertisement, unless one is loaded, loading or has been used.
    void RequestAdAppOpen();
    // Shows the loaded app-open advertisement, if there is one and none is showing.
    void ShowAppOpenAd();

    AdsSdk* sdk() const { return sdk_; }
    // The advertisement on the screen (shown and not yet dismissed or failed).
    const std::shared_ptr<AppOpenAd>& shownAppOpenAd() const { return shownAd_; }

private:
    struct Token {
        AdsManager* manager = nullptr;  // main thread only
        std::atomic<bool> isShowingAppOpenAd{false};
    };
    // The manager behind a token, on the main thread; null once it is gone.
    static AdsManager* Alive(const std::weak_ptr<Token>& token);

    void HandleInitCompleteAction();
    void AppOpenAdLoaded(std::shared_ptr<AppOpenAd> ad, const std::optional<AdError>& error);
    // The shown advertisement is done with (dismissed or failed to show).
    void ReleaseShownAd();
    Routine WaitDestroyBanner(float timer);
    void UpdateBand();

    AdsSdk* sdk_ = nullptr;
    std::shared_ptr<Token> token_ = std::make_shared<Token>();
    RoutineHandle bannerRoutine_;
    bool initialized_ = false;
    bool appOpenLoading_ = false;
    bool appOpenUsed_ = false;
    std::shared_ptr<AppOpenAd> shownAd_;
    Weak<Entity> band_;
    Canvas* bandCanvas_ = nullptr;
    float bandPixels_ = 0;
    float bandScale_ = 0;
};

}  // namespace mh
