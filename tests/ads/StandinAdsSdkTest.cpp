// The stand-in advertising SDK on its own: outcomes and the threads they arrive on, real delays, expiry,
// the full-screen advertisement pausing and resuming the application, what it draws, the assertion on
// calls after Destroy, and a random source of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "AdsFixture.h"
#include "platform/ads-standin/StandinAdsScreens.h"
#include "platform/runtime/Entity.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace mh::adstest {
namespace {

using namespace std::chrono_literals;

// What the callbacks saw, from whichever thread they came.
struct Heard {
    // Guards both lists, because SDK threads add to them while the test thread reads or waits.
    std::mutex mutex;
    std::condition_variable changed;
    // Grows in step with the thread list under one lock, so the same index in both describes one
    // callback.
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void Add(std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
    }
    // Returns a copy, so the caller can compare it without holding the lock while further
    // callbacks arrive.
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    // Counts events that came before the call as well, since the predicate is tested before
    // sleeping. More than the wanted number also passes, and after 20 seconds it gives up with
    // false instead of hanging the run.
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return events.size() >= count; });
    }
    // Also true when nothing was heard at all, so a test must check the events themselves for this
    // to mean anything.
    bool AllOffThread(std::thread::id main) {
        std::lock_guard lock(mutex);
        return std::find(threads.begin(), threads.end(), main) == threads.end();
    }
};

// The callbacks are matched by position: loaded, failed, impression, paid. They hold a reference
// to the recorder, which therefore has to live until the last of them has run.
BannerViewEvents Listen(Heard& heard) {
    return {[&heard] { heard.Add("loaded"); },
            [&heard](const AdError& e) { heard.Add("failed " + std::to_string(int(e.code))); },
            [&heard] { heard.Add("impression"); }, [&heard](const AdValue&) { heard.Add("paid"); }};
}

// The same by-position matching for full-screen content, where opened comes first and closed sits
// between the failure and the impression.
FullScreenContentEvents ListenFullScreen(Heard& heard) {
    return {[&heard] { heard.Add("opened"); },
            [&heard](const AdError& e) { heard.Add("failed " + std::to_string(int(e.code))); },
            [&heard] { heard.Add("closed"); }, [&heard] { heard.Add("impression"); },
            [&heard](const AdValue&) { heard.Add("paid"); }};
}

// Builds the same text as the failure callbacks above, so an expected list can name an error code
// instead of its number.
std::string Failed(AdErrorCode code) {
    return "failed " + std::to_string(int(code));
}

class StandinAdsSdkTest : public AdsTest {
protected:
    // Loads an app-open advertisement (planned) and returns what came.
    std::shared_ptr<AppOpenAd> LoadAppOpen(const std::string& unit, std::optional<AdError>* error = nullptr) {
        // Shared with the callback, so the pair is still there if the job runs after this method
        // has returned.
        auto result = std::make_shared<std::pair<std::shared_ptr<AppOpenAd>, std::optional<AdError>>>();
        sdk->LoadAppOpenAd(unit, ScreenOrientation::Portrait, {}, [result](auto ad, auto e) {
            result->first = std::move(ad);
            result->second = std::move(e);
        });
        // The reads below depend on the callback having finished when Step returns. This is an
        // EXPECT because an ASSERT can only be used in a function returning void.
        EXPECT_TRUE(sdk->Step(StandinJob::AppOpenLoad));
        // Overwritten on success too, with an empty optional, so a caller never keeps an error
        // from an earlier load.
        if (error) *error = result->second;
        return result->first;
    }
};

// One planned outcome and what both kinds of advertisement must make of it. An empty error means
// the load is expected to succeed.
struct OutcomeCase {
    const char* name;
    StandinOutcome outcome;
    const char* unit;
    std::optional<AdErrorCode> error;
};

