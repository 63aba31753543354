#pragma once
// The stand-in advertising SDK: behaves like a phone's SDK behind platform/ads/AdsSdk.h, on desktop and
// in tests, without a network. Requests run as jobs on real worker threads and report back there, after a
// delay and with an outcome that can be planned per request (fill, no fill, a network error; an empty
// ad-unit identifier always gives an invalid request). App-open advertisements expire, showing one pauses
// the application (when asked to) and dismissing it resumes it. A call on a destroyed handle is a
// programming error: it goes to onMisuse, which by default prints the reason and aborts.
//
// What it shows is drawn with the engine's interface kit, by the screens it puts into the world
// (StandinAdsScreens): a labelled test banner in the banner's place and a labelled full-screen test
// advertisement with a close button. The screens also run the SDK's main-thread work each frame: what
// the jobs asked to show or hide, then the actions queued with ExecuteInUpdate.
//
// Without threads (the browser build, which has none, or workerThreads 0) the jobs run on the main thread
// instead, with the same delays: each frame's main-thread work ends with the jobs that are due, so what
// they ask to show and the actions they queue come in the next frame, as they do from a worker.
//
// Manual steps (tests): jobs wait until Step runs them, one at a time on a worker thread (or, without
// threads, in Step itself), in the order the test chooses; delays count for nothing and expiry follows a
// clock the test moves on (AdvanceClock).
//
// Its random numbers (delays, fills, paid values) come from a generator of its own, never from the game's
// streams, so advertisements never change a run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdsSdk.h"

namespace mh {

class World;

enum class StandinOutcome { Fill, NoFill, NetworkError };

// What one request does: its outcome after its delay (wall-clock seconds; ignored in manual steps).
struct StandinPlan {
    StandinOutcome outcome = StandinOutcome::Fill;
    float delaySeconds = 0;
};

// The kinds of job, each with its own queue of plans. Present follows Show (an outcome other than Fill
// fails to present); Dismiss follows the close button.
enum class StandinJob { Initialize, BannerLoad, AppOpenLoad, Present, Dismiss };

class StandinAdsSdk final : public AdsSdk {
public:
    struct Options {
        bool manualStep = false;
        // 0: the jobs run on the main thread (always so where threads are unavailable).
        int workerThreads = 2;
        // Unplanned requests wait between these many seconds and fill with this chance.
        float minDelaySeconds = 0.2f;
        float maxDelaySeconds = 1.2f;
        float fillRate = 1.f;
        // How long a loaded app-open advertisement may wait to be shown.
        double appOpenLifetimeSeconds = 4 * 3600;
        // Without one, initialisation reports the SDK not ready and every request fails.
        std::string applicationId = "standin-application";
        // The seed of the stand-in's own generator; 0 draws one.
        uint64_t seed = 0;
        // A call on a destroyed handle, with the reason; any thread. Empty: print and abort.
        std::function<void(const std::string&)> onMisuse;
    };

    explicit StandinAdsSdk(Options options);
    StandinAdsSdk() : StandinAdsSdk(Options{}) {}
    // Stops the workers after the job they are running; waiting jobs are dropped unreported.
    ~StandinAdsSdk() override;
    StandinAdsSdk(const StandinAdsSdk&) = delete;
    StandinAdsSdk& operator=(const StandinAdsSdk&) = delete;

    // Puts the screens into the world's persistent scene. Without them nothing is drawn and the main-thread
    // work waits (a test may run it with RunMainThreadWork).
    void Attach(World& world);

    // The next job of the kind follows the plan (plans wait in order, per kind).
    void PlanNext(StandinJob kind, StandinPlan plan);

    // --- AdsSdk ---------------------------------------------------------------------------------------
    void SetAppPauseOnFullScreenContent(bool pause) override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation, const AdRequest& request,
                       AppOpenAdLoadCallback onLoaded) override;
    void ExecuteInUpdate(std::function<void()> action) override;

    // --- Manual steps -------------------------------------------------------------------------------
    // Jobs not yet run (of one kind).
    size_t PendingJobs() const;
    size_t PendingJobs(StandinJob kind) const;
    // Runs the oldest waiting job (of the kind) on a worker thread (without threads, here) and returns
    // once it has finished.
    // False when none waits.
    bool Step();
    bool Step(StandinJob kind);
    // Runs jobs until none waits.
    void RunAllJobs();
    void AdvanceClock(double seconds);

    // --- Main thread ----------------------------------------------------------------------------------
    // What the jobs asked to show or hide, the queued actions, then (without threads) the due jobs; the
    // screens call it every frame.
    void RunMainThreadWork();
    // The full-screen advertisement's close button.
    void CloseFullScreenAd();
    bool isFullScreenAdShowing() const;

    // --- What it has seen (any thread) -----------------------------------------------------------------
    struct Counts {
        int initializations = 0;
        int bannersCreated = 0;
        int bannerLoads = 0;
        int bannersLive = 0;  // created and not destroyed
        int bannersShown = 0;
        int appOpenLoads = 0;
        int appOpenAdsLive = 0;  // handed out and not destroyed
        int appOpenShows = 0;
        int appOpenPresented = 0;
        int misuses = 0;
    };
    Counts counts() const;
    bool appPauseOnFullScreenContent() const;
    RequestConfiguration requestConfiguration() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace mh
