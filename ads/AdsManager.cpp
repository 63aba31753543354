/*
 * Runs a repeating banner and a single app-open advertisement over the SDK it is given. Start
 * initialises the SDK, and the completion, moved to the main thread, sets off both: a delayed
 * RequestBannerAd that schedules its own successor through a routine, and one load whose result
 * waits in appOpenAd for a resume or a timer. SDK callbacks reach the manager only through a
 * weakly held token that is emptied when the manager goes, so late ones find nothing to act on.
 * Update keeps the strip reserved at the top of the screen equal to the banner's current height.
 */
#include "ads/AdsManager.h"

#include <utility>

#include "ads/AdsSettingsSO.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace mh {

namespace {
// The band under the banner takes the colour of the dungeon's unlit background.
constexpr Color kBandColor{0, 0, 0, 1};
// Under the SDK's banners, over every game canvas.
constexpr int kBandSortingOrder = 1400;
constexpr float kPreviewFirstBannerSeconds = 0.5f;
constexpr float kPreviewAppOpenSeconds = 3;
}  // namespace

// The default of 1 makes a missing key count as on. Attach does not consult this, so a caller that
// wants the setting honoured asks first.
bool AdsManager::EnabledInSettings() {
    return SettingsStore::GetInt(kEnabledSetting, 1) != 0;
}

// A manager that already exists is returned as it is: the SDK, settings and preview passed this
// time have no effect.
AdsManager* AdsManager::Attach(World& world, AdsSdk* sdk, const AdsSettingsSO& settings, bool preview) {
    if (AdsManager* existing = world.FindObjectOfType<AdsManager>(true)) return existing;
    // Filled in while detached, so that the SDK pointer and identifiers Start reads are set before
    // the entity joins the world.
    DetachedTree tree(&world);
    Entity* root = tree.Add("AdsManager", nullptr);
    auto* manager = root->AddComponent<AdsManager>();
    manager->sdk_ = sdk;
    manager->idBanner = settings.idBanner;
    manager->idOpenAd = settings.idOpenAd;
    if (preview) {
        manager->firstBannerDelaySeconds = kPreviewFirstBannerSeconds;
        manager->showAppOpenAfterLoadSeconds = kPreviewAppOpenSeconds;
    }
    world.Attach(std::move(tree), nullptr, world.persistentScene());
    return manager;
}

AdsManager::~AdsManager() {
    if (token_) token_->manager = nullptr;
}

// Null in two cases: the token is gone, or another holder keeps it alive for a moment after the
// manager cleared its pointer.
AdsManager* AdsManager::Alive(const std::weak_ptr<Token>& token) {
    std::shared_ptr<Token> t = token.lock();
    return t ? t->manager : nullptr;
}

void AdsManager::Start() {
    if (!sdk_) return;
    if (idBanner.empty() && idOpenAd.empty()) {
        Log::Info("Advertisements: no ad-unit identifiers, none are shown");
        return;
    }
    sdk_->SetAppPauseOnFullScreenContent(true);
    RequestConfiguration configuration;
    configuration.sameAppKeyEnabled = true;
    sdk_->SetRequestConfiguration(configuration);
    std::weak_ptr<Token> weak = token_;
    // Copied out because the completion may not read sdk_ through a manager that could be gone by
    // then. The SDK object itself has to outlive its callbacks.
    AdsSdk* sdk = sdk_;
    sdk_->Initialize([weak, sdk](const InitializationStatus&) {
        if (weak.expired()) return;
        sdk->ExecuteInUpdate([weak] {
            if (AdsManager* manager = Alive(weak)) manager->HandleInitCompleteAction();
        });
    });
}

void AdsManager::HandleInitCompleteAction() {
    // An SDK that reports twice still runs one banner cycle and one load.
    if (initialized_) return;
    initialized_ = true;
    // Invoked by name, so the string must match the operation registered in RegisterAdsTypes.
    if (!idBanner.empty()) Invoke("RequestBannerAd", firstBannerDelaySeconds);
    RequestAdAppOpen();
}

void AdsManager::Update() {
    UpdateBand();
}

void AdsManager::RequestBannerAd() {
    if (!sdk_ || idBanner.empty()) return;
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
    bannerView = sdk_->CreateBannerView(idBanner, AdSize::Banner, AdPosition::Top);
    bannerView->LoadAd(AdRequest{});
    UpdateBand();
    // One cycle, however often this is called: the routine running now (maybe the caller) ends.
    StopRoutine(bannerRoutine_);
    // The next replacement is timed from this request, whether or not the banner loads. The handle
    // is kept so that another call can stop this wait.
    bannerRoutine_ = StartRoutine(WaitDestroyBanner(bannerRefreshSeconds));
}

Routine AdsManager::WaitDestroyBanner(float timer) {
    co_await WaitSeconds{timer};
    // This call stops the routine it runs in and starts the next one, so no work can be placed
    // after it.
    RequestBannerAd();
}

void AdsManager::DestroyBannerAd() {
    if (!bannerView) return;
    bannerView->Destroy();
    bannerView.reset();
    // Gives the strip back at once instead of at the next Update. The pending routine is left
    // running.
    UpdateBand();
}

