#pragma once
// The advertisement tests' world: the stand-in SDK in manual steps with its screens attached (every call
// on a destroyed handle recorded, never aborting) and, once asked for, the manager over it with test
// identifiers. Frames are 1/64 s, so seconds add up to whole frames exactly.
//
// The way to an app-open advertisement on the screen, step by step:
//   AttachManager(); Frame();          Start asks the SDK to initialise
//   sdk->Step(StandinJob::Initialize); Frame();   the completion reaches the manager, which loads
//   sdk->Step(StandinJob::AppOpenLoad); Frame();  the advertisement reaches the manager
//   Resume();                          the application comes back: the manager shows it
//   sdk->Step(StandinJob::Present); Frame();      on the screen, the application paused
//   sdk->CloseFullScreenAd(); sdk->Step(StandinJob::Dismiss); Frame();   dismissed, the application back

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "platform/ads-standin/StandinAdsSdk.h"
#include "support/TestWorld.h"

namespace mh::adstest {

inline constexpr const char* kBannerId = "test-banner";
inline constexpr const char* kOpenAdId = "test-app-open";

// What the stand-in reported as misuse; shared, so a report that comes late finds it.
struct MisuseLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

StandinAdsSdk::Options ManualOptions(const std::shared_ptr<MisuseLog>& misuses);

class AdsTest : public test::WorldTest {
protected:
    static constexpr float kFrame = 1.f / 64;

    AdsTest();
    // Takes the manager out of the world before the SDK goes, and fails on any misuse.
    ~AdsTest() override;

    // The manager over `over` (the stand-in unless given), with these identifiers.
    AdsManager* AttachManager(std::string banner = kBannerId, std::string openAd = kOpenAdId,
                              AdsSdk* over = nullptr);
    void Frame(int n = 1);
    // Frames for this many seconds of game time (of kFrame, or of the length given).
    void RunFor(float seconds, float frame = kFrame);
    // The application goes to the background and comes back, as the system tells it.
    void Resume();
    // From a fresh manager to a loaded app-open advertisement (the banner cycle waiting).
    void ReadyWithAppOpenAd();
    int Count(LogLevel level, std::string_view fragment) const;

    std::shared_ptr<MisuseLog> misuses = std::make_shared<MisuseLog>();
    std::unique_ptr<StandinAdsSdk> sdk;
    AdsManager* manager = nullptr;
};

}  // namespace mh::adstest