class StandinOutcomeTest : public StandinAdsSdkTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(StandinOutcomeTest, BannersAndAppOpenAdvertisementsFollowThePlanOnAnSdkThread) {
    const OutcomeCase& c = GetParam();
    // The plans go in before the requests they are for, each with a delay of zero, and each kind
    // of job has its own.
    sdk->PlanNext(StandinJob::BannerLoad, {c.outcome, 0});
    sdk->PlanNext(StandinJob::AppOpenLoad, {c.outcome, 0});
    Heard heard;
    std::shared_ptr<BannerView> banner = sdk->CreateBannerView(c.unit, AdSize::Banner, AdPosition::Top);
    banner->Subscribe(Listen(heard));
    banner->LoadAd({});
    ASSERT_TRUE(sdk->Step(StandinJob::BannerLoad));
    // A fill reports three events within the single step, while a failure reports its code and
    // nothing more.
    std::vector<std::string> expected = c.error ? std::vector<std::string>{Failed(*c.error)}
                                                : std::vector<std::string>{"loaded", "impression", "paid"};
    EXPECT_EQ(heard.Events(), expected);
    EXPECT_TRUE(heard.AllOffThread(std::this_thread::get_id()));

    std::optional<AdError> error;
    std::shared_ptr<AppOpenAd> ad = LoadAppOpen(c.unit, &error);
    // Exactly one of the two comes back: an advertisement without an error, or an error without an
    // advertisement.
    EXPECT_EQ(ad != nullptr, !c.error);
    std::optional<AdErrorCode> code;
    // Lifted into an optional so that one comparison covers both cases: no error against none
    // expected, or code against code.
    if (error) code = error->code;
    EXPECT_EQ(code, c.error);
    // A failed load hands over no advertisement to destroy, but the banner's handle exists
    // whatever its load did and has to be destroyed in every case for the live count to reach
    // zero.
    if (ad) ad->Destroy();
    banner->Destroy();
    EXPECT_EQ(sdk->counts().bannersLive, 0);
    EXPECT_EQ(sdk->counts().appOpenAdsLive, 0);
}

// The last case plans a fill and still expects InvalidRequest: a request refused for its
// identifier fails whatever the plan says.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, StandinOutcomeTest,
    ::testing::Values(OutcomeCase{"Fill", StandinOutcome::Fill, "unit", std::nullopt},
                      OutcomeCase{"NoFill", StandinOutcome::NoFill, "unit", AdErrorCode::NoFill},
                      OutcomeCase{"NetworkError", StandinOutcome::NetworkError, "unit",
                                  AdErrorCode::NetworkError},
                      OutcomeCase{"EmptyIdentifier", StandinOutcome::Fill, "", AdErrorCode::InvalidRequest}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandinAdsSdkTest, WithoutAnApplicationIdentifierItIsNeverReadyAndEveryRequestFails) {
    StandinAdsSdk::Options options = ManualOptions(misuses);
    options.applicationId = "";
    StandinAdsSdk bare(options);
    Heard heard;
    // The completion is still called when setup fails, so a caller has to read the state and not
    // take the call itself as readiness.
    bare.Initialize([&heard](const InitializationStatus& s) {
        heard.Add(s.state == AdapterState::Ready ? "ready" : "not ready");
    });
    std::shared_ptr<BannerView> banner = bare.CreateBannerView("unit", AdSize::Banner, AdPosition::Top);
    banner->Subscribe(Listen(heard));
    banner->LoadAd({});
    bare.RunAllJobs();
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"not ready", Failed(AdErrorCode::InvalidRequest)}));
    banner->Destroy();
}

TEST_F(StandinAdsSdkTest, WithoutManualStepsJobsRunOnTheirOwnAfterTheirDelays) {
    StandinAdsSdk::Options options = ManualOptions(misuses);
    options.manualStep = false;
    StandinAdsSdk live(options);
    // The half second holds this job back well past the load requested after it, which makes the
    // reversed order below predictable.
    live.PlanNext(StandinJob::Initialize, {StandinOutcome::Fill, 0.5f});
    live.PlanNext(StandinJob::AppOpenLoad, {StandinOutcome::NoFill, 0});
    Heard heard;
    live.Initialize([&heard](const InitializationStatus&) { heard.Add("ready"); });
    live.LoadAppOpenAd("unit", ScreenOrientation::Portrait, {},
                       [&heard](auto, auto error) { heard.Add(error ? "no ad" : "ad"); });
    ASSERT_TRUE(heard.WaitFor(2));
    // The later request had no delay, so it came first.
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"no ad", "ready"}));
    EXPECT_TRUE(heard.AllOffThread(std::this_thread::get_id()));
}