// A failed load leaves all three conditions clear, so an explicit later call may load again; once
// one has been shown, appOpenUsed_ rules out another for this manager's life.
void AdsManager::RequestAdAppOpen() {
    if (!sdk_ || idOpenAd.empty() || appOpenAd || appOpenLoading_ || appOpenUsed_) return;
    appOpenLoading_ = true;
    std::weak_ptr<Token> weak = token_;
    AdsSdk* sdk = sdk_;
    sdk_->LoadAppOpenAd(
        idOpenAd, ScreenOrientation::Portrait, AdRequest{},
        [weak, sdk](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
            // Nobody is left to show it: it goes at once rather than live on in the SDK.
            if (weak.expired()) {
                if (ad) ad->Destroy();
                return;
            }
            sdk->ExecuteInUpdate([weak, ad = std::move(ad), error = std::move(error)]() mutable {
                AdsManager* manager = Alive(weak);
                if (!manager) {
                    if (ad) ad->Destroy();
                    return;
                }
                manager->AppOpenAdLoaded(std::move(ad), error);
            });
        });
}

void AdsManager::AppOpenAdLoaded(std::shared_ptr<AppOpenAd> ad, const std::optional<AdError>& error) {
    appOpenLoading_ = false;
    if (error || !ad) {
        // Not retried: the run goes on without an app-open advertisement.
        Log::Info("AppOpenAd failed to load: " + (error ? error->message : std::string("no advertisement")));
        if (ad) ad->Destroy();
        return;
    }
    appOpenAd = std::move(ad);
    if (showAppOpenAfterLoadSeconds > 0) Invoke([this] { ShowAppOpenAd(); }, showAppOpenAfterLoadSeconds);
}

void AdsManager::OnApplicationPause(bool paused) {
    // A resume that comes before the load has finished shows nothing and leaves the advertisement
    // for the next one.
    if (!paused) ShowAppOpenAd();
}

void AdsManager::ShowAppOpenAd() {
    if (!sdk_ || isShowingAppOpenAd() || !appOpenAd) return;
    // Taken before it shows: dismissing it resumes the application, and that resume must find nothing.
    shownAd_ = std::exchange(appOpenAd, nullptr);
    // Set before the outcome is known, so a presentation that fails uses up the one advertisement
    // too.
    appOpenUsed_ = true;
    std::weak_ptr<Token> weak = token_;
    AdsSdk* sdk = sdk_;
    FullScreenContentEvents events;
    events.onAdFullScreenContentOpened = [weak] {
        if (auto token = weak.lock()) token->isShowingAppOpenAd = true;
    };
    // The flag falls at once on the SDK's thread while the release waits for the queue, so for a
    // moment nothing is showing though shownAd_ is still held.
    events.onAdFullScreenContentClosed = [weak, sdk] {
        if (auto token = weak.lock()) token->isShowingAppOpenAd = false;
        sdk->ExecuteInUpdate([weak] {
            if (AdsManager* manager = Alive(weak)) {
                Log::Info("AppOpenAd dismissed.");
                manager->ReleaseShownAd();
            }
        });
    };
    events.onAdFullScreenContentFailed = [weak, sdk](const AdError&) {
        if (auto token = weak.lock()) token->isShowingAppOpenAd = false;
        sdk->ExecuteInUpdate([weak] {
            if (AdsManager* manager = Alive(weak)) manager->ReleaseShownAd();
        });
    };
    events.onAdImpressionRecorded = [sdk] { sdk->ExecuteInUpdate([] {}); };
    events.onAdPaid = [sdk](const AdValue&) { sdk->ExecuteInUpdate([] {}); };
    // Subscribed before showing, so that no event of the presentation is missed.
    shownAd_->Subscribe(std::move(events));
    shownAd_->Show();
}

void AdsManager::ReleaseShownAd() {
    if (!shownAd_) return;
    shownAd_->Destroy();
    shownAd_.reset();
}

// Converts the banner's height in pixels to canvas units: 150 pixels at a scale factor of 3 give a
// fill 50 units high. Without a banner the height is 0, which frees the strip and hides the band
// but keeps its entities for the next one.
void AdsManager::UpdateBand() {
    const float pixels = bannerView ? bannerView->GetHeightInPixels() : 0.f;
    world().screenReservedTop = pixels;
    if (pixels <= 0) {
        if (Entity* band = band_.Get()) band->SetActive(false);
        bandPixels_ = 0;
        return;
    }
    Entity* band = band_.Get();
    if (!band) {
        band = world().CreateEntity("BannerBand", &entity());
        bandCanvas_ = band->AddComponent<Canvas>();
        bandCanvas_->sortingOrder = kBandSortingOrder;
        bandCanvas_->coversReservedTop = true;
        band->AddComponent<RectTransform>();
        Entity* fill = world().CreateEntity("Fill", band);
        auto* rect = fill->AddComponent<RectTransform>();
        // Stretched along the top edge with the pivot on that edge, so the height set below grows
        // downwards and a width of 0 means the full width.
        rect->anchorMin = {0, 1};
        rect->anchorMax = {1, 1};
        rect->pivot = {0.5f, 1};
        fill->AddComponent<Image>()->color = kBandColor;
        band_ = band;
        // No positive height equals -1, so a new band is sized on this same pass.
        bandPixels_ = -1;
    }
    band->SetActive(true);
    const float scale = bandCanvas_->scaleFactor();
    if (pixels != bandPixels_ || scale != bandScale_) {
        bandPixels_ = pixels;
        bandScale_ = scale;
        if (Entity* fill = band->FindChild("Fill"))
            fill->GetComponent<RectTransform>()->sizeDelta = {0, pixels / scale};
    }
}

void AdsManager::OnDestroy() {
    // Callbacks still on their way find no manager; what it holds goes with it.
    token_->manager = nullptr;
    token_.reset();
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    if (appOpenAd) appOpenAd->Destroy();
    appOpenAd.reset();
    ReleaseShownAd();
    // Otherwise canvases that outlive the manager would keep clear of a banner that is gone.
    world().screenReservedTop = 0;
}

}  // namespace mh
