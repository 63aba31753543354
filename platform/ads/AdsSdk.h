#pragma once
// The mobile advertising SDK as the game sees it, shaped like the SDKs phones ship with: initialisation
// with a completion, a global request configuration, banner views, app-open advertisements loaded with a
// completion and their full-screen events, and an action queue that runs on the main thread.
//
// Threads. Every call below is made on the main thread, except ExecuteInUpdate and Destroy, which any
// thread may call (an SDK callback too). The SDK calls its completions and events on threads of its own,
// at any moment (an SDK without threads calls them on the main thread, during a frame): a handler must not
// touch game state there, only hand work to the main thread through ExecuteInUpdate, whose actions run,
// in the order queued, during a later frame's update.
//
// Handles. A banner view or an app-open advertisement is the SDK's until Destroy; after Destroy the
// handle may still be held and dropped, but calling anything else on it is a programming error (the
// stand-in SDK asserts on it). An app-open advertisement shows once.
//
// The stand-in (platform/ads-standin/) implements this on desktop and in tests; a phone build puts the
// real SDK behind the same classes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mh {

// Targeting and extras of one request; the game asks for none.
struct AdRequest {};

struct RequestConfiguration {
    // Lets the SDK share what it learns between the publisher's apps that use the same app key.
    bool sameAppKeyEnabled = false;
};

enum class AdapterState { NotReady, Ready };

struct InitializationStatus {
    AdapterState state = AdapterState::NotReady;
    std::string description;
};

enum class AdErrorCode {
    InternalError,
    InvalidRequest,  // an ad-unit identifier that is empty or unknown
    NetworkError,
    NoFill,
    AdExpired,  // an app-open advertisement kept past its lifetime
    AdAlreadyUsed,
};

struct AdError {
    AdErrorCode code = AdErrorCode::InternalError;
    std::string message;
};

// Revenue reported for an impression.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode;
};

// The standard banner: 320 × 50 density-independent points.
enum class AdSize { Banner };
inline constexpr float kBannerWidthPoints = 320;
inline constexpr float kBannerHeightPoints = 50;

enum class AdPosition { Top, Bottom };
enum class ScreenOrientation { Portrait, Landscape };

struct BannerViewEvents {
    std::function<void()> onBannerAdLoaded;
    std::function<void(const AdError&)> onBannerAdLoadFailed;
    std::function<void()> onAdImpressionRecorded;
    std::function<void(const AdValue&)> onAdPaid;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    // Replaces the handlers; set them before LoadAd.
    virtual void Subscribe(BannerViewEvents events) = 0;
    // Fetches an advertisement and shows it in the view's place once it arrives.
    virtual void LoadAd(const AdRequest& request) = 0;
    // Takes the banner off the screen and frees it.
    virtual void Destroy() = 0;
    // The view's size on the screen in pixels, which it takes as soon as it is created (loaded or not).
    virtual float GetHeightInPixels() const = 0;
    virtual float GetWidthInPixels() const = 0;
};

struct FullScreenContentEvents {
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void(const AdError&)> onAdFullScreenContentFailed;
    std::function<void()> onAdFullScreenContentClosed;
    std::function<void()> onAdImpressionRecorded;
    std::function<void(const AdValue&)> onAdPaid;
};

class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    // Replaces the handlers; set them before Show.
    virtual void Subscribe(FullScreenContentEvents events) = 0;
    // Loaded, not shown yet and not expired.
    virtual bool CanShowAd() const = 0;
    // Covers the screen with the advertisement; the events tell how it went.
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

// The advertisement or the reason there is none; called on an SDK thread.
using AppOpenAdLoadCallback =
    std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    // While a full-screen advertisement covers the screen, the application is paused (components hear
    // OnApplicationPause(true), and OnApplicationPause(false) once it is dismissed).
    virtual void SetAppPauseOnFullScreenContent(bool pause) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    // Starts the SDK; onComplete runs on an SDK thread once it is ready (or knows it cannot be).
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;

    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation,
                               const AdRequest& request, AppOpenAdLoadCallback onLoaded) = 0;

    // Runs the action on the main thread at the next frame's update. Any thread.
    virtual void ExecuteInUpdate(std::function<void()> action) = 0;
};

}  // namespace mh