// Where threads are unavailable (the browser build), the jobs run on the main thread in the frames' work,
// each once its delay has passed, and Step runs one in place.
TEST_F(StandinAdsSdkTest, WithoutThreadsJobsRunInTheFramesWorkAfterTheirDelays) {
    StandinAdsSdk::Options options = ManualOptions(misuses);
    options.manualStep = false;
    options.workerThreads = 0;
    StandinAdsSdk here(options);
    here.PlanNext(StandinJob::Initialize, {StandinOutcome::Fill, 0.05f});
    here.PlanNext(StandinJob::AppOpenLoad, {StandinOutcome::NoFill, 0});
    Heard heard;
    here.Initialize([&heard](const InitializationStatus&) { heard.Add("ready"); });
    // Queues an action from inside a job, to show that it is left for the next round of work and
    // not run in the current one.
    here.LoadAppOpenAd("unit", ScreenOrientation::Portrait, {}, [&heard, &here](auto, auto error) {
        heard.Add(error ? "no ad" : "ad");
        here.ExecuteInUpdate([&heard] { heard.Add("queued"); });
    });
    // Even the load with no delay has not run yet, as requesting it only queues it.
    EXPECT_TRUE(heard.Events().empty()) << "nothing runs outside the frames' work";
    here.RunMainThreadWork();
    EXPECT_EQ(heard.Events(), std::vector<std::string>{"no ad"});
    here.RunMainThreadWork();
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"no ad", "queued"}))
        << "a queued action waits a frame";
    // Delays here are measured in real time: 60 ms is past the 50 ms planned for the
    // initialisation.
    std::this_thread::sleep_for(60ms);
    here.RunMainThreadWork();
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"no ad", "queued", "ready"}));
    EXPECT_EQ(here.PendingJobs(), 0u);

    options.manualStep = true;
    StandinAdsSdk stepped(options);
    stepped.Initialize([&heard](const InitializationStatus&) { heard.Add("stepped"); });
    // In manual mode the frames' work leaves waiting jobs alone, so the count stays at the three
    // events from before.
    stepped.RunMainThreadWork();
    EXPECT_EQ(heard.Events().size(), 3u);
    EXPECT_TRUE(stepped.Step());
    EXPECT_EQ(heard.Events().back(), "stepped");
    // The thread list is read directly, so the lock is taken here. It must come after the last
    // call to Events, which locks the same mutex and would deadlock.
    std::lock_guard lock(heard.mutex);
    for (std::thread::id thread : heard.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(StandinAdsSdkTest, AnAppOpenAdvertisementExpiresAndShowsOnce) {
    std::shared_ptr<AppOpenAd> ad = LoadAppOpen("unit");
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->CanShowAd());
    // 4 × 3600 − 1 is 14399 seconds after the load, still showable. Two more make 14401, which is
    // too late, so the limit lies at about four hours.
    sdk->AdvanceClock(4 * 3600 - 1);
    EXPECT_TRUE(ad->CanShowAd());
    sdk->AdvanceClock(2);
    EXPECT_FALSE(ad->CanShowAd());
    Heard heard;
    ad->Subscribe(ListenFullScreen(heard));
    // Showing an expired advertisement is allowed: the refusal comes as a failure event, without
    // an opened event before it.
    ad->Show();
    sdk->Step(StandinJob::Present);
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{Failed(AdErrorCode::AdExpired)}));

    // The lifetime counts from each advertisement's own load, so this one can be shown although
    // the clock already stands 14401 seconds ahead.
    std::shared_ptr<AppOpenAd> fresh = LoadAppOpen("unit");
    Heard again;
    fresh->Subscribe(ListenFullScreen(again));
    fresh->Show();
    // The second call fails on its own and does not disturb the first, whose three events still
    // come.
    fresh->Show();
    sdk->RunAllJobs();
    EXPECT_EQ(again.Events(),
              (std::vector<std::string>{"opened", "impression", "paid", Failed(AdErrorCode::AdAlreadyUsed)}));
    EXPECT_FALSE(fresh->CanShowAd());
    ad->Destroy();
    fresh->Destroy();
    Frame();
}

// Records the application's pauses as the components hear them.
class PauseProbe : public Component {
public:
    // Keeps every notification in order, so a repeated pause or resume would show up as an extra
    // entry.
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
    std::vector<bool> heard;
};

// Matches the whole text exactly. The tests read null as "not drawn".
Text* FindText(World& world, std::string_view content) {
    for (Text* text : world.FindObjectsOfType<Text>())
        if (text->text == content) return text;
    return nullptr;
}

