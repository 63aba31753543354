#include "AdsFixture.h"

#include "ads/AdsSettingsSO.h"
#include "platform/runtime/Entity.h"

namespace mh::adstest {

StandinAdsSdk::Options ManualOptions(const std::shared_ptr<MisuseLog>& misuses) {
    StandinAdsSdk::Options options;
    options.manualStep = true;
    options.seed = 7;
    // The callback holds its own share of the log, so it stays valid for as long as the SDK keeps
    // the options.
    options.onMisuse = [misuses](const std::string& what) {
        std::lock_guard lock(misuses->mutex);
        misuses->calls.push_back(what);
    };
    return options;
}

AdsTest::AdsTest() : sdk(std::make_unique<StandinAdsSdk>(ManualOptions(misuses))) {
    sdk->Attach(world);
}

AdsTest::~AdsTest() {
    if (AdsManager* m = world.FindObjectOfType<AdsManager>(true)) {
        world.Destroy(&m->entity());
        // The flush completes the destruction while the SDK still exists, so the manager can let
        // go of its handles.
        world.Flush();
    }
    sdk.reset();
    EXPECT_EQ(misuses->Calls(), std::vector<std::string>{}) << "calls on destroyed handles";
}

AdsManager* AdsTest::AttachManager(std::string banner, std::string openAd, AdsSdk* over) {
    AdsSettingsSO settings;
    settings.applicationId = "test-application";
    settings.idBanner = std::move(banner);
    settings.idOpenAd = std::move(openAd);
    manager = AdsManager::Attach(world, over ? over : sdk.get(), settings);
    return manager;
}

void AdsTest::Frame(int n) {
    for (int i = 0; i < n; ++i)
        world.Tick(kFrame);
}

void AdsTest::RunFor(float seconds, float frame) {
    // Adding a half rounds to the nearest frame count: 1 s at 1/64 s gives 64.5, cut to 64.
    for (int i = 0, n = int(seconds / frame + 0.5f); i < n; ++i)
        world.Tick(frame);
}

void AdsTest::Resume() {
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
}

void AdsTest::ReadyWithAppOpenAd() {
    if (!manager) AttachManager();
    Frame();
    ASSERT_TRUE(sdk->Step(StandinJob::Initialize));
    Frame();
    ASSERT_TRUE(sdk->Step(StandinJob::AppOpenLoad));
    Frame();
    ASSERT_NE(manager->appOpenAd, nullptr);
}

int AdsTest::Count(LogLevel level, std::string_view fragment) const {
    int n = 0;
    for (const std::string& line : log.Texts(level))
        n += line.find(fragment) != std::string::npos;
    return n;
}

}  // namespace mh::adstest
