// The advertisement manager over the stand-in SDK in manual steps: what it asks the SDK for at start, the
// banner's timers, every order in which the app-open advertisement's load, the resumes and its events can
// come, failures and expiry, and a manager destroyed with requests in flight.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "AdsFixture.h"
#include "ads/AdsSettingsSO.h"
#include "platform/persistence/SettingsStore.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/World.h"

namespace mh::adstest {
namespace {

class AdsManagerTest : public AdsTest {};

TEST_F(AdsManagerTest, BeforeTheFirstFrameItSetsTheSdkUpAndWaitsForItToBeReady) {
    AttachManager();
    EXPECT_EQ(sdk->counts().initializations, 0);
    Frame();
    EXPECT_TRUE(sdk->appPauseOnFullScreenContent());
    EXPECT_TRUE(sdk->requestConfiguration().sameAppKeyEnabled);
    EXPECT_EQ(sdk->counts().initializations, 1);
    // Nothing is asked for until the SDK says it is ready, however long that takes.
    RunFor(200);
    EXPECT_EQ(sdk->counts().bannersCreated, 0);
    EXPECT_EQ(sdk->counts().appOpenLoads, 0);
    // Its completion reaches the manager on the main thread, in a frame: the load starts then.
    ASSERT_TRUE(sdk->Step(StandinJob::Initialize));
    EXPECT_EQ(sdk->counts().appOpenLoads, 0);
    Frame();
    EXPECT_EQ(sdk->counts().appOpenLoads, 1);
}

TEST_F(AdsManagerTest, NoBannerInTheFirstTwoMinutesThenAFreshOneEvery65Seconds) {
    AttachManager();
    Frame();
    sdk->Step(StandinJob::Initialize);
    Frame();
    RunFor(119.5f);
    EXPECT_EQ(sdk->counts().bannersCreated, 0);
    EXPECT_EQ(world.screenReservedTop, 0);
    RunFor(1);
    EXPECT_EQ(sdk->counts().bannersCreated, 1);
    EXPECT_EQ(sdk->counts().bannerLoads, 1);
    for (int replaced = 1; replaced <= 3; ++replaced) {
        RunFor(64);
        EXPECT_EQ(sdk->counts().bannersCreated, replaced);
        RunFor(1);
        EXPECT_EQ(sdk->counts().bannersCreated, replaced + 1);
        EXPECT_EQ(sdk->counts().bannersLive, 1) << "the old banner goes when the new one comes";
    }
}

// The stand-in behind a wrapper whose initialisation reports twice, as an SDK retrying may.
class TwiceReadySdk final : public AdsSdk {
public:
    explicit TwiceReadySdk(AdsSdk& inner) : inner_(inner) {}
    void SetAppPauseOnFullScreenContent(bool pause) override { inner_.SetAppPauseOnFullScreenContent(pause); }
    void SetRequestConfiguration(const RequestConfiguration& c) override {
        inner_.SetRequestConfiguration(c);
    }
    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override {
        inner_.Initialize([onComplete](const InitializationStatus& status) {
            onComplete(status);
            onComplete(status);
        });
    }
    std::shared_ptr<BannerView> CreateBannerView(const std::string& id, AdSize size, AdPosition at) override {
        return inner_.CreateBannerView(id, size, at);
    }
    void LoadAppOpenAd(const std::string& id, ScreenOrientation o, const AdRequest& r,
                       AppOpenAdLoadCallback onLoaded) override {
        inner_.LoadAppOpenAd(id, o, r, std::move(onLoaded));
    }
    void ExecuteInUpdate(std::function<void()> action) override { inner_.ExecuteInUpdate(std::move(action)); }

private:
    AdsSdk& inner_;
};

TEST_F(AdsManagerTest, ExtraInitialisationsAndBannerRequestsKeepOneBannerCycle) {
    TwiceReadySdk twice(*sdk);
    AttachManager(kBannerId, kOpenAdId, &twice);
    Frame();
    sdk->Step(StandinJob::Initialize);
    Frame();
    EXPECT_EQ(sdk->counts().appOpenLoads, 1) << "one load however often the SDK says it is ready";
    RunFor(120.5f);
    EXPECT_EQ(sdk->counts().bannersCreated, 1);
    // A banner asked for by hand 10 seconds in starts the 65 seconds again instead of a second cycle.
    RunFor(10);
    manager->RequestBannerAd();
    manager->RequestBannerAd();
    EXPECT_EQ(sdk->counts().bannersCreated, 3);
    RunFor(64);  // past the first cycle's next turn
    EXPECT_EQ(sdk->counts().bannersCreated, 3);
    RunFor(1.5f);
    EXPECT_EQ(sdk->counts().bannersCreated, 4);
    RunFor(65);
    EXPECT_EQ(sdk->counts().bannersCreated, 5);
    EXPECT_EQ(sdk->counts().bannersLive, 1);
}

TEST_F(AdsManagerTest, DestroyingTheBannerClearsItsHandleAndItsBandAndTheCycleBringsTheNext) {
    AttachManager();
    Frame();
    sdk->Step(StandinJob::Initialize);
    Frame();
    RunFor(121);
    ASSERT_NE(manager->bannerView, nullptr);
    EXPECT_GT(world.screenReservedTop, 0);
    manager->DestroyBannerAd();
    manager->DestroyBannerAd();
    EXPECT_EQ(manager->bannerView, nullptr);
    EXPECT_EQ(sdk->counts().bannersLive, 0);
    Frame();
    EXPECT_EQ(world.screenReservedTop, 0);
    // The next turn makes a new banner and does not destroy the old one again (the fixture fails on that).
    RunFor(65);
    EXPECT_EQ(sdk->counts().bannersCreated, 2);
    EXPECT_EQ(sdk->counts().bannersLive, 1);
    EXPECT_GT(world.screenReservedTop, 0);
}

TEST_F(AdsManagerTest, LoadResultsReachTheManagerOnlyInAFrame) {
    AttachManager();
    Frame();
    sdk->Step(StandinJob::Initialize);
    Frame();
    sdk->Step(StandinJob::AppOpenLoad);
    EXPECT_EQ(manager->appOpenAd, nullptr) << "written on the SDK's thread";
    Frame();
    EXPECT_NE(manager->appOpenAd, nullptr);
}

// Every order in which the app-open advertisement's load, the application's resumes and the
// advertisement's events can come. A case is a line of steps:
//   load      the load's result comes (on an SDK thread)
//   frame     one frame (queued actions and the stand-in's screen work run)
//   resume    the application goes to the background and comes back
//   present   the advertisement comes on the screen, or fails to
//   close     the close button
//   dismiss   the dismissal is reported (then the stand-in resumes the application)
//   expire    the advertisement's lifetime passes
struct EventOrder {
    const char* name;
    const char* steps;
    StandinOutcome loadOutcome = StandinOutcome::Fill;
    StandinOutcome presentOutcome = StandinOutcome::Fill;
    // What came of it.
    int shows = 0;
    int presented = 0;
    int dismissedLines = 0;
};

const EventOrder kEventOrders[] = {
    {"TheFirstResumeShowsItTheSecondShowsNothing",
     "load frame resume present frame close dismiss frame resume present frame", StandinOutcome::Fill,
     StandinOutcome::Fill, 1, 1, 1},
    {"TheResumeAfterTheDismissalComesBeforeItsQueuedAction",
     "load frame resume present frame close dismiss resume frame resume frame", StandinOutcome::Fill,
     StandinOutcome::Fill, 1, 1, 1},
    {"AResumeBeforeTheLoadShowsNothingTheNextShowsIt", "resume load resume frame resume present frame",
     StandinOutcome::Fill, StandinOutcome::Fill, 1, 1, 0},
    {"ResumesWhileItShowsShowNothing", "load frame resume present frame resume resume frame close resume",
     StandinOutcome::Fill, StandinOutcome::Fill, 1, 1, 0},
    {"AResumeBetweenShowAndPresentationShowsNothing", "load frame resume resume present frame resume",
     StandinOutcome::Fill, StandinOutcome::Fill, 1, 1, 0},
    {"AFailedLoadLeavesEveryResumeWithoutAnAdvertisement", "load frame resume frame resume frame",
     StandinOutcome::NoFill, StandinOutcome::Fill, 0, 0, 0},
    {"ALoadThatFailsOnTheNetworkIsNotRetried", "load frame resume frame resume frame",
     StandinOutcome::NetworkError, StandinOutcome::Fill, 0, 0, 0},
    {"AFailedPresentationLeavesNoneForTheRestOfTheRun", "load frame resume present frame resume frame",
     StandinOutcome::Fill, StandinOutcome::NetworkError, 1, 0, 0},
    {"AnExpiredAdvertisementFailsToPresentAndIsGone", "load frame expire resume present frame resume frame",
     StandinOutcome::Fill, StandinOutcome::Fill, 1, 0, 0},
};

class AppOpenEventOrderTest : public AdsTest, public ::testing::WithParamInterface<EventOrder> {};

TEST_P(AppOpenEventOrderTest, AtMostOneAdvertisementShowsAndNothingIsLeft) {
    const EventOrder& c = GetParam();
    sdk->PlanNext(StandinJob::AppOpenLoad, {c.loadOutcome, 0});
    sdk->PlanNext(StandinJob::Present, {c.presentOutcome, 0});
    AttachManager("", kOpenAdId);
    Frame();
    sdk->Step(StandinJob::Initialize);
    Frame();
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
        SCOPED_TRACE(step);
        if (step == "load") {
            ASSERT_TRUE(sdk->Step(StandinJob::AppOpenLoad));
        } else if (step == "frame") {
            Frame();
        } else if (step == "resume") {
            Resume();
        } else if (step == "present") {
            // Nothing to present is fine: a case may expect the show not to have happened.
            sdk->Step(StandinJob::Present);
        } else if (step == "close") {
            sdk->CloseFullScreenAd();
        } else if (step == "dismiss") {
            ASSERT_TRUE(sdk->Step(StandinJob::Dismiss));
        } else if (step == "expire") {
            sdk->AdvanceClock(5 * 3600);
        } else {
            FAIL() << "no such step";
        }
    }
    // Whatever is still on the screen or on its way is seen to its end.
    for (int i = 0; i < 2; ++i) {
        sdk->CloseFullScreenAd();
        sdk->RunAllJobs();
        Frame();
    }
    EXPECT_EQ(sdk->counts().appOpenShows, c.shows);
    EXPECT_EQ(sdk->counts().appOpenPresented, c.presented);
    EXPECT_EQ(Count(LogLevel::Info, "AppOpenAd dismissed."),
              c.dismissedLines + (c.presented > c.dismissedLines));
    EXPECT_EQ(sdk->counts().appOpenAdsLive, 0) << "the used advertisement is destroyed";
    EXPECT_EQ(sdk->counts().appOpenLoads, 1) << "never loaded again";
    EXPECT_FALSE(manager->isShowingAppOpenAd());
    EXPECT_EQ(manager->appOpenAd, nullptr);
    EXPECT_EQ(manager->shownAppOpenAd(), nullptr);
    // Later resumes change nothing.
    Resume();
    sdk->RunAllJobs();
    Frame();
    EXPECT_EQ(sdk->counts().appOpenShows, c.shows);
}

INSTANTIATE_TEST_SUITE_P(Orders, AppOpenEventOrderTest, ::testing::ValuesIn(kEventOrders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, AManagerDestroyedWithRequestsInFlightIsNeverWrittenToAndLeavesNothing) {
    AttachManager();
    Frame();
    sdk->Step(StandinJob::Initialize);
    Frame();
    RunFor(121);
    // The banner's load and the app-open load are both in flight.
    ASSERT_EQ(sdk->PendingJobs(StandinJob::BannerLoad), 1u);
    ASSERT_EQ(sdk->PendingJobs(StandinJob::AppOpenLoad), 1u);
    world.Destroy(&manager->entity());
    world.Flush();
    manager = nullptr;
    EXPECT_EQ(sdk->counts().bannersLive, 0);
    EXPECT_EQ(world.screenReservedTop, 0);
    // The results come after the manager's memory has gone (the sanitizers watch what they touch).
    sdk->RunAllJobs();
    Frame(2);
    EXPECT_EQ(sdk->counts().appOpenAdsLive, 0) << "the late advertisement is destroyed, not kept";
    EXPECT_EQ(world.FindObjectOfType<AdsManager>(true), nullptr);
}

TEST_F(AdsManagerTest, AManagerDestroyedWhileItsAdvertisementShowsTakesItOffTheScreen) {
    ReadyWithAppOpenAd();
    Resume();
    sdk->Step(StandinJob::Present);
    Frame();
    ASSERT_TRUE(sdk->isFullScreenAdShowing());
    world.Destroy(&manager->entity());
    world.Flush();
    manager = nullptr;
    Frame();
    EXPECT_FALSE(sdk->isFullScreenAdShowing());
    EXPECT_EQ(sdk->counts().appOpenAdsLive, 0);
}

TEST_F(AdsManagerTest, AResultThatArrivesAfterTheWholeWorldHasGoneFindsNothingToWriteTo) {
    std::unique_ptr<StandinAdsSdk> lone = std::make_unique<StandinAdsSdk>(ManualOptions(misuses));
    {
        World gone;
        lone->Attach(gone);
        AdsSettingsSO settings;
        settings.idBanner = kBannerId;
        settings.idOpenAd = kOpenAdId;
        AdsManager* m = AdsManager::Attach(gone, lone.get(), settings);
        m->firstBannerDelaySeconds = 0.5f;
        gone.Tick(kFrame);
        lone->Step(StandinJob::Initialize);
        for (int i = 0; i < 64; ++i)
            gone.Tick(kFrame);
        ASSERT_EQ(lone->PendingJobs(StandinJob::BannerLoad), 1u);
        ASSERT_EQ(lone->PendingJobs(StandinJob::AppOpenLoad), 1u);
    }
    lone->RunAllJobs();
    lone->RunMainThreadWork();
    EXPECT_EQ(lone->counts().bannersLive, 0);
    EXPECT_EQ(lone->counts().appOpenAdsLive, 0);
}

// The same cycle without manual steps: against real threads, the SDK's results come whenever its workers
// finish, between or during frames (ThreadSanitizer watches this one most); without threads (the browser
// build), in the frames' work once their delays have passed.
class AdsWithoutManualStepsTest : public AdsTest, public ::testing::WithParamInterface<int> {};

TEST_P(AdsWithoutManualStepsTest, TheWholeCycle) {
    StandinAdsSdk::Options options = ManualOptions(misuses);
    options.manualStep = false;
    options.workerThreads = GetParam();
    options.minDelaySeconds = 0;
    options.maxDelaySeconds = 0.004f;
    StandinAdsSdk live(options);
    live.Attach(world);
    AttachManager(kBannerId, kOpenAdId, &live);
    manager->firstBannerDelaySeconds = 0.05f;
    manager->bannerRefreshSeconds = 0.1f;
    auto frameUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            if (done()) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    };
    ASSERT_TRUE(frameUntil([&] { return manager->appOpenAd && live.counts().bannersShown >= 5; }));
    Resume();
    ASSERT_TRUE(frameUntil([&] { return live.isFullScreenAdShowing(); }));
    EXPECT_TRUE(manager->isShowingAppOpenAd());
    live.CloseFullScreenAd();
    ASSERT_TRUE(frameUntil([&] { return !manager->shownAppOpenAd() && !manager->isShowingAppOpenAd(); }));
    Resume();
    const int shown = live.counts().bannersShown;
    ASSERT_TRUE(frameUntil([&] { return live.counts().bannersShown >= shown + 5; }));
    // Gone with a banner load in flight, as likely as not.
    world.Destroy(&manager->entity());
    world.Flush();
    manager = nullptr;
    ASSERT_TRUE(frameUntil([&] { return live.PendingJobs() == 0; }));
    Frame(2);
    EXPECT_EQ(live.counts().appOpenShows, 1);
    EXPECT_EQ(live.counts().bannersLive, 0);
    EXPECT_EQ(live.counts().appOpenAdsLive, 0);
}

INSTANTIATE_TEST_SUITE_P(Sdk, AdsWithoutManualStepsTest, ::testing::Values(2, 0), [](const auto& info) {
    return std::string(info.param ? "OnItsOwnThreads" : "OnTheMainThread");
});

// Without an SDK, or without identifiers, the manager does nothing at all: no requests, no waits, no
// routines, no band, and at most one line however long the run and however often it resumes.
struct Quiet {
    const char* name;
    bool withSdk;
    const char* banner;
    const char* openAd;
    int lines;
};

class AdsOffTest : public AdsTest, public ::testing::WithParamInterface<Quiet> {};

TEST_P(AdsOffTest, NothingIsAskedForWaitedForOrRepeated) {
    const Quiet& c = GetParam();
    AdsSettingsSO settings;
    settings.idBanner = c.banner;
    settings.idOpenAd = c.openAd;
    manager = AdsManager::Attach(world, c.withSdk ? sdk.get() : nullptr, settings);
    for (int i = 0; i < 20; ++i) {
        RunFor(30, 0.25f);
        Resume();
        sdk->RunAllJobs();
    }
    EXPECT_EQ(sdk->counts().initializations, 0);
    EXPECT_EQ(sdk->counts().bannersCreated + sdk->counts().appOpenLoads, 0);
    EXPECT_FALSE(manager->IsInvoking());
    EXPECT_EQ(world.scheduler().RunningCount(), 0u);
    EXPECT_EQ(world.screenReservedTop, 0);
    EXPECT_EQ(int(log.Lines().size()), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdsOffTest,
                         ::testing::Values(Quiet{"WithoutAnSdk", false, kBannerId, kOpenAdId, 0},
                                           Quiet{"WithoutIdentifiers", true, "", "", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, OneEmptyIdentifierTurnsOnlyItsOwnAdvertisementOff) {
    AttachManager("", kOpenAdId);
    Frame();
    sdk->Step(StandinJob::Initialize);
    Frame();
    RunFor(300);
    EXPECT_EQ(sdk->counts().bannersCreated, 0);
    EXPECT_EQ(sdk->counts().appOpenLoads, 1);
    EXPECT_EQ(world.screenReservedTop, 0);
}

TEST_F(AdsManagerTest, ThereIsOneManagerForTheProgramAndTheSettingsCanTurnItOff) {
    AdsManager* first = AttachManager();
    EXPECT_EQ(AttachManager(), first);
    EXPECT_EQ(first->entity().scene(), world.persistentScene());
    world.LoadScene("HighScoreScene");
    Frame();
    EXPECT_EQ(world.FindObjectOfType<AdsManager>(), first) << "it lives through scene changes";

    EXPECT_TRUE(AdsManager::EnabledInSettings());
    SettingsStore::SetInt(AdsManager::kEnabledSetting, 0);
    EXPECT_FALSE(AdsManager::EnabledInSettings());
    SettingsStore::SetInt(AdsManager::kEnabledSetting, 1);
    EXPECT_TRUE(AdsManager::EnabledInSettings());
}

TEST_F(AdsManagerTest, TheShippedSettingsHoldTestIdentifiers) {
    const AdsSettingsSO* settings = Assets::Load<AdsSettingsSO>(AdsSettingsSO::kPath);
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->applicationId.empty());
    EXPECT_FALSE(settings->idBanner.empty());
    EXPECT_FALSE(settings->idOpenAd.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace mh::adstest