TEST_F(StandinAdsSdkTest, TheFullScreenAdvertisementPausesTheApplicationUntilItsCloseButton) {
    auto* probe = world.CreateEntity("Probe")->AddComponent<PauseProbe>();
    sdk->SetAppPauseOnFullScreenContent(true);
    std::shared_ptr<AppOpenAd> ad = LoadAppOpen("unit-open");
    Heard heard;
    ad->Subscribe(ListenFullScreen(heard));
    ad->Show();
    EXPECT_TRUE(probe->heard.empty()) << "nothing shows before it is presented";
    // The presentation happens in the step, but the application's pause is checked only after a
    // frame has run the screen work.
    sdk->Step(StandinJob::Present);
    Frame();
    EXPECT_EQ(probe->heard, std::vector<bool>{true});
    ASSERT_TRUE(sdk->isFullScreenAdShowing());
    ASSERT_NE(FindText(world, "TEST APP-OPEN AD"), nullptr);
    ASSERT_NE(FindText(world, "unit-open"), nullptr);
    // Over every other canvas, across the whole screen, with the button in it.
    Canvas* canvas = CanvasOf(FindText(world, "TEST APP-OPEN AD")->entity());
    EXPECT_EQ(canvas->sortingOrder, StandinAdsScreens::kFullScreenSortingOrder);
    Button* close = nullptr;
    // Picks the button by its canvas, because other canvases in the world may have buttons too.
    for (Button* b : world.FindObjectsOfType<Button>())
        if (CanvasOf(b->entity()) == canvas) close = b;
    ASSERT_NE(close, nullptr);
    // Pressing takes the advertisement off at once, but the resume waits until the dismissal has
    // been reported and a frame has run.
    close->Press();
    EXPECT_FALSE(sdk->isFullScreenAdShowing());
    EXPECT_EQ(probe->heard, std::vector<bool>{true}) << "the application comes back after the dismissal";
    sdk->Step(StandinJob::Dismiss);
    Frame();
    EXPECT_EQ(probe->heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(FindText(world, "TEST APP-OPEN AD"), nullptr);
    EXPECT_EQ(heard.Events(), (std::vector<std::string>{"opened", "impression", "paid", "closed"}));
    ad->Destroy();

    // Without the option the application goes on under the advertisement.
    sdk->SetAppPauseOnFullScreenContent(false);
    std::shared_ptr<AppOpenAd> second = LoadAppOpen("unit-open");
    second->Show();
    sdk->Step(StandinJob::Present);
    Frame();
    EXPECT_TRUE(sdk->isFullScreenAdShowing());
    sdk->CloseFullScreenAd();
    sdk->Step(StandinJob::Dismiss);
    Frame();
    // Still the two entries from the first advertisement, so the second added neither a pause nor
    // a resume.
    EXPECT_EQ(probe->heard.size(), 2u);
    second->Destroy();
}

TEST_F(StandinAdsSdkTest, ABannerIsDrawnInItsPlaceOnceLoadedAndGoesWhenDestroyed) {
    std::shared_ptr<BannerView> banner =
        sdk->CreateBannerView("unit-banner", AdSize::Banner, AdPosition::Top);
    // A point is an interface unit of the game's canvases: 2 pixels at 1280 × 720, 3 at 1920 × 1080.
    EXPECT_EQ(banner->GetHeightInPixels(), 100);
    EXPECT_EQ(banner->GetWidthInPixels(), 640);
    world.screenWidth = 1920;
    world.screenHeight = 1080;
    // The size follows the screen at the time of the call: the same banner goes from 50 × 2 = 100
    // pixels to 50 × 3 = 150.
    EXPECT_EQ(banner->GetHeightInPixels(), 150);
    Frame();
    EXPECT_EQ(FindText(world, "TEST BANNER AD"), nullptr) << "empty until an advertisement has loaded";
    banner->LoadAd({});
    sdk->Step(StandinJob::BannerLoad);
    Frame();
    Text* title = FindText(world, "TEST BANNER AD");
    ASSERT_NE(title, nullptr);
    EXPECT_NE(FindText(world, "320 x 50  unit-banner"), nullptr);
    // At the top of the screen, in the middle, at its size.
    Entity* place = title->entity().parent()->parent();
    Rect r = place->GetComponent<RectTransform>()->ScreenRect();
    // Y grows upwards: the lower edge is at 1080 − 150 = 930 and the upper one at 1080, the top of
    // the screen. Horizontally, (1920 − 960) / 2 leaves 480 on each side.
    EXPECT_EQ(r, (Rect{(1920 - 960) / 2.f, 1080 - 150, 960, 150}));
    banner->Destroy();
    Frame();
    EXPECT_EQ(FindText(world, "TEST BANNER AD"), nullptr);
}

TEST_F(StandinAdsSdkTest, EveryCallOnADestroyedHandleIsAMisuse) {
    std::shared_ptr<BannerView> banner = sdk->CreateBannerView("unit", AdSize::Banner, AdPosition::Top);
    std::shared_ptr<AppOpenAd> ad = LoadAppOpen("unit");
    banner->Destroy();
    ad->Destroy();
    // The order of these calls matters, as the expected list below is compared entry by entry.
    banner->LoadAd({});
    banner->Subscribe({});
    banner->Destroy();
    ad->Show();
    ad->CanShowAd();
    ad->Subscribe({});
    ad->Destroy();
    // A destroy from another thread is checked the same way.
    std::thread([&] { banner->Destroy(); }).join();
    EXPECT_EQ(misuses->Calls(),
              (std::vector<std::string>{
                  "LoadAd on a destroyed banner view", "Subscribe on a destroyed banner view",
                  "Destroy on a destroyed banner view", "Show on a destroyed app-open ad",
                  "CanShowAd on a destroyed app-open ad", "Subscribe on a destroyed app-open ad",
                  "Destroy on a destroyed app-open ad", "Destroy on a destroyed banner view"}));
    EXPECT_EQ(sdk->counts().misuses, 8);
    EXPECT_EQ(sdk->PendingJobs(), 0u) << "a misused handle asks for nothing";
    {
        // These misuses were deliberate. The fixture fails a test that leaves any recorded, so
        // they are cleared before it ends.
        std::lock_guard lock(misuses->mutex);
        misuses->calls.clear();
    }
}

TEST_F(StandinAdsSdkTest, ItDrawsItsRandomNumbersFromItsOwnGeneratorNeverTheGames) {
    StandinAdsSdk::Options options = ManualOptions(misuses);
    options.fillRate = 0.5f;
    options.seed = 0;
    StandinAdsSdk noisy(options);
    // Two state words from every one of the game's streams. A draw from any of them would be
    // expected to change its state and show in the comparison at the end.
    std::vector<uint64_t> before;
    for (size_t s = 0; s < size_t(RandomStream::Count); ++s)
        for (int w = 0; w < 2; ++w)
            before.push_back(world.random()[RandomStream(s)].StateWord(w));
    int filled = 0;
    for (int i = 0; i < 64; ++i)
        noisy.LoadAppOpenAd("unit", ScreenOrientation::Portrait, {}, [&filled](auto ad, auto) {
            if (ad) {
                ++filled;
                ad->Destroy();
            }
        });
    noisy.RunAllJobs();
    // Both bounds are needed: a mix of fills and failures proves that random numbers really were
    // drawn, without which the unchanged streams would prove nothing.
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, 64);
    std::vector<uint64_t> after;
    for (size_t s = 0; s < size_t(RandomStream::Count); ++s)
        for (int w = 0; w < 2; ++w)
            after.push_back(world.random()[RandomStream(s)].StateWord(w));
    EXPECT_EQ(after, before);
}

TEST_F(StandinAdsSdkTest, DestroyingTheSdkDropsWhatWaitsWithoutReportingIt) {
    // Declared outside the block so that it outlives the SDK: a callback run by the destructor
    // would still be recorded and fail the test.
    Heard heard;
    {
        StandinAdsSdk brief(ManualOptions(misuses));
        brief.Initialize([&heard](const InitializationStatus&) { heard.Add("ready"); });
        brief.LoadAppOpenAd("unit", ScreenOrientation::Portrait, {},
                            [&heard](auto, auto) { heard.Add("ad"); });
        // With manual steps nothing runs by itself, so two jobs and this queued action are all
        // still waiting when the block ends.
        brief.ExecuteInUpdate([&heard] { heard.Add("action"); });
    }
    EXPECT_TRUE(heard.Events().empty());
}

}  // namespace
}  // namespace mh::adstest
